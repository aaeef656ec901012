#pragma once
// The coin rewards of a run, from "rewards_data" ("rewards_non_premium_data" without the freemium
// features): a row per counted quantity ("distance", "kills"), each a list of bands.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/data/DataLoader.h"

// A band: from `criteria` on, every unit of the count pays the mode's rate.
class RewardsEntry : public DataSet {
  public:
    // The criteria is the attribute named like the element itself; the rates are CLASSIC,
    // HARDCORE, MASSACRE and PITCHBLACK. A missing one is logged and the band has no rate there.
    void Init() override;
    // The rate in the mode; 0 where the band has none.
    float GetReward(Hollowfield::GAME_MODE mode) const;
    bool HasRate(Hollowfield::GAME_MODE mode) const { return rewards.count(mode) != 0; }

    float criteria = 0.0f;
    std::map<Hollowfield::GAME_MODE, float> rewards;
};

// One counted quantity: its bands in ascending criteria.
class RewardsRow : public DataSet {
  public:
    using RewardEnty = RewardsEntry;
    void Init() override;
    // Each band pays its rate for the part of the count between its criteria and the next
    // band's; the last band for everything above its criteria. Single precision throughout.
    float GetReward(float count, Hollowfield::GAME_MODE mode) const;
    // The row has bands and every one has a rate in the mode.
    bool PaysIn(Hollowfield::GAME_MODE mode) const;

    std::string ID;
    std::vector<RewardEnty> entries;
};

class RewardsData : public DataLoader<RewardsRow, RewardsData> {
  public:
    using Data = RewardsRow;
    using RewardEnty = RewardsEntry;

    std::string GetFilePath() override { return ChooseResource("rewards_data", "rewards_non_premium_data"); }

    const Data* FindDataByID(const std::string& id) const;
    const Data* DistanceData() const { return FindDataByID("distance"); }
    const Data* KillsData() const { return FindDataByID("kills"); }

    // Coins of a run: distance reward + kills reward, less the distance reward of the head start
    // when the mode's head-start perk was active, rounded up. Never below 0 (a negative reward is
    // logged once). Without a distance or kills row, or with a band that has no rate in the
    // mode, the run earns 0 and an error is logged.
    static int GetTokenRewardForRun(int distance, int kills, Hollowfield::GAME_MODE mode);

  protected:
    // Checks the rows the run needs: present, with bands in ascending criteria.
    void SetUpData() override;

  private:
    bool negativeLogged_ = false;
};
