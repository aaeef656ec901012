#pragma once
// One mission goal: its kind, the amount to reach and the progress tested against the run
// statistics. Cumulative kinds add the run's counter to the progress saved before the run, so a
// test gives the same answer however often it runs on the same statistics.
#include <string>

#include "engine/Enum.h"
#include "engine/Object.h"

class script_trackables;

class script_microgoals {
  public:
    HF_NESTED_ENUM(MG_TYPE, int, SINGLE_RUN_KILLS, TOTAL_KILLS, WEAPON_KILLS, ONE_SHOT_KILLS,
                   SINGLE_RUN_DISTANCE, TOTAL_DISTANCE, FENCES_JUMPED, GRAVES_LOOTED, AREA_ENTERED,
                   DISTANCE_FAILED, NO_WEAPON_HIGHSCORES, GLANCE_ZOMBIES, GLANCE_TREES, MID_AIR_CHAINSAW,
                   NO_KILL_DISTANCE, THROUGH_AREA, NO_PICKUPS, NO_CONTACT, QUICK_GLANCES, UNLOCK_WEAPON,
                   USE_PERK, VISIT_STORE, PICK_UP_WEAPON, NEW_RECORD, RETURN_DAILY)
    HF_NESTED_ENUM(MG_CATEGORY, int, KILLS, RUN, SKILL)

    // Runs the kind's test, updating progress; does not touch achieved. False without a tracker.
    bool Check();
    // Sets the tracker, tests and stores the result in achieved.
    bool Check(script_trackables& trackables);
    void Init(script_trackables& trackables);
    void InitReturnDaily();
    // The three values of the slot ("Goal_<slot>_Progress", "_Achieved", "_ExtraData"); the
    // saved state becomes the base of the next run.
    void Save(int slot);
    // False, changing nothing, when none of the slot's keys exists.
    bool Load(int slot);
    // The same over the older per-name keys.
    bool LoadByName();
    // Progress and flags cleared; extraData kept.
    void Reset();
    void SetAchieved();
    float GetPercentage() const;
    float GetPreviousPercentage() const;
    int GetRemaining() const;
    int GetPreviousRemaining() const;
    bool GetAchieved() const { return achieved; }
    bool GetPreviouslyAchieved() const { return previouslyAchieved; }
    std::string GetDisplayName() const;
    std::string CreateDisplayName() const;
    bool CanSelectGoal() const;

    MG_TYPE goal = MG_TYPE::SINGLE_RUN_KILLS;
    MG_CATEGORY category = MG_CATEGORY::KILLS;
    std::string name;
    int target = 0;
    int restriction = 0;  // weapon row, area (1 cornfields, else forests) or distance limit
    bool achieved = false;
    bool previouslyAchieved = false;
    int progress = 0;
    int previous = 0;
    int extraData = 0;  // RETURN_DAILY: the day baseline
    engine::Ref<script_trackables> tracker;

  private:
    bool LoadFrom(const std::string& progressKey, const std::string& achievedKey,
                  const std::string& extraKey);
    bool Reached() const { return progress >= target; }
};
