#pragma once
// The weapon bundles ("weapon_pack_data", "weapon_pack_non_premium_data" without the freemium
// features): the weapons, coin packs and dogs a bundle grants, its price and store ids, and its
// store presentation, whose tab names the store tab or the rare set it belongs to. Rows load
// only when their "enabled" reads true.
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DataLoader.h"
#include "store/SpecialsData.h"
#include "store/StoreData.h"
#include "weapons/tables/MenuData.h"

class WeaponPackRow : public DataSet {
  public:
    void Init() override;

    std::string ID;
    std::vector<std::string> unlockIDs;    // weapon ids
    std::vector<std::string> coinPackIDS;  // coin pack ids
    std::vector<std::string> dogIDS;       // dog ids
    bool isPremium = false;                // sold for real money
    float tokenCost = 0.0f;                // coins, for a bundle that is not premium
    StoreData storeData;
    ::MenuData menuData;
};

class WeaponPackData : public DataLoader<WeaponPackRow, WeaponPackData> {
  public:
    using Data = WeaponPackRow;
    // The bundle the "crossbowpack" products grant.
    static constexpr std::string_view kPromoPackID = "promo_weapon_pack";

    std::string GetFilePath() override {
        return ChooseResource("weapon_pack_data", "weapon_pack_non_premium_data");
    }

    const Data* GetByPackID(std::string_view id) const;
    // The bundle whose regular or promotional product id for the platform key is the id.
    const Data* GetByPurchaseID(std::string_view id, std::string_view platformKey) const;
    // The bundle whose menu tab is the set's id; null for none (or no set).
    const Data* GetByRareSet(const SpecialsData::Data* set) const;

  protected:
    // A coin-priced bundle needs a price above 0; one without is logged and left out.
    void SetUpData() override;
};
