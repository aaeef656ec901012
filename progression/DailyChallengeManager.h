#pragma once
// Today's daily challenge as the run sees it: whether there is one, its mode, what it lends
// (a trial weapon or a dog) and whether it is done, plus the run-progress listeners. No
// challenge table exists yet; a challenge is set by whoever owns one.
#include <functional>
#include <optional>
#include <string>

#include "core/Hollowfield.h"
#include "engine/Enum.h"
#include "engine/Object.h"

class DailyChallengeManager : public engine::Behaviour {
    HF_BEHAVIOUR(DailyChallengeManager, engine::Behaviour)

    HF_NESTED_ENUM(ContentType, int, WEAPON, DOG)
    HF_NESTED_ENUM(CriteriaType, int, KILLS, DISTANCE)
    // Stored in DC_REWARD_STATS; "completed" is ACHIEVED or REWARDED.
    HF_NESTED_ENUM(DCRewardStatus, int, NOT_STARTED, ACHIEVED, REWARDED, IN_PROGRESS)

    struct Challenge {
        ContentType contentType = ContentType::WEAPON;
        Hollowfield::GAME_MODE mode = Hollowfield::GAME_MODE::CLASSIC;
        bool completed = false;
        std::string ID;
        CriteriaType criteria = CriteriaType::KILLS;
        int criteria_amount = 0;  // the distance or kills to reach
    };

    // Today's reward status from the profile.
    static DCRewardStatus RewardStatus();

    using UpdateProgress = std::function<void(int amount)>;
    // At most one of them is set, after today's criterion (kills or distance); a new engine
    // starts with neither.
    static UpdateProgress UpdatingKills;
    static UpdateProgress UpdatingDistance;

    static DailyChallengeManager* instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override {
        if (!s_instance) s_instance = this;
    }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // Today's challenge, or null while there is none.
    const Challenge* GetCurrentDailyChallenge() const { return current ? &*current : nullptr; }
    bool IsInCorrectMode() const;
    bool IsChallengeCompleted() const { return current && current->completed; }
    // Today's uncompleted dog challenge in its mode, lending a dog of the dog table.
    bool IsDailyChallengeDogActive() const;

    // The trial content id of today's challenge (a weapon or dog id).
    const std::string& ContentID() const { return contentID; }

    std::optional<Challenge> current;
    std::string contentID;

  private:
    static inline engine::Ref<DailyChallengeManager> s_instance;
};
