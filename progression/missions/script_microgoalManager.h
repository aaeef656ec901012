#pragma once
// The mission ladder: missions of three goals from the mission table, the mission level and loop
// count, three active goal slots tested during runs, level-ups, skips for coins, and save and
// restore through the profile. A slot points at a goal of the mission list, so a goal achieved in
// a slot is achieved in the list too.
#include <array>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "progression/missions/MicroGoalData.h"
#include "progression/missions/script_microgoals.h"

class script_HUDMenu;
class script_trackables;

class script_microgoalManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_microgoalManager, engine::Behaviour)

    struct Mission {
        script_microgoals goal1, goal2, goal3;
    };
    static constexpr int NUM_ACTIVE_GOALS = 3;

    static script_microgoalManager* instance() { return s_instance.get(); }

    // Becomes the instance unless one is set, and builds the mission list.
    void awake() override;
    // The first time: follows profile replacements and restores the goals.
    void start() override;
    void onDestroy() override;

    void LoadXML();
    void LoadGoalData();
    void LoadActiveGoals();
    void SaveActiveGoals();
    void StartMonitoringGoals();
    void StopMonitoringGoals(bool finalCheck);
    // Tests every open slot once; no popup.
    void CheckGoals();
    // One checker step on a goal; a goal achieved now is announced in the run.
    void CheckGoal(script_microgoals* goal, script_trackables* tracker);
    bool GoalsAchieved() const;
    void IncrementMicrogoalLevel();
    // Steps the ladder up to `level` as if each mission were played (its goals achieved, the
    // level-up, the new goals, the weapon check), then saves and refreshes the upsell weapon and
    // the mode unlocks. False, with nothing changed, when `level` is below the current one.
    bool AdvanceToLevel(int level);
    // Takes the level from the profile while none is loaded (level 0).
    void RestoreLevel();
    // Puts the ladder at `level` and stores it, goals untouched (tools that pick a level; a
    // level-up's analytics need a run, so no ladder walk).
    void SetMicrogoalLevel(int level);
    void ProcessAll();
    void Process(int slot);
    void Process(const script_microgoals* goal);
    script_microgoals* GoalCompleted(script_microgoals* goal, int slot);
    script_microgoals* GetGoalByMission(int slot, int mission);
    script_microgoals* GetGoalByName(const std::string& name);
    // A goal in no slot and not achieved, chosen uniformly; null when there is none.
    script_microgoals* GetRandomMission();
    bool SkipGoal(script_microgoals* goal);
    bool SkipGoal(int slot);
    int NumGoalsRemaining() const;
    void ResetGoals();
    bool IsGoalResetable(const script_microgoals& goal) const;
    void RemoveNonRestartables();
    script_microgoals* GetActiveGoal(int slot) const;
    int GetMicrogoalLevel() const { return microgoalLevel; }
    int GetTokenValue() const;
    int GetSkipCost() const;
    int GetGoalIndex() const;
    int GetNumGoalsAchieved() const;
    int GetNumGoals() const { return int(missions.size()) * 3; }
    // Every goal of the ladder is done; past the last mission the count runs beyond the goals,
    // so this asks "at least".
    bool AllGoalsAchieved() const { return GetNumGoals() > 0 && GetNumGoalsAchieved() >= GetNumGoals(); }
    void SetHUD(script_HUDMenu* h);
    void Reset();
    void CheckForNewTutorialFlow();
    // The mission screen's completion of an achieved mission: books the reward, levels up,
    // refills the slots and saves. False, changing nothing, while a slot is still open.
    bool CompleteMission();
    // The names of the filled slots whose goals are not achieved, and whether a name is one.
    std::vector<std::string> OpenGoalNames() const;
    bool IsGoalOpen(const std::string& name) const;
    // The achieved flags of the whole mission list as saved with the slots: "<goals>:<hex>", one
    // bit per goal in list order, the first goal the high bit of the first digit.
    std::string DoneGoalsRecord() const;

    std::vector<Mission> missions;
    std::vector<script_microgoals*> activeGoals;  // the slots; null for an empty slot
    std::vector<script_microgoals::MG_TYPE> randomGenerationTypeExludes;
    bool newGoals = false;
    engine::Ref<script_HUDMenu> hud;
    float goalCheckSleep = 0.333f;       // s of game time between two checker steps
    float goalCheckInitialSleep = 3.0f;  // s of game time before a run's first step
    int indexToCheck = 0;
    bool checkGoals = false;
    int microgoalLevel = 0;
    int missionRepeatCount = 0;
    int maxMissions = 0;
    bool switchedMicrogoals = false;
    bool startedThisSession = false;
    MicroGoalData* goalData = nullptr;

    int finalChecks = 0;  // runs ended with a final check

  private:
    engine::Routine GoalChecker();
    bool InSlot(const script_microgoals* goal) const;
    // Every goal's achieved flag from the saved record; a save without one (or for another
    // list) has the missions below its level done on the ladder's first round.
    void RestoreDoneGoals();
    const MicroGoalData::CoinData& CurrentGoalData() const;
    template <typename F>
    void ForEachGoal(F f);

    std::uint64_t reloader_ = 0;
    static inline engine::Ref<script_microgoalManager> s_instance;
};
