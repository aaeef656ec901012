/*
 * Builds the weapon rows from the XML document and finds them by position, weapon id or product
 * id. SetUpData puts in the built-in row first, then walks the root's child elements, skips the
 * disabled ones, lets each remaining row read itself and its sub-records, and checks the result.
 * Bad numbering or timing is logged but doesn't remove a row; a disabled element or one without
 * the "enabled" attribute gets no row. The look-ups return pointers to rows the table keeps.
 */
#include "weapons/tables/WeaponData.h"

#include "core/util/Number.h"
#include "engine/Log.h"

void WeaponPrefabData::Init() {
    GetValue("prefab_name", PrefabName);
    GetValue("type", Type);
    GetValue("attack_range", AttackRange);
    GetValue("min_range", MinRange);
    GetValue("attack_spread", AttackSpread);
    GetValue("reload_time", ReloadTime);
    GetValue("damage", Damage);
    GetValue("max_targets", MaxTargets);
    GetValue("shots_in_burst", ShotsInBurst);
    GetValue("area_width", AreaWidth);
    GetValue("area_depth", AreaDepth);
    GetValue("ammo_warning", AmmoWarning);
    GetValue("wind_up_time", WindUpTime);
    GetValue("wind_down_interupt", WindDownInterupt);
    GetValue("attack_pause", AttackPause);
    GetValue("ammo_modifier", AmmoModifier);
    GetValue("fire_rate", FireRate);
    GetValue("attack_time", AttackTime);
    GetValue("shots_before_reload", ShotsBeforeReload);
    GetValue("projectile_prefab_name", ProjectilePrefabName);
    GetValue("in_bundle", InBundle);
    GetValue("ammo_icon", AmmoIconName);
}

void WeaponPickUpData::Init() {
    GetValue("grave_asset_id", GraveAssetID);
    GetValue("bonus_weighting", BonusWeighting);
    GetValue("ammo", Ammo);
    GetValue("ammo_random_low", AmmoRandomLow);
    GetValue("ammo_random_high", AmmoRandomHigh);
}

void WeaponStoreStats::Init() {
    GetValue("stats_range", StatsRange);
    GetValue("stats_rate_of_fire", StatsRateOfFire);
    GetValue("stats_capacity", StatsCapacity);
}

void WeaponUnlockData::Init() {
    GetValue("is_premium", IsPremium);
    GetValue("mission_unlock_level", MissionUnlockLevel);
    GetValue("fast_unlock_cost", FastUnlockCost);
    GetValue("fast_unlock_discount_cost", FastUnlockDiscountCost);
    GetValue("weapon_upgrade", WeaponOverride);
}

void WeaponRow::Init() {
    GetValue("id", ID);
    GetValue("trackable_type", trackableID);
    // All the sub-records read from this row's node, so an attribute name has to keep one meaning
    // across them.
    PrefabData.DataSet::Init(node);
    PickUpData.DataSet::Init(node);
    StoreStats.DataSet::Init(node);
    UnlockData.DataSet::Init(node);
    StoreData.DataSet::Init(node);
    MenuData.DataSet::Init(node);
}

bool WeaponRow::HasPositiveTiming() const {
    // Zero fails as well as a negative value, so row 0, which keeps its defaults of 0, doesn't
    // pass.
    return PrefabData.FireRate > 0 && PrefabData.ReloadTime > 0.0f && PrefabData.AttackTime > 0.0f;
}

void WeaponData::SetUpData() {
    // Rows and premium count are reset together, so a repeated set-up neither doubles the rows nor
    // the count.
    _dataSet.clear();
    premiumWeaponCount_ = 0;
    // Added before the document is tested, so position 0 exists even without a file. It also moves
    // the first file row to position 1, which is what lets positions agree with Index numbers that
    // start at 1.
    auto none = std::make_shared<Data>();
    none->PrefabData.PrefabName = "None";
    none->PrefabData.InBundle = true;
    _dataSet.push_back(std::move(none));
    if (!_xmlDoc) return;

    const std::string file = GetFilePath();
    int number = 0;
    for (pugi::xml_node element : datatables::rootElement(*_xmlDoc).children()) {
        // Comments, text and instructions are not rows and take no number.
        if (element.type() != pugi::node_element) continue;
        // Counted before the enabled test, so skipped elements use up a number too. With elements
        // A on, B off and C on, C gets Index 3 but lands at position 2, and the check below logs
        // it.
        ++number;
        const pugi::xml_attribute enabled = element.attribute("enabled");
        if (!enabled) {
            engine::Log::error("[WeaponData] " + file + ": row element " + std::to_string(number) +
                               " has no \"enabled\" attribute; it is skipped");
            continue;
        }
        // A value that doesn't parse as a bool counts as disabled, and unlike a missing attribute
        // it leaves no log entry.
        if (!hf::parseBool(enabled.value()).value_or(false)) continue;

        auto row = std::make_shared<Data>();
        row->Index = number;
        // The cast reaches the DataSet overload that takes an element, which WeaponRow's own
        // Init() hides.
        static_cast<DataSet&>(*row).Init(element);
        // Taken before the row is added, so the current size is the position the row is about to
        // get.
        const int position = int(_dataSet.size());
        if (row->Index != position) {
            engine::Log::error("[WeaponData] " + file + ": weapon \"" + row->ID + "\" has Index " +
                               std::to_string(row->Index) + " but row position " + std::to_string(position) +
                               "; a disabled row before an enabled one splits the weapon numbering");
        }
        // Only reports: the row still joins the table and keeps its position, so later rows don't
        // shift.
        if (!row->HasPositiveTiming()) {
            engine::Log::error("[WeaponData] " + file + ": weapon \"" + row->ID +
                               "\" needs a fire rate, reload time and attack time above 0 (" +
                               std::to_string(row->PrefabData.FireRate) + ", " +
                               hf::formatRoundTrip(row->PrefabData.ReloadTime) + ", " +
                               hf::formatRoundTrip(row->PrefabData.AttackTime) +
                               "); it is left out of the crate bag");
        }
        if (row->UnlockData.IsPremium) ++premiumWeaponCount_;
        _dataSet.push_back(std::move(row));
    }
}

const WeaponData::Data* WeaponData::Get(int position) const {
    // With 5 rows, positions 0 to 4 are answered, while -1 and 5 give null.
    if (position < 0 || std::size_t(position) >= _dataSet.size()) return nullptr;
    return _dataSet[std::size_t(position)].get();
}

const WeaponData::Data* WeaponData::GetByWeaponID(std::string_view id) const {
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

const WeaponData::Data* WeaponData::GetByProductID(std::string_view xmlPurchaseID, std::string_view productId,
                                                   bool isPromo) const {
    if (productId.empty()) return nullptr;
    for (const auto& row : _dataSet) {
        // Searches just the one map the caller asks for, unlike the dog look-up, which tries both
        // for each row.
        const auto& ids = isPromo ? row->StoreData.PromoID : row->StoreData.PurchaseID;
        const auto it = ids.find(xmlPurchaseID);
        if (it != ids.end() && it->second == productId) return row.get();
    }
    return nullptr;
}
