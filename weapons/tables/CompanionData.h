#pragma once
// The dog table: one row per element of the table file, in file order (no row is switched off).
// Loaded once, from "companion_data" (or "companion_non_premium_data" when the app root turns
// the freemium features off).
#include <memory>
#include <string>
#include <string_view>

#include "core/data/DataLoader.h"
#include "core/data/DataSet.h"
#include "core/profile/PlayerProfile.h"
#include "store/StoreData.h"
#include "weapons/tables/MenuData.h"

// Unlock terms of a dog.
class CompanionUnlockData : public DataSet {
  public:
    void Init() override;

    // A daily-challenge reward: DailyChallengesComplete is not -1.
    bool IsUnlockedbyDC() const { return DailyChallengesComplete != -1; }

    bool IsPremium = false;           // sold as a store product
    int FastUnlockCost = 0;           // coins
    int FastUnlockDiscountCost = 0;   // coins
    int DailyChallengesComplete = 0;  // completed daily challenges that earn the dog; -1 for none
};

class CompanionRow : public DataSet {
  public:
    void Init() override;

    std::string ID;            // the dog's id (store, unlocks, daily challenges)
    int profileIndex = 0;      // the number stored as the current dog (DOG_PACK_CURRENT)
    std::string cloudID;       // the CloudId member name that records ownership
    std::string resourceName;  // template: a resource path when InBundle, else a content-source asset name
    bool InBundle = false;
    CompanionUnlockData UnlockData;
    ::StoreData StoreData;
    MenuData menuData;
};

class CompanionData : public DataLoader<CompanionRow, CompanionData> {
  public:
    using Data = CompanionRow;
    using UnlockData = CompanionUnlockData;

    std::string GetFilePath() override {
        return ChooseResource("companion_data", "companion_non_premium_data");
    }

    // Each look-up answers the first match in table order, or null.
    const Data* GetByID(std::string_view id) const;
    // Promotional ids first, then regular ones, row by row; null for an empty product id.
    const Data* GetByProductID(std::string_view xmlPurchaseID, std::string_view productId) const;
    const Data* GetByProfileIndex(int profileIndex) const;
    const Data* GetByCloudID(PlayerProfile::CloudId cloudID) const;
    const Data* GetByCloudID(std::string_view cloudID) const;
    // The player's dog: the row of the stored DOG_PACK_CURRENT, or of profile index 0 without one.
    const Data* GetCurrentData() const;
};
