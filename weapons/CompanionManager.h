#pragma once
// The dog companion of the run. No dog is out until the companion subsystem places one.
#include "engine/Object.h"

class script_companion : public engine::Behaviour {
    HF_BEHAVIOUR(script_companion, engine::Behaviour)

    // The dog's death sound on its own source.
    void ReactToPlayerDeath() { ++deathReactions; }

    int deathReactions = 0;
};

class CompanionManager : public engine::Behaviour {
    HF_BEHAVIOUR(CompanionManager, engine::Behaviour)

    static CompanionManager* instance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    engine::Ref<script_companion> companion;  // the dog of the current run, or none

  private:
    static inline engine::Ref<CompanionManager> s_instance;
};
