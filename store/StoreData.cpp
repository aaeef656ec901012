/*
 * Reads a row's product ids for the four platforms into two maps that share the same keys.
 */
#include "store/StoreData.h"

namespace {
// Attribute prefixes, in the order of StoreData::kPlatformKeys.
constexpr std::array<std::string_view, 4> kPrefixes{"ios_", "google_play_", "amazon_", "facebook_"};
}  // namespace

void StoreData::Init() {
    PurchaseID.clear();
    PromoID.clear();
    for (std::size_t i = 0; i < kPrefixes.size(); ++i) {
        const std::string prefix(kPrefixes[i]);
        const std::string key(kPlatformKeys[i]);
        PurchaseID[key] = GetValue(prefix + "purchase" + "_id");
        // The promo map uses the purchase key too: "ios_promo_id" is stored under
        // "ios_purchase_id", so one key serves both lookups.
        PromoID[key] = GetValue(prefix + "promo" + "_id");
    }
}

bool StoreData::IsPurchaseValidForPlatform(std::string_view key) const {
    const auto it = PurchaseID.find(key);
    return it != PurchaseID.end() && !it->second.empty();
}
