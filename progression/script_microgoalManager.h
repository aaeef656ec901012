#pragma once
// The missions. No goals exist yet; the run's stop with a final check is recorded.
#include "engine/Object.h"

class script_microgoalManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_microgoalManager, engine::Behaviour)

    static script_microgoalManager* instance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    void StopMonitoringGoals(bool finalCheck) {
        monitoring = false;
        if (finalCheck) ++finalChecks;
    }
    void Reset() { microgoalLevel = 0; }

    int microgoalLevel = 0;
    bool monitoring = true;
    int finalChecks = 0;

  private:
    static inline engine::Ref<script_microgoalManager> s_instance;
};
