#pragma once
// The run's analytics helper: which kinds of action the player performed in the run.
#include "run/script_restartable.h"

class AnalyticsHelper : public script_restartable {
    HF_BEHAVIOUR(AnalyticsHelper, script_restartable)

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
    // The end-of-run report; the bad-run events join with the analytics subsystem.
    void Report() { ++reports; }

    bool gotWeapon = false;
    bool firedWeapon = false;
    bool killedZombie = false;
    bool steered = false;
    int reports = 0;

  private:
    static inline engine::Ref<AnalyticsHelper> s_instance;
};
