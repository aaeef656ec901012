#pragma once
// The store part of a sellable table row (weapon, dog, bundle, coin pack): its product ids by
// platform key, regular and promotional. Read from the same element as the row it belongs to.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "core/data/DataSet.h"

class StoreData : public DataSet {
  public:
    // The map keys, one per store platform.
    static constexpr std::array<std::string_view, 4> kPlatformKeys{
        "ios_purchase_id", "google_play_purchase_id", "amazon_purchase_id", "facebook_purchase_id"};

    // Reads "<platform>purchase_id" and "<platform>promo_id" for every platform; a platform
    // without a product holds the empty text.
    void Init() override;

    // True when the regular product id for the key is not empty.
    bool IsPurchaseValidForPlatform(std::string_view key) const;

    // Product ids by platform key; empty maps until the row is read.
    std::map<std::string, std::string, std::less<>> PurchaseID;
    std::map<std::string, std::string, std::less<>> PromoID;
};
