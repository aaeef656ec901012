#pragma once
// The buttons that buy something. PurchasableProduct is the base: it follows the purchase
// flow's completed and pending broadcasts and the store's price changes, and keeps its price
// labels in step. CashProduct sells one real-money product (with an optional promotional one),
// PacketCashProduct a weapon bundle; the coin-priced buttons live in store/CoinProducts.h.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/PointerInfo.h"
#include "store/CoinStorePopup.h"

class Purchasable;
class PurchaseManager;

namespace engine {
class SpriteText;
}

class PurchasableProduct : public engine::Behaviour {
    HF_BEHAVIOUR(PurchasableProduct, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnPurchaseButtonPressed))

  public:
    using PurchasedSuccessful = engine::Event<const std::vector<std::string>&>;
    using PurchasedPendingSuccessful = engine::Event<const std::vector<std::string>&>;
    using WeaponPurchasedFailed = engine::Event<const std::vector<std::string>&>;

    // Raised by the grant routine with the granted ids.
    static inline PurchasedSuccessful PurchaseSuccessfulDelegate;
    // Raised by the purchase flow with a pending product and its bundle contents.
    static inline PurchasedPendingSuccessful PurchasePendingSuccessfulDelegate;
    // Store list items follow it; nothing here raises it.
    static inline WeaponPurchasedFailed WeaponFailedDelegate;

    std::string pack_id;
    std::string product_price;
    std::vector<std::string> product_id;
    engine::Ref<engine::SpriteText> price_text;
    engine::Ref<engine::SpriteText> original_price_text;

    void awake() override;
    void onDestroy() override;

    virtual void Init(const std::string& id) { (void)id; }
    virtual void Init(const std::vector<std::string>& ids, int cost) {
        (void)ids;
        (void)cost;
    }
    // True when the press started a purchase (or bought with coins).
    virtual bool OnPurchaseButtonPressed() { return false; }
    virtual void OnPriceUpdated(Purchasable& purchasable) { (void)purchasable; }
    virtual void OnPurchaseSuccess() { UpdatePrice(); }
    virtual void OnPurchasePendingSuccess() { UpdatePrice(); }
    virtual void SetPrice(int cost);
    virtual void UpdatePrice() {}
    virtual bool IsPendingPayment() const;

    // The broadcast handlers.
    void OnPurchaseSuccess(const std::vector<std::string>& ids);
    void OnPurchasePendingSuccess(const std::vector<std::string>& ids);
    // A tap on the button.
    void OnInput(engine::POINTER_INFO& pointer);

    bool is_promo() const { return isPromo; }
    void is_promo(bool promo);

    bool IsObserved(std::string_view id, std::string_view productShortStoreId) const;
    void SetText(const std::string& text);
    void SetPriceText(const std::string& text);
    void SetOriginalPriceText(const std::string& text);
    void SetOriginalPrice(int cost);
    static void Copy(const PurchasableProduct& source, PurchasableProduct& target);

    // Times each reaction ran (the broadcasts' tests read them).
    int purchaseSuccessReactions = 0;
    int pendingReactions = 0;

  protected:
    bool isPromo = false;
    static PurchaseManager* Manager();
    static bool InternetReachable();

  private:
    void RegisterEvents();
    void DeregisterEvents();
    engine::EventToken successToken_ = 0, pendingToken_ = 0, priceToken_ = 0;
};

class CashProduct : public PurchasableProduct {
    HF_BEHAVIOUR(CashProduct, PurchasableProduct)

  public:
    using PurchasableProduct::Init;

    std::string original_price;
    std::string promo_price;
    std::string promo_product_id;
    std::string original_product_id;
    Purchasable* original_purchasable = nullptr;
    Purchasable* promo_purchasable = nullptr;
    // The coin store row that owns the button; none elsewhere.
    CoinStorePopup::CoinItemDefinition* coinDef = nullptr;

    void Init(const std::string& id) override;
    // The upsell offers: the two short codes given.
    void Init(const std::string& regularProductID, const std::string& promoProductID);
    void init(CoinStorePopup::CoinItemDefinition* definition) { coinDef = definition; }
    bool OnPurchaseButtonPressed() override;
    void OnPriceUpdated(Purchasable& p) override;
    void UpdatePrice() override;
    bool IsPendingPayment() const override;

    void CheckIsWeapon();
    void CheckIsCoinPack();

  private:
    void PopulateSmallPack(PriceInfo& display);
    void PopulateLargePack();
};

class PacketCashProduct : public PurchasableProduct {
    HF_BEHAVIOUR(PacketCashProduct, PurchasableProduct)

  public:
    using PurchasableProduct::Init;
    using PurchasableProduct::OnPurchaseSuccess;

    std::string product_purchase_id;
    engine::Ref<engine::SpriteText> product_price_text;
    std::string promo_purchase_id;
    Purchasable* purchasable = nullptr;
    Purchasable* promo_purchasable = nullptr;

    void ProductPurchaseID(const std::string& code);
    void PromoPurchaseID(const std::string& code);
    void Init(const std::vector<std::string>& ids, int cost) override;
    bool OnPurchaseButtonPressed() override;
    void OnPriceUpdated(Purchasable& p) override;
    // The grant routine has unlocked and credited the bundle already: the button only refreshes.
    void OnPurchaseSuccess() override { UpdatePrice(); }
    void UpdatePrice() override;
    bool IsPendingPayment() const override;

  private:
    void Resolve();
};

namespace hf::store {
// Removes every occurrence of the prefix from a product code.
std::string WithoutPrefix(std::string code, std::string_view prefix);
}  // namespace hf::store
