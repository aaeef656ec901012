#pragma once
// The achievement checker. No achievement rows exist yet; the run's calls are recorded.
#include "engine/Object.h"

class script_trackables;

class script_achievements : public engine::Behaviour {
    HF_BEHAVIOUR(script_achievements, engine::Behaviour)

    static script_achievements* instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override {
        if (!s_instance) s_instance = this;
    }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    void EatenByFirstZombie() { eatenByFirstZombie = true; }
    void StartCheckingAchievements(script_trackables& trackables) {
        (void)trackables;
        checking = true;
        ++checksStarted;
    }
    // Nothing when no check is running.
    void StopCheckingAchievements(bool finalCheck) {
        if (!checking) return;
        checking = false;
        if (finalCheck) ++finalChecks;
    }

    bool eatenByFirstZombie = false;
    bool checking = false;
    int checksStarted = 0;
    int finalChecks = 0;

  private:
    static inline engine::Ref<script_achievements> s_instance;
};
