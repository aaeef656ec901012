#pragma once
// The missions. No goals exist yet; the run's stop with a final check is recorded.
#include <vector>

#include "engine/Enum.h"
#include "engine/Object.h"

class script_HUDMenu;

// One active mission goal.
class script_microgoals {
  public:
    HF_NESTED_ENUM(MG_TYPE, int, WEAPON_KILLS = 2)

    MG_TYPE goal = MG_TYPE::WEAPON_KILLS;
    int restriction = 0;  // WEAPON_KILLS: the weapon table index of the required weapon
    bool achieved = false;
};

class script_microgoalManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_microgoalManager, engine::Behaviour)

    static script_microgoalManager* instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override {
        if (!s_instance) s_instance = this;
    }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // The goal checker runs from the HUD's run set-up.
    void StartMonitoringGoals() { monitoring = true; }
    void StopMonitoringGoals(bool finalCheck) {
        monitoring = false;
        if (finalCheck) ++finalChecks;
    }
    void Reset() { microgoalLevel = 0; }

    // The current mission's data.
    struct MicroGoalData {
        int coinReward = 0;
    };

    int microgoalLevel = 0;
    MicroGoalData currentGoalData;
    engine::Ref<script_HUDMenu> hud;  // the run's HUD, set by the HUD at run start
    std::vector<script_microgoals> activeGoals;  // the active goals, in order
    bool monitoring = true;
    int finalChecks = 0;

  private:
    static inline engine::Ref<script_microgoalManager> s_instance;
};
