#pragma once
// Makes a one-row challenge table today's challenge, from the first mission level on.
#include <memory>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "progression/dailychallenge/DailyChallengeManager.h"

namespace hftest {

inline DailyChallengeManager::Challenge& setTodaysChallenge(
    DailyChallengeManager& dc, DailyChallengeManager::ContentType content, Hollowfield::GAME_MODE mode,
    bool completed = false, std::string id = "dc", DailyChallengeManager::CriteriaType criteria = {}) {
    auto row = std::make_shared<DailyChallengeManager::Challenge>();
    row->ID = std::move(id);
    row->contentType = content;
    row->mode = mode;
    row->criteria = criteria;
    row->criteria_amount = 100;
    dc.data = {row};
    dc.currentDailyChallenge = 0;
    dc.appearAfterMissionSet = 0;
    dc.isDCSetup = true;  // no day check sets up over it
    PlayerProfile::SetInt(PlayerProfile::CloudId::DC_REWARD_STATS,
                          int(completed ? DailyChallengeManager::DCRewardStatus::ACHIEVED
                                        : DailyChallengeManager::DCRewardStatus::IN_PROGRESS));
    return *row;
}

}  // namespace hftest
