/*
 * Reads the coin packs and answers lookups on them by walking the rows from the first. Each row
 * takes its id, coins and product ids from one data node. The returned pointers refer to rows the
 * table holds, and null means no match.
 */
#include "store/CoinStoreData.h"

#include "engine/Log.h"

void CoinStoreRow::Init() {
    GetValue("id", ID);
    GetValue("coin_reward", CoinReward);
    storeData.DataSet::Init(node);
}

void CoinStoreData::SetUpData() {
    // The base call comes first, because the filter works on the rows it leaves in _dataSet.
    DataLoader::SetUpData();
    std::erase_if(_dataSet, [this](const std::shared_ptr<Data>& row) {
        if (row->CoinReward > 0) return false;
        engine::Log::error("[CoinStoreData] " + GetFilePath() + ": coin pack \"" + row->ID + "\" gives " +
                           std::to_string(row->CoinReward) +
                           " coins; a pack must give more than 0, it is left out");
        return true;
    });
}

const CoinStoreData::Data* CoinStoreData::GetByCoinID(std::string_view id) const {
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

const CoinStoreData::Data* CoinStoreData::GetByProductID(std::string_view platformKey,
                                                         std::string_view productId, bool isPromo) const {
    for (const auto& row : _dataSet) {
        // The two id maps are kept apart: a promotional id is not found when isPromo is false. A
        // row lacking the platform key is passed over.
        const auto& ids = isPromo ? row->storeData.PromoID : row->storeData.PurchaseID;
        const auto it = ids.find(platformKey);
        if (it != ids.end() && it->second == productId) return row.get();
    }
    return nullptr;
}

int CoinStoreData::GetNumValidPurchasesForPlatform(std::string_view platformKey) const {
    engine::Log::info("Getting purchases for " + std::string(platformKey));
    int n = 0;
    for (const auto& row : _dataSet)
        if (row->storeData.IsPurchaseValidForPlatform(platformKey)) ++n;
    return n;
}
