/*
 * Answers from the current challenge, the root's game mode and the saved profile whether today's
 * challenge applies to the run.
 */
#include "progression/DailyChallengeManager.h"

#include "core/profile/PlayerProfile.h"
#include "engine/StaticRegistry.h"
#include "weapons/CompanionData.h"

DailyChallengeManager::UpdateProgress DailyChallengeManager::UpdatingKills;
DailyChallengeManager::UpdateProgress DailyChallengeManager::UpdatingDistance;

// Static listeners would otherwise outlive the engine and call into objects of the old one.
HF_STATIC_RESET(dailyChallengeListeners) {
    DailyChallengeManager::UpdatingKills = nullptr;
    DailyChallengeManager::UpdatingDistance = nullptr;
}

bool DailyChallengeManager::IsDailyChallengeDogActive() const {
    // The null test on current comes first because the later terms dereference it.
    return current && IsInCorrectMode() && !current->completed && current->contentType == ContentType::DOG &&
           CompanionData::Instance().GetByID(contentID) != nullptr;
}

bool DailyChallengeManager::IsInCorrectMode() const {
    const Hollowfield* root = Hollowfield::Instance();
    return current && root && root->GetMode() == current->mode;
}

DailyChallengeManager::DCRewardStatus DailyChallengeManager::RewardStatus() {
    return DCRewardStatus(PlayerProfile::GetInt(PlayerProfile::CloudId::DC_REWARD_STATS));
}
