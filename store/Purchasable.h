#pragma once
// One sellable store product: its full and short ids, whether it can be bought again, and the
// title and price the store gave for it.
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "store/script_storeMenu.h"

namespace Tavlin::Store {
class AndroidSkuInfo;
}

class Purchasable {
  public:
    using CATEGORY = script_storeMenu::CATEGORY;

    // Raised with the product every time its price text is set.
    static inline engine::Event<Purchasable&> OnPriceChange;

    // id = lower case of prefix + shortCode; returns an empty text.
    std::string Init(std::string_view prefix, std::string_view shortCode, bool consume);
    void Init(std::string_view product_id);
    void SetAndroidData(const Tavlin::Store::AndroidSkuInfo& sku);
    // Grants a coin pack; any other category logs an error and grants nothing. True when coins
    // were credited.
    bool Purchased();
    // The text after the last "." of the id (the whole id without one).
    std::string GetFinalSection() const;

    bool IsReady() const { return ready; }
    bool IsOwned() const { return owned; }
    const std::string& GetPrice() const { return price; }
    const std::string& Price() const { return price; }
    void SetPrice(std::string text);
    double GetPurchasePrice() const { return PurchasePrice; }
    const std::string& ProductName() const { return name; }
    void BuyZombies() {}

    CATEGORY category = CATEGORY::ALL_WEAPONS;
    std::string id;
    std::string shortid;
    bool consumable = false;
    std::string price;
    bool owned = false;
    std::string name;
    bool ready = false;
    std::string CurrencyCode;
    std::string fortumoServiceId, fortumoAppSecret;
    bool isVirtualCurrency = false;
    double PurchasePrice = 0.0;

  private:
    bool AddPerks();
    void DeriveCategory();
};
