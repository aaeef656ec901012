#pragma once
// The achievement checker: authored achievement rows tested against the run statistics, one row
// per physics step during a run and the end-of-run rows once at death, with progress reported
// in percent to the game services.
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class script_trackables;
class SocialAchievements;

class script_achievements : public engine::Behaviour {
    HF_BEHAVIOUR(script_achievements, engine::Behaviour)

  public:
    HF_NESTED_ENUM(ACHIEVEMENT_TYPE, int, FIRST_ZOMBIE, ALL_PERKS, ALL_GOALS, HALF_MARATHON, MARATHON,
                   ENTER_CORN, ENTER_FOREST, EPIC_FAIL, THROUGH_CORN, THROUGH_FOREST, NO_WEAPONS, NO_GLANCING,
                   EXTRA_GLANCING, DAYS_PLAYED, NUM_ACHIEVEMENTS)

    struct ACHIEVEMENTS {
        ACHIEVEMENT_TYPE type = ACHIEVEMENT_TYPE::FIRST_ZOMBIE;
        std::string googleGamesID;
        bool checkAtEnd = false;  // tested only at the end of a run
        bool achieved = false;
        const std::string& GetID() const { return googleGamesID; }
        bool IsAchieved() const { return achieved; }
        void SetAchieved(bool completed) { achieved = completed; }
    };

    static script_achievements* instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override;
    void start() override;
    void onDestroy() override;

    void StartCheckingAchievements(script_trackables& track);
    // Nothing when no check is running; a final check tests every row once.
    void StopCheckingAchievements(bool finalCheck);
    // Completes the first FIRST_ZOMBIE row unless it is achieved.
    void EatenByFirstZombie();

    void CheckAchievement(ACHIEVEMENTS& ach);
    void CheckAllPerks(ACHIEVEMENTS& ach);
    void CheckAllGoals(ACHIEVEMENTS& ach);
    void CheckHalfMarathon(ACHIEVEMENTS& ach);
    void CheckMarathon(ACHIEVEMENTS& ach);
    void CheckEnterCorn(ACHIEVEMENTS& ach);
    void CheckEnterForest(ACHIEVEMENTS& ach);
    void CheckEpicFail(ACHIEVEMENTS& ach);
    void CheckThroughCorn(ACHIEVEMENTS& ach);
    void CheckThroughForest(ACHIEVEMENTS& ach);
    void CheckNoWeapons(ACHIEVEMENTS& ach);
    void CheckNoGlancing(ACHIEVEMENTS& ach);
    void CheckExtraGlancing(ACHIEVEMENTS& ach);
    void CheckDaysPlayed(ACHIEVEMENTS& ach);

    engine::Routine LoadAchievements();
    engine::Routine AchievementChecker();

    std::vector<ACHIEVEMENTS> achievements;
    SocialAchievements* achievementsManager = nullptr;
    engine::Ref<script_trackables> trackables;
    bool checking = false;

    // Rows completed since the last TakeUnlocked, in completion order (the results report);
    // `sent` is false when the completion could not reach the game services (signed out).
    struct Unlocked {
        std::string id;
        bool sent = false;
        friend bool operator==(const Unlocked&, const Unlocked&) = default;
    };
    std::vector<Unlocked> TakeUnlocked();
    std::vector<Unlocked> unlocked;

  private:
    SocialAchievements* bridge();
    void ReserveUnlocked();
    void Complete(ACHIEVEMENTS& ach);
    void Report(const ACHIEVEMENTS& ach, double progress);
    std::vector<std::string> idStore_;  // texts with room for an id, taken by Complete
    engine::RoutineId checker_ = 0;
    bool checkerRunning_ = false;
    static inline engine::Ref<script_achievements> s_instance;
};

namespace hf::progression {
// One row per kind, by kind order.
std::vector<script_achievements::ACHIEVEMENTS> defaultAchievementRows();
}  // namespace hf::progression
