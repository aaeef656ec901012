#pragma once
// The run's analytics helper: which kinds of action the player performed in the run, the
// bad-run report at death, and the game's composite events.
#include <string>

#include "engine/Enum.h"
#include "run/script_restartable.h"

class AnalyticsHelper : public script_restartable {
    HF_BEHAVIOUR(AnalyticsHelper, script_restartable)

    // Where a rewarded video was asked for; the member name is also the video placement id.
    HF_NESTED_ENUM(IVIOrigin, int, COINSTORE, PERKS, RESULTS, NOCOINSPOPUP, Perks_Screen)
    HF_NESTED_ENUM(TrialOfTheValeState, int, STARTED, COMPLETE)

    static inline const std::string dailyChallengeVersion = "1.0";

    static AnalyticsHelper* GetInstance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override {
        if (!s_instance) s_instance = this;
    }
    void start() override { AddToRestartList(); }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }
    void Init() override { gotWeapon = firedWeapon = killedZombie = steered = false; }

    void GotWeapon() { gotWeapon = true; }
    void FiredWeapon() { firedWeapon = true; }
    void KilledZombie() { killedZombie = true; }
    void Steered() { steered = true; }
    // Once per death, after the game-end event: one bad-run event per action the run lacked, once
    // the first game run is complete.
    void Report();

    static void SendFailedCondition(const std::string& condition);
    // converted: 0 an impression, 1 its link followed, -1 nothing to convert.
    static void SendBrandIntegrationEvent(int converted, const std::string& impressionType,
                                          int impressionCount, const std::string& placement,
                                          const std::string& screen, float time);
    static void SendTrialOfTheValeEvent(TrialOfTheValeState state);
    static void SendIVIEvent(IVIOrigin origin);
    static void SendDailyChallengeEvent(int numChallengesCompleted);

    bool gotWeapon = false;
    bool firedWeapon = false;
    bool killedZombie = false;
    bool steered = false;
    int reports = 0;

  private:
    static inline engine::Ref<AnalyticsHelper> s_instance;
};
