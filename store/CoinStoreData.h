#pragma once
// The coin packs sold for real money ("coin_store_data", the same with or without the freemium
// features): each row's id, the coins it gives and its store product ids.
#include <string>
#include <string_view>

#include "core/data/DataLoader.h"
#include "store/StoreData.h"

class CoinStoreRow : public DataSet {
  public:
    void Init() override;

    std::string ID;
    int CoinReward = 0;
    StoreData storeData;
};

class CoinStoreData : public DataLoader<CoinStoreRow, CoinStoreData> {
  public:
    using Data = CoinStoreRow;
    std::string GetFilePath() override { return "coin_store_data"; }

    const Data* GetByCoinID(std::string_view id) const;
    // The row whose promotional (isPromo) or regular product id for the key equals the id.
    const Data* GetByProductID(std::string_view platformKey, std::string_view productId, bool isPromo) const;
    // Rows with a regular product id for the key.
    int GetNumValidPurchasesForPlatform(std::string_view platformKey) const;

  protected:
    // A pack must give more than 0 coins; one that does not is logged and left out.
    void SetUpData() override;
};
