/*
 * Fills one row per weapon bundle from XML, drops coin bundles without a usable price, and finds
 * bundles by pack id, product id or rare set. The lookups scan the loaded rows in order, return
 * the first match, and hand out pointers to rows the table owns.
 */
#include "store/WeaponPackData.h"

#include "core/util/Number.h"
#include "engine/Log.h"
#include "store/StoreTables.h"

void WeaponPackRow::Init() {
    GetValue("id", ID);
    GetValue("weapon_unlock_", unlockIDs);
    GetValue("coin_unlock_", coinPackIDS);
    GetValue("dog_unlock_", dogIDS);
    GetValue("is_premium", isPremium);
    GetValue("token_cost", tokenCost);
    // Both nested sets read the same node as the row itself.
    storeData.DataSet::Init(node);
    menuData.DataSet::Init(node);
}

void WeaponPackData::SetUpData() {
    if (!_xmlDoc) return;
    const std::string file = GetFilePath();
    storetables::AddSwitchedOnRows(*_xmlDoc, "enabled", _dataSet, [&file](const Data& row) {
        // A premium row passes whatever its token cost; a coin row at 0 is logged and dropped.
        if (row.isPremium || row.tokenCost > 0.0f) return true;
        engine::Log::error("[WeaponPackData] " + file + ": bundle \"" + row.ID + "\" is sold for coins at " +
                           hf::formatRoundTrip(row.tokenCost) +
                           "; a coin price must be above 0, it is left out");
        return false;
    });
}

const WeaponPackData::Data* WeaponPackData::GetByPackID(std::string_view id) const {
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

const WeaponPackData::Data* WeaponPackData::GetByPurchaseID(std::string_view id,
                                                            std::string_view platformKey) const {
    // An empty id could otherwise match a row whose stored product id is empty.
    if (id.empty()) return nullptr;
    for (const auto& row : _dataSet) {
        // Both ids of a row are tried before the next row, so an earlier row's promotional id wins
        // over a later row's regular one.
        for (const auto* ids : {&row->storeData.PurchaseID, &row->storeData.PromoID}) {
            const auto it = ids->find(platformKey);
            if (it != ids->end() && it->second == id) return row.get();
        }
    }
    return nullptr;
}

const WeaponPackData::Data* WeaponPackData::GetByRareSet(const SpecialsData::Data* set) const {
    if (!set) return nullptr;
    for (const auto& row : _dataSet)
        if (row->menuData.TabCategory == set->ID) return row.get();
    return nullptr;
}
