#pragma once
// The run reward table. Until the table loads from "rewards_data", one built-in row of bands
// serves every mode.
#include <vector>

#include "core/Hollowfield.h"

class RewardsData {
  public:
    // A band: from `criteria` on, every unit of count pays `rate` coins.
    struct Entry {
        float criteria;
        float rate;
    };

    // Coins of a run: distance reward + kills reward, less the distance reward of the head start
    // when the mode's head-start perk was active, rounded up.
    static int GetTokenRewardForRun(int distance, int kills, Hollowfield::GAME_MODE mode);
    // Each entry pays its rate for the part of count between its criteria and the next one's.
    static float GetReward(const std::vector<Entry>& entries, float count);

    static const std::vector<Entry>& DistanceData(Hollowfield::GAME_MODE mode);
    static const std::vector<Entry>& KillsData(Hollowfield::GAME_MODE mode);
};
