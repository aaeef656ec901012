/*
 * Connects the shop's real-money items to the purchase manager. The base class subscribes to the
 * purchase and price broadcasts, matches incoming ids with its own and calls the reaction for a
 * match. CashProduct finds its store codes from a weapon or coin pack id, while PacketCashProduct
 * is given them directly. Both look the codes up as Purchasable pointers, which their price
 * display and price-change test then rely on, so the codes have to be set before UpdatePrice can
 * show anything.
 */
#include "store/PurchasableProduct.h"

#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteText.h"
#include "progression/perks/script_perkManager.h"
#include "store/Purchasable.h"
#include "store/PurchaseManager.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/WeaponData.h"

// Drops the subscribers of the static broadcasts. A product that lives on hears them again once
// RegisterEvents runs.
HF_STATIC_RESET(purchasableProductBroadcasts) {
    PurchasableProduct::PurchaseSuccessfulDelegate.clear();
    PurchasableProduct::PurchasePendingSuccessfulDelegate.clear();
    PurchasableProduct::WeaponFailedDelegate.clear();
}

namespace hf::store {
// Removes each occurrence, not just a leading one: with prefix "ab.", "ab.ab.x" becomes "x". The
// search goes on from the cut, so a prefix formed by joining the text on both sides of it stays.
std::string WithoutPrefix(std::string code, std::string_view prefix) {
    // An empty prefix is found at every position and erases nothing, so without this return the
    // loop would never end.
    if (prefix.empty()) return code;
    for (std::size_t at = code.find(prefix); at != std::string::npos; at = code.find(prefix, at))
        code.erase(at, prefix.size());
    return code;
}
}  // namespace hf::store

namespace {
// Without a manager the default key is used, so the weapon table can still be read before one
// exists.
std::string platformKey(const PurchaseManager* pm) {
    return pm ? pm->weaponPurchaseDataXMLID : std::string(PurchaseManager::kDefaultPlatformKey);
}
std::string productPrefix(const PurchaseManager* pm) {
    return pm ? pm->productPrefix : std::string(PurchaseManager::kDefaultProductPrefix);
}
void genericPopup(const std::string& id) {
    if (script_popupManager* popups = script_popupManager::Instance()) popups->LaunchGenericPopup(id);
}
void internetPopup() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchInternetConnectionPopup();
}
// A real-money purchase needs the network and no payment of it still pending; else the popup says why.
bool mayStartPayment(const PurchasableProduct& product) {
    // The network is tested first, so an offline player sees the connection popup even when a
    // payment is also pending.
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable) {
        internetPopup();
        return false;
    }
    if (product.IsPendingPayment()) {
        genericPopup("STORE_CASH_PENDING_CONFIRMATION");
        return false;
    }
    return true;
}
}  // namespace

// ---- PurchasableProduct

PurchaseManager* PurchasableProduct::Manager() {
    return hf::store::Purchases();
}

bool PurchasableProduct::InternetReachable() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

void PurchasableProduct::awake() {
    RegisterEvents();
}
void PurchasableProduct::onDestroy() {
    DeregisterEvents();
}

// Removing the old subscriptions first keeps a second call from leaving two handlers, which would
// react twice to one purchase.
void PurchasableProduct::RegisterEvents() {
    DeregisterEvents();
    // The handlers hold a Ref and test it before use, so a broadcast that arrives after the object
    // is gone does nothing.
    engine::Ref<PurchasableProduct> self(this);
    successToken_ = PurchaseSuccessfulDelegate.add([self](const std::vector<std::string>& ids) {
        if (self) self->OnPurchaseSuccess(ids);
    });
    pendingToken_ = PurchasePendingSuccessfulDelegate.add([self](const std::vector<std::string>& ids) {
        if (self) self->OnPurchasePendingSuccess(ids);
    });
    priceToken_ = Purchasable::OnPriceChange.add([self](Purchasable& p) {
        if (self) self->OnPriceUpdated(p);
    });
}

// Token 0 means not subscribed. Zeroing the tokens makes a repeated call harmless, for example
// from RegisterEvents and later from onDestroy.
void PurchasableProduct::DeregisterEvents() {
    if (successToken_) PurchaseSuccessfulDelegate.remove(successToken_);
    if (pendingToken_) PurchasePendingSuccessfulDelegate.remove(pendingToken_);
    if (priceToken_) Purchasable::OnPriceChange.remove(priceToken_);
    successToken_ = pendingToken_ = priceToken_ = 0;
}

void PurchasableProduct::OnInput(engine::POINTER_INFO& pointer) {
    if (pointer.evt == engine::POINTER_INFO::INPUT_EVENT::TAP) OnPurchaseButtonPressed();
}

// Without product ids the flag is just stored, and the next UpdatePrice takes it into account.
void PurchasableProduct::is_promo(bool promo) {
    isPromo = promo;
    if (product_id.empty()) return;
    engine::Log::info("set product promo - id:" + product_id.front() +
                      " is promo :" + (promo ? "True" : "False"));
    UpdatePrice();
}

// The comparison is left to the manager, and without one nothing matches.
bool PurchasableProduct::IsObserved(std::string_view id, std::string_view productShortStoreId) const {
    const PurchaseManager* pm = Manager();
    return pm && pm->AreIDsForSameProduct(id, productShortStoreId);
}

// One pending id is enough, whether it is the pack's or any of the single products'.
bool PurchasableProduct::IsPendingPayment() const {
    const PurchaseManager* pm = Manager();
    if (!pm) return false;
    if (pm->isPendingPayment(pack_id)) return true;
    for (const std::string& id : product_id)
        if (pm->isPendingPayment(id)) return true;
    return false;
}

// The broadcast ids are reduced to short codes before they are compared. Without a pack, the
// reaction runs once per matching pair: ids {a, b} against product_id {a, b} give two reactions.
void PurchasableProduct::OnPurchaseSuccess(const std::vector<std::string>& ids) {
    const PurchaseManager* pm = Manager();
    if (!pm) return;
    for (const std::string& id : ids) {
        // Empty ids are passed over before the pack test, so a bundle decides on the first id that
        // is not empty.
        if (id.empty()) continue;
        const std::string shortId = pm->GetShortCode(id);
        if (!pack_id.empty()) {
            // A bundle looks at the first id only.
            if (IsObserved(pack_id, shortId)) {
                ++purchaseSuccessReactions;
                OnPurchaseSuccess();
            }
            return;
        }
        // Loops over a copy, so a reaction that calls Init and replaces product_id does not break
        // the iteration.
        for (const std::string& own : std::vector<std::string>(product_id))
            if (IsObserved(own, shortId)) {
                ++purchaseSuccessReactions;
                OnPurchaseSuccess();
            }
    }
}

// Differs from the success handler in that a pack does not end the search: the remaining ids are
// still read, and the single product ids are tested as well as the pack.
void PurchasableProduct::OnPurchasePendingSuccess(const std::vector<std::string>& ids) {
    const PurchaseManager* pm = Manager();
    if (!pm) return;
    for (const std::string& id : ids) {
        if (id.empty()) continue;
        const std::string shortId = pm->GetShortCode(id);
        if (!pack_id.empty() && IsObserved(pack_id, shortId)) {
            ++pendingReactions;
            OnPurchasePendingSuccess();
        }
        // A copy again, as the reaction may change product_id.
        for (const std::string& own : std::vector<std::string>(product_id))
            if (IsObserved(own, shortId)) {
                ++pendingReactions;
                OnPurchasePendingSuccess();
            }
    }
}

void PurchasableProduct::SetText(const std::string& text) {
    if (price_text) price_text->setText(text);
}

// For prices given as a number. The formatted text is also kept in product_price.
void PurchasableProduct::SetPrice(int cost) {
    product_price = StringExtensions::FormatCurrency(cost);
    SetText(product_price);
}

// Skips the label when the text is already there, unlike SetText, which sets it regardless.
void PurchasableProduct::SetPriceText(const std::string& text) {
    if (price_text && price_text->text() != text) price_text->setText(text);
}

void PurchasableProduct::SetOriginalPriceText(const std::string& text) {
    if (original_price_text && original_price_text->text() != text) original_price_text->setText(text);
}

void PurchasableProduct::SetOriginalPrice(int cost) {
    SetOriginalPriceText(StringExtensions::FormatCurrency(cost));
}

// The target shares the source's labels but keeps its own ids. is_promo comes last because it may
// call UpdatePrice, which must already write to the new labels.
void PurchasableProduct::Copy(const PurchasableProduct& source, PurchasableProduct& target) {
    target.price_text = source.price_text;
    target.original_price_text = source.original_price_text;
    target.is_promo(source.isPromo);
}

// ---- CashProduct

void CashProduct::Init(const std::string& id) {
    product_id = {id};
    CheckIsWeapon();
    CheckIsCoinPack();
    UpdatePrice();
}

// For callers that already know the store codes. The tables are not consulted and product_id stays
// as it was.
void CashProduct::Init(const std::string& regularProductID, const std::string& promoProductID) {
    original_product_id = regularProductID;
    promo_product_id = promoProductID;
    UpdatePrice();
}

void CashProduct::CheckIsWeapon() {
    if (product_id.empty()) return;
    const WeaponRow* row = WeaponData::Instance().GetByWeaponID(product_id.front());
    // The row's own ID must equal the one asked for, so a row returned for something else is not
    // used.
    if (!row || row->ID != product_id.front()) return;
    const PurchaseManager* pm = Manager();
    const std::string key = platformKey(pm), prefix = productPrefix(pm);
    const auto promo = row->StoreData.PromoID.find(key);
    const auto regular = row->StoreData.PurchaseID.find(key);
    // A platform without an entry gives an empty code. Otherwise the product prefix is cut off,
    // because GetPurchaseFromShortCode takes the short form: "shop.gun" with prefix "shop."
    // becomes "gun".
    promo_product_id =
        promo == row->StoreData.PromoID.end() ? "" : hf::store::WithoutPrefix(promo->second, prefix);
    original_product_id =
        regular == row->StoreData.PurchaseID.end() ? "" : hf::store::WithoutPrefix(regular->second, prefix);
}

// Matches the first product id with the perk manager's packs. Without that manager, or without a
// match, the codes stay as CheckIsWeapon left them.
void CashProduct::CheckIsCoinPack() {
    if (product_id.empty()) return;
    const script_perkManager* perks = hf::core::manager<script_perkManager>();
    if (!perks) return;
    const std::string prefix = productPrefix(Manager());
    // The loop does not stop at a match, so with duplicate pack ids the last one decides.
    for (const script_perkManager::PerkPurchase& pack : perks->perkPacks) {
        if (pack.id != product_id.front()) continue;
        promo_product_id = hf::store::WithoutPrefix(pack.promotion_purchase_id, prefix);
        original_product_id = hf::store::WithoutPrefix(pack.original_purchase_id, prefix);
        UpdatePrice();
    }
}

// Looks the product up afresh by code, so a purchase does not depend on pointers cached by an
// earlier UpdatePrice. True means the request went to the manager, not that the payment succeeded.
bool CashProduct::OnPurchaseButtonPressed() {
    if (!mayStartPayment(*this)) return false;
    PurchaseManager* pm = Manager();
    Purchasable* product =
        pm ? pm->GetPurchaseFromShortCode(isPromo ? promo_product_id : original_product_id) : nullptr;
    if (!product) {
        engine::Log::warning("[CashProduct] no product " +
                             (isPromo ? promo_product_id : original_product_id) + " to buy");
        return false;
    }
    pm->Purchase(*product);
    return true;
}

// Compares addresses, not ids, so it depends on the pointers stored by the last UpdatePrice.
// Changes to other products are ignored.
void CashProduct::OnPriceUpdated(Purchasable& p) {
    if (&p == original_purchasable || &p == promo_purchasable) UpdatePrice();
}

// Asks about the two store codes in place of the base test's ids, since product_id here holds the
// weapon's or coin pack's own id.
bool CashProduct::IsPendingPayment() const {
    const PurchaseManager* pm = Manager();
    return pm && (pm->isPendingPayment(original_product_id) || pm->isPendingPayment(promo_product_id));
}

void CashProduct::UpdatePrice() {
    PurchaseManager* pm = Manager();
    // Looked up again on each update, because the manager or its product may not have existed the
    // last time.
    original_purchasable = pm ? pm->GetPurchaseFromShortCode(original_product_id) : nullptr;
    if (!promo_product_id.empty())
        promo_purchasable = pm ? pm->GetPurchaseFromShortCode(promo_product_id) : nullptr;
    // A coin definition with a prices node uses the PriceInfo layout. Everything else writes to
    // the plain price labels.
    if (coinDef && coinDef->priceDisplay.PricesNode)
        PopulateSmallPack(coinDef->priceDisplay);
    else
        PopulateLargePack();
}

void CashProduct::PopulateSmallPack(PriceInfo& display) {
    if (IsPendingPayment()) {
        display.SetupPending();
        return;
    }
    const bool regularReady = original_purchasable && original_purchasable->IsReady();
    const bool promoReady = promo_purchasable && promo_purchasable->IsReady();
    // The regular product is needed even in a promotion, since its price is shown as the full
    // price. Until the needed products are ready the whole node is hidden, and SetupPurchaseInfo
    // shows it again later.
    if (!regularReady || (isPromo && !promoReady)) {
        if (display.PricesNode) display.PricesNode->setActive(false);
        return;
    }
    // The currency code comes from the regular product in both cases.
    if (isPromo)
        display.SetupPurchaseInfo(original_purchasable->GetPrice(), promo_purchasable->GetPrice(),
                                  original_purchasable->CurrencyCode);
    else
        display.SetupPurchaseInfo(original_purchasable->GetPrice(), original_purchasable->CurrencyCode);
}

// Labels are written when a product is ready and otherwise keep their text. In a promotion with a
// regular price of "9.99" and a promo price of "4.99", the original label gets "9.99" and the main
// label "4.99". Outside one, the main label gets "9.99".
void CashProduct::PopulateLargePack() {
    if (IsPendingPayment()) {
        SetText(StringExtensions::Localize("STORE_PENDING"));
        return;
    }
    if (original_purchasable && original_purchasable->IsReady()) {
        product_price = original_purchasable->GetPrice();
        if (isPromo)
            SetOriginalPriceText(product_price);
        else
            SetPriceText(product_price);
    }
    if (isPromo && promo_purchasable && promo_purchasable->IsReady())
        SetPriceText(promo_purchasable->GetPrice());
}

// ---- PacketCashProduct

void PacketCashProduct::ProductPurchaseID(const std::string& code) {
    product_purchase_id = code;
    PurchaseManager* pm = Manager();
    purchasable = pm ? pm->GetPurchaseFromShortCode(code) : nullptr;
}

void PacketCashProduct::PromoPurchaseID(const std::string& code) {
    promo_purchase_id = code;
    PurchaseManager* pm = Manager();
    promo_purchasable = pm ? pm->GetPurchaseFromShortCode(code) : nullptr;
}

// Refreshes both pointers from the stored codes. Without a manager both become null, which the
// callers test before use.
void PacketCashProduct::Resolve() {
    PurchaseManager* pm = Manager();
    purchasable = pm ? pm->GetPurchaseFromShortCode(product_purchase_id) : nullptr;
    promo_purchasable = pm ? pm->GetPurchaseFromShortCode(promo_purchase_id) : nullptr;
}

// Takes its prices from the store codes set earlier, not from ids or cost. The ids serve to
// recognise purchases and pending payments.
void PacketCashProduct::Init(const std::vector<std::string>& ids, int cost) {
    (void)cost;
    product_id = ids;
    Resolve();
    UpdatePrice();
}

bool PacketCashProduct::OnPurchaseButtonPressed() {
    if (!mayStartPayment(*this)) return false;
    // Looked up again at the press, since the pointers may date from before the manager had the
    // product.
    Resolve();
    PurchaseManager* pm = Manager();
    Purchasable* product = isPromo ? promo_purchasable : purchasable;
    if (isPromo) engine::Log::info("Trying to purchase promo product");
    if (!pm || !product) {
        engine::Log::warning("[PacketCashProduct] no product " +
                             (isPromo ? promo_purchase_id : product_purchase_id) + " to buy");
        return false;
    }
    pm->Purchase(*product);
    return true;
}

void PacketCashProduct::OnPriceUpdated(Purchasable& p) {
    if (&p == purchasable) UpdatePrice();
}

// Either store code counts, and then the base test adds the pack and product ids.
bool PacketCashProduct::IsPendingPayment() const {
    const PurchaseManager* pm = Manager();
    if (pm && (pm->isPendingPayment(product_purchase_id) || pm->isPendingPayment(promo_purchase_id)))
        return true;
    return PurchasableProduct::IsPendingPayment();
}

// Uses the pointers as they are and looks nothing up, so a changed code needs its setter or
// Resolve first.
void PacketCashProduct::UpdatePrice() {
    if (IsPendingPayment()) {
        const std::string pending = StringExtensions::Localize("STORE_PENDING");
        // Both labels show the pending text, so no price stands beside a payment still under way.
        SetPriceText(pending);
        SetOriginalPriceText(pending);
        return;
    }
    if (!isPromo && purchasable) {
        // product_price takes the product's text even before it is ready. The label waits, so it
        // keeps its earlier text until the store's details arrive.
        product_price = purchasable->GetPrice();
        if (!purchasable->IsReady()) return;
        SetPriceText(product_price);
    }
    if (isPromo && promo_purchasable) {
        product_price = promo_purchasable->GetPrice();
        if (!promo_purchasable->IsReady()) {
            engine::Log::info("promo purchasable not ready");
            return;
        }
        engine::Log::info(promo_purchase_id + " promo price updated");
        SetPriceText(product_price);
        // The regular price goes to the original label, beside the promo price just written to the
        // main one.
        if (purchasable) SetOriginalPriceText(purchasable->GetPrice());
    }
}
