#include "store/RewardsData.h"

#include <cmath>

#include "progression/PerkBoostManager.h"
#include "progression/script_perkManager.h"

namespace {
const std::vector<RewardsData::Entry> kDistance{{0.0f, 0.01f}, {1000.0f, 0.02f}};
const std::vector<RewardsData::Entry> kKills{{0.0f, 0.5f}};
}  // namespace

const std::vector<RewardsData::Entry>& RewardsData::DistanceData(Hollowfield::GAME_MODE) {
    return kDistance;
}
const std::vector<RewardsData::Entry>& RewardsData::KillsData(Hollowfield::GAME_MODE) {
    return kKills;
}

float RewardsData::GetReward(const std::vector<Entry>& entries, float count) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size() || count < entries[i + 1].criteria;
        const float upper = last ? count : entries[i + 1].criteria;
        sum += entries[i].rate * (upper - entries[i].criteria);
        if (last) break;
    }
    return sum;
}

int RewardsData::GetTokenRewardForRun(int distance, int kills, Hollowfield::GAME_MODE mode) {
    const float reward =
        GetReward(DistanceData(mode), float(distance)) + GetReward(KillsData(mode), float(kills));
    // Only the head start the run was given goes unpaid.
    const float headStart = PerkBoostManager::HeadStartDistance(mode);
    if (headStart < 0.0f) return int(std::ceil(reward));
    return int(std::ceil(reward - GetReward(DistanceData(mode), headStart)));
}
