/*
 * Fills a dog row from one XML element and looks rows up in the loaded table. CompanionRow reads
 * its own attributes and then passes the same node to its nested records. The look-ups scan the
 * rows in order and return a bare pointer to a row the table holds, so callers test it for null
 * and don't delete it.
 */
#include "weapons/tables/CompanionData.h"

#include "engine/Enum.h"

void CompanionUnlockData::Init() {
    GetValue("is_premium", IsPremium);
    GetValue("fast_unlock_cost", FastUnlockCost);
    GetValue("fast_unlock_discount_cost", FastUnlockDiscountCost);
    GetValue("daily_challenge_complete", DailyChallengesComplete);
}

void CompanionRow::Init() {
    GetValue("id", ID);
    GetValue("profile_index", profileIndex);
    GetValue("cloud_id", cloudID);
    GetValue("resource_name", resourceName);
    GetValue("in_bundle", InBundle);
    // Each record's own Init() hides the base overload that takes a node, so the call has to name
    // DataSet.
    UnlockData.DataSet::Init(node);
    StoreData.DataSet::Init(node);
    menuData.DataSet::Init(node);
}

const CompanionData::Data* CompanionData::GetByID(std::string_view id) const {
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

const CompanionData::Data* CompanionData::GetByProductID(std::string_view xmlPurchaseID,
                                                         std::string_view productId) const {
    // Without this test an empty product id would match a row whose entry for the platform is
    // empty too.
    if (productId.empty()) return nullptr;
    auto holds = [&](const auto& ids) {
        const auto it = ids.find(xmlPurchaseID);
        return it != ids.end() && it->second == productId;
    };
    for (const auto& row : _dataSet)
        if (holds(row->StoreData.PromoID) || holds(row->StoreData.PurchaseID)) return row.get();
    return nullptr;
}

const CompanionData::Data* CompanionData::GetByProfileIndex(int profileIndex) const {
    for (const auto& row : _dataSet)
        if (row->profileIndex == profileIndex) return row.get();
    return nullptr;
}

const CompanionData::Data* CompanionData::GetByCloudID(PlayerProfile::CloudId cloudID) const {
    return GetByCloudID(engine::name(cloudID));
}

const CompanionData::Data* CompanionData::GetByCloudID(std::string_view cloudID) const {
    for (const auto& row : _dataSet)
        if (row->cloudID == cloudID) return row.get();
    return nullptr;
}

const CompanionData::Data* CompanionData::GetCurrentData() const {
    using PP = PlayerProfile;
    // No stored choice counts as 0, but a stored index that no row carries still ends in null.
    const int current =
        PP::HasKey(PP::CloudId::DOG_PACK_CURRENT) ? PP::GetInt(PP::CloudId::DOG_PACK_CURRENT) : 0;
    return GetByProfileIndex(current);
}
