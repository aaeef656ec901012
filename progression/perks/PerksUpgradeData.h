#pragma once
// The perk tier table "perks_upgrade": five tiers of value per perk. Only the tier of a perk's
// level (0 unless the developer menu raises it) is applied.
#include <string>
#include <vector>

#include "core/data/DataLoader.h"
#include "progression/perks/script_perkManager.h"

class PerksUpgradeRow : public DataSet {
  public:
    struct tier {
        int tierID = 0;  // 0..4
        float tierValue = 0.0f;
        int upgradeCost = 0;
    };
    static constexpr int kTierCount = 5;

    // "id" is the perk's member name in any letter case; "TIERn" and "TIERn_UPGRADE_COST" for
    // n = 1..5 give tier n - 1.
    void Init() override;

    script_perkManager::PERK perkID = script_perkManager::PERK::STARTING_WEAPON;
    std::vector<tier> tiers;
};

class PerksUpgradeData : public DataLoader<PerksUpgradeRow, PerksUpgradeData> {
  public:
    using Data = PerksUpgradeRow;
    using tier = PerksUpgradeRow::tier;
    std::string GetFilePath() override { return "perks_upgrade"; }
};
