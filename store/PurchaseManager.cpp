// The platform-neutral half of purchasing: the catalogue, the id matching and the grant routine.
#include "store/PurchaseManager.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "progression/perks/script_perkManager.h"
#include "progression/perks/script_perksMenu.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/CoinStoreData.h"
#include "store/PurchasableProduct.h"
#include "store/script_perkStoreItem.h"
#include "store/StoreSettings.h"
#include "store/WeaponPackData.h"
#include "ui/UIHelpers.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {

using Id = PlayerProfile::CloudId;

// Folds ASCII letters only, so the result doesn't depend on the device's locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Commas go in from the right, so positions further left stay valid: 1234567 becomes 1234,567 and
// then 1,234,567. Widening before the negation keeps the smallest int from overflowing.
std::string thousands(int n) {
    std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(std::size_t(i), ",");
    return n < 0 ? "-" + digits : digits;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// What the grant routine can change, read before and after it.
struct Holdings {
    int coins = 0;
    std::vector<bool> weapons;
    std::vector<bool> dogs;
    bool doubler = false, adsOff = false, dogPack = false;

    // Without an unlock manager the weapon and dog lists stay empty, which is why describeChange
    // checks the bounds of both snapshots.
    static Holdings Read() {
        Holdings h;
        h.coins = Money::GetAmount();
        if (const script_unlockManager* unlocks = hf::core::manager<script_unlockManager>()) {
            for (int i = 0; i < WeaponData::Instance().WeaponCount(); ++i)
                h.weapons.push_back(unlocks->IsWeaponUnlocked(i));
            for (const auto& row : CompanionData::Instance().Info())
                h.dogs.push_back(unlocks->IsDogUnlocked(row->cloudID));
        }
        h.doubler = PlayerProfile::GetInt(Id::TOKEN_DOUBLER) == 1;
        h.adsOff = PlayerProfile::GetInt(Id::IAP_DISABLE_ADS) == 1;
        h.dogPack = PlayerProfile::GetInt(Id::DOG_PACK_ALL) != 0;
        return h;
    }
};

// Reports differences, not what the product contains: a bundle weapon that was already unlocked is
// left out, and coins is the net change in the wallet. Weapon and dog positions are table indexes,
// so both snapshots must be read against the same tables.
void describeChange(const Holdings& before, const Holdings& after, PurchaseGrant& g) {
    g.coins = after.coins - before.coins;
    for (std::size_t i = 0; i < after.weapons.size() && i < before.weapons.size(); ++i)
        if (after.weapons[i] && !before.weapons[i])
            if (const WeaponRow* row = WeaponData::Instance().Get(int(i))) g.weapons.push_back(row->ID);
    const auto& dogs = CompanionData::Instance().Info();
    for (std::size_t i = 0; i < after.dogs.size() && i < before.dogs.size() && i < dogs.size(); ++i)
        if (after.dogs[i] && !before.dogs[i]) g.dogs.push_back(dogs[i]->ID);
    if (after.doubler && !before.doubler) g.flags.push_back("doubler");
    if (after.dogPack && !before.dogPack) g.flags.push_back("dog pack");
    if (after.adsOff && !before.adsOff) g.flags.push_back("ads off");
}

}  // namespace

// A gain of 50000 coins with advertising newly off reads "50,000 coins, ads off".
std::string PurchaseGrant::Describe() const {
    std::vector<std::string> parts;
    if (coins) parts.push_back(thousands(coins) + " coins");
    if (!weapons.empty()) parts.push_back("weapons " + join(weapons));
    if (!dogs.empty()) parts.push_back("dogs " + join(dogs));
    for (const std::string& f : flags) parts.push_back(f);
    return parts.empty() ? "nothing" : join(parts);
}

// ---- set-up

bool PurchaseManager::RightPlatform() const {
    // Only Android and IPhonePlayer insist on their own manager class; on other platforms each
    // manager passes.
    const engine::RuntimePlatform p = engine::AppInfo::current().platform();
    const bool wrong =
        (p == engine::RuntimePlatform::Android && !dynamic_cast<const GooglePlayPurchaseManager*>(this)) ||
        (p == engine::RuntimePlatform::IPhonePlayer && !dynamic_cast<const iOSPurchaseManager*>(this));
    return !wrong;
}

// Must run before the catalogue is built, because BuildCatalogue reads the prefix, platform key
// and definitions once. Clearing the definitions first keeps a second call from doubling them.
void PurchaseManager::ApplySettings() {
    const hf::store::StoreSettings& s = hf::store::StoreSettings::Current();
    productPrefix = s.productPrefix;
    weaponPurchaseDataXMLID = s.platformKey;
    productDefinitions.clear();
    for (const auto& d : s.productDefinitions) productDefinitions.push_back({d.productID, d.consumable});
}

void PurchaseManager::awake() {
    ApplySettings();
    if (!RightPlatform())
        engine::Log::info("[PurchaseManager(" + std::string(typeName()) + ")] Wrong platform, skip.");
}

// Builds the catalogue now unless an earlier look-up has already done so.
void PurchaseManager::start() {
    Purchases();
}

const std::deque<Purchasable>& PurchaseManager::Purchases() {
    if (!catalogueBuilt_) BuildCatalogue();
    return purchases;
}

void PurchaseManager::BuildCatalogue() {
    // Set before the platform check, so a manager on the wrong platform keeps an empty catalogue
    // and doesn't try again. Changes to the prefix or platform key after this point don't reach
    // the catalogue.
    catalogueBuilt_ = true;
    if (!RightPlatform()) return;
    for (const ProductDefinition& d : productDefinitions)
        purchases.emplace_back().Init(productPrefix, d.productID, d.consumable);
    if (weaponPurchaseDataXMLID.empty()) return;
    const std::string& key = weaponPurchaseDataXMLID;
    // A row adds up to two products, its regular and its promotional code for this platform; a
    // missing or empty code adds none. Nothing removes duplicates, and look-ups return the first
    // match, so scene definitions win over table products.
    auto add = [&](const StoreData& store, bool consumable) {
        for (const auto* map : {&store.PurchaseID, &store.PromoID}) {
            const auto it = map->find(key);
            if (it != map->end() && !it->second.empty())
                purchases.emplace_back().Init(productPrefix, it->second, consumable);
        }
    };
    for (const auto& row : WeaponData::Instance().Info()) add(row->StoreData, false);
    for (const auto& row : WeaponPackData::Instance().Info()) add(row->storeData, false);
    // Only the coin rows are consumable; weapons, bundles and dogs are registered as lasting
    // purchases.
    for (const auto& row : CoinStoreData::Instance().Info()) add(row->storeData, true);
    for (const auto& row : CompanionData::Instance().Info()) add(row->StoreData, false);
}

// Doesn't set initialised itself, so calls keep reaching Init until something else sets the flag.
// While offline it does nothing, and a later call can try again.
void PurchaseManager::CheckInit() {
    if (!initialised &&
        engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable)
        Init();
}

// ---- look-ups

std::string PurchaseManager::GetShortCode(std::string_view id) const {
    // With the prefix "com.hollowfield.", 16 characters long, "com.hollowfield.abc" gives "abc".
    // An id without the prefix comes back whole, so callers may pass a short code too. The prefix
    // test is case-sensitive.
    if (!productPrefix.empty() && contains(id, productPrefix))
        return std::string(id.substr(productPrefix.size()));
    return std::string(id);
}

Purchasable* PurchaseManager::GetPurchase(std::string_view id) {
    Purchases();
    // The look-ups return pointers into the deque. Appending to a deque leaves its existing
    // elements in place, which a vector would not guarantee.
    for (Purchasable& p : purchases)
        if (p.id == id) return &p;
    engine::Log::info("Failed to find matching purchase for " + std::string(id));
    return nullptr;
}

Purchasable* PurchaseManager::GetPurchaseFromShortCode(std::string_view code) {
    Purchases();
    for (Purchasable& p : purchases)
        if (p.shortid == code) return &p;
    return nullptr;
}

Purchasable* PurchaseManager::GetPurchaseCaseInsensitive(std::string_view id) {
    Purchases();
    const std::string want = lower(id);
    for (Purchasable& p : purchases)
        if (lower(p.id) == want) return &p;
    return nullptr;
}

Purchasable* PurchaseManager::FindProduct(std::string_view storeId) {
    if (storeId.empty()) return nullptr;
    // This call also builds the catalogue if needed, so the loop below can read purchases
    // directly. A full id match anywhere in the catalogue beats a short code match.
    if (Purchasable* p = GetPurchaseCaseInsensitive(storeId)) return p;
    const std::string code = lower(GetShortCode(storeId));
    for (Purchasable& p : purchases)
        if (lower(p.shortid) == code) return &p;
    return nullptr;
}

// Goes from coin pack id to store row, to the row's regular code for this platform, to the
// catalogue entry. ProcessPurchase uses it to credit the coin packs inside a bundle. Null if any
// step finds nothing.
Purchasable* PurchaseManager::GetPurchaseFromDataID(std::string_view coinPackId) {
    const CoinStoreRow* row = CoinStoreData::Instance().GetByCoinID(coinPackId);
    if (!row) return nullptr;
    const auto it = row->storeData.PurchaseID.find(weaponPurchaseDataXMLID);
    if (it == row->storeData.PurchaseID.end() || it->second.empty()) return nullptr;
    return GetPurchaseFromShortCode(it->second);
}

const WeaponPackRow* PurchaseManager::GetPackData(std::string_view id) const {
    if (const WeaponPackRow* row = WeaponPackData::Instance().GetByPurchaseID(id, weaponPurchaseDataXMLID))
        return row;
    if (const WeaponPackRow* row = WeaponPackData::Instance().GetByPackID(id)) return row;
    // A bundle button's pack id is the last section of the bundle's product code.
    if (id.empty() || id.find('.') != std::string_view::npos) return nullptr;
    // A bundle whose code is "bundle.big.alpha" answers to "alpha". The last section can't hold a
    // dot, so ids with one were turned away above. If two bundles share a last section, the
    // earlier row wins.
    for (const auto& row : WeaponPackData::Instance().Info()) {
        const auto it = row->storeData.PurchaseID.find(weaponPurchaseDataXMLID);
        if (it == row->storeData.PurchaseID.end()) continue;
        const std::string_view code = it->second;
        const std::size_t dot = code.rfind('.');
        if (dot != std::string_view::npos && code.substr(dot + 1) == id) return row.get();
    }
    return nullptr;
}

const WeaponRow* PurchaseManager::GetWeaponData(std::string_view id) const {
    const WeaponData& t = WeaponData::Instance();
    if (!id.empty()) {
        // Both product maps: the shipped promotional codes end in ".promo" rather than holding "promo.".
        if (const WeaponRow* row = t.GetByProductID(weaponPurchaseDataXMLID, id, false)) return row;
        if (const WeaponRow* row = t.GetByProductID(weaponPurchaseDataXMLID, id, true)) return row;
        // Falls back to the weapon's own id, so a weapon id and a product code can lead to the
        // same row.
        for (const auto& row : t.Info())
            if (row->ID == id) return row.get();
    }
    return nullptr;
}

const CompanionRow* PurchaseManager::GetDogData(std::string_view id) const {
    const CompanionData& t = CompanionData::Instance();
    if (id.empty()) return nullptr;
    if (const CompanionRow* row = t.GetByProductID(weaponPurchaseDataXMLID, id)) return row;
    return t.GetByID(id);
}

// Tries the regular code, then the promotional one, then the coin id, so a product code takes
// precedence over a coin id.
const CoinStoreRow* PurchaseManager::GetCoinData(std::string_view id) const {
    const CoinStoreData& t = CoinStoreData::Instance();
    if (id.empty()) return nullptr;
    if (const CoinStoreRow* row = t.GetByProductID(weaponPurchaseDataXMLID, id, false)) return row;
    if (const CoinStoreRow* row = t.GetByProductID(weaponPurchaseDataXMLID, id, true)) return row;
    return t.GetByCoinID(id);
}

bool PurchaseManager::AreIDsForSameProduct(std::string_view a, std::string_view b) const {
    // An empty id matches nothing, not even another empty id.
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    const std::string sa = GetShortCode(a), sb = GetShortCode(b);
    if (sa == sb) return true;
    {
        // Different codes still name one product when they lead to the same table row: a weapon's
        // regular and promotional codes both give its row, so they match. The blocks below repeat
        // this for dogs, coin packs and bundles.
        const WeaponRow *x = GetWeaponData(sa), *y = GetWeaponData(sb);
        if (x && y && x->ID == y->ID) return true;
    }
    {
        const CompanionRow *x = GetDogData(sa), *y = GetDogData(sb);
        if (x && y && x->ID == y->ID) return true;
    }
    {
        const CoinStoreRow *x = GetCoinData(sa), *y = GetCoinData(sb);
        if (x && y && x->ID == y->ID) return true;
    }
    const WeaponPackRow *x = GetPackData(sa), *y = GetPackData(sb);
    return x && y && x->ID == y->ID;
}

// ---- the grant routine

PurchaseGrant PurchaseManager::ProcessPurchase(const std::string& id, bool, const std::string&,
                                               GrantScope scope) {
    engine::Log::info("Processing Purchase - " + id);
    const std::string shortCode = GetShortCode(id);
    // The lowercase copy serves the bundle and dog look-ups and the keyword tests;
    // UnlockPremiumWeapon and PerksBought get the code in its original case.
    const std::string shortCodeLC = lower(shortCode);
    engine::Log::info("[PurchaseManager] Trying to purchase ID: " + id + " shortCode: " + shortCode +
                      " shortCodeLC: " + shortCodeLC);
    const bool coinsToo = scope == GrantScope::Everything;
    // Must be read before any branch grants something, or the report would miss that change.
    const Holdings before = Holdings::Read();
    PurchaseGrant grant;
    const WeaponPackRow* pack =
        WeaponPackData::Instance().GetByPurchaseID(shortCodeLC, weaponPurchaseDataXMLID);
    const CompanionRow* dog =
        shortCodeLC.empty() ? nullptr
                            : CompanionData::Instance().GetByProductID(weaponPurchaseDataXMLID, shortCodeLC);
    script_unlockManager* unlocks = hf::core::manager<script_unlockManager>();
    script_perkManager* perks = hf::core::manager<script_perkManager>();
    std::vector<std::string> granted{shortCode};
    // Coins inside a bundle are skipped for DurableOnly, so restoring an owned bundle brings back
    // its weapons and dogs without paying its coins again. Coin packs with no catalogue entry are
    // passed over.
    auto creditPacks = [&](const std::vector<std::string>& coinPacks) {
        if (!coinsToo) return;
        for (const std::string& coinId : coinPacks)
            if (Purchasable* coinProduct = GetPurchaseFromDataID(coinId)) coinProduct->Purchased();
    };
    // Only the last two branches can clear this: PerksBought turning the code down, or a
    // DurableOnly grant whose code no earlier branch claimed.
    bool matched = true;
    // The order decides what a code means. Bundles come first, so a bundle whose code happens to
    // contain "doubler" is still granted as a bundle. The keyword tests look for text anywhere in
    // the code and therefore follow the exact bundle look-up.
    if (pack) {
        for (const std::string& weaponId : pack->unlockIDs) {
            const WeaponRow* row = WeaponData::Instance().GetByWeaponID(weaponId);
            if (row && unlocks && !weaponId.empty()) unlocks->UnlockPremiumWeapon(row->Index);
        }
        granted.insert(granted.end(), pack->unlockIDs.begin(), pack->unlockIDs.end());
        creditPacks(pack->coinPackIDS);
        for (const std::string& dogId : pack->dogIDS)
            if (unlocks) unlocks->UnlockDog(dogId);
        granted.insert(granted.end(), pack->dogIDS.begin(), pack->dogIDS.end());
    } else if (unlocks && unlocks->UnlockPremiumWeapon(shortCode)) {
        // The unlock has already happened in the condition above; a false result there sends the
        // code on to the tests below.
        engine::Log::info("[PurchaseManager] PremiumWeapon purchased ID: " + shortCode);
    } else if (contains(shortCodeLC, "doubler") || contains(shortCodeLC, "specialitem")) {
        if (perks) perks->DoublerPurchased();
    } else if (contains(shortCodeLC, "disableads") || contains(shortCodeLC, "specialmode")) {
        AdManager::DisableAdsPurchased();
    } else if (contains(shortCodeLC, "dogpack")) {
        if (unlocks) unlocks->UnlockDogPack();
    } else if (dog) {
        if (unlocks) unlocks->UnlockDog(dog);
        granted.push_back(dog->ID);
    } else if (contains(shortCodeLC, "premiumweaponbdl")) {
        if (unlocks) {
            unlocks->UnlockGrenadeLauncher();
            unlocks->UnlockCrossbow();
        }
    } else if (contains(shortCodeLC, "crossbowpack")) {
        // This code is tied to a fixed pack id, so its contents come from that table row and not
        // from a purchase code match.
        if (const WeaponPackRow* promo =
                WeaponPackData::Instance().GetByPackID(WeaponPackData::kPromoPackID)) {
            for (const std::string& weaponId : promo->unlockIDs)
                if (unlocks) unlocks->UnlockPremiumWeapon(weaponId);
            creditPacks(promo->coinPackIDS);
        }
    } else if (coinsToo) {
        // Reached when no lasting item claimed the code. Under DurableOnly the same code falls to
        // the last branch instead, so restoring a coin purchase pays nothing and comes back
        // unmatched.
        engine::Log::info("Item " + shortCode + " isn't a non-consumable item, it must be coins");
        matched = perks && perks->PerksBought(shortCode);
    } else {
        matched = false;
    }
    // Every real-money purchase turns advertising off.
    if (!PlayerProfile::GetInt(Id::IAP_DISABLE_ADS)) AdManager::DisableAdsPurchased();
    // Listeners hear this for unmatched products too, and before the grant record is filled in.
    OnPurchaseComplete.invoke();
    // The second snapshot comes after the advertising switch and the listeners above, so "ads off"
    // and anything they changed are included in the report.
    describeChange(before, Holdings::Read(), grant);
    grant.matched = matched;
    grant.ids = std::move(granted);
    // Buttons and other followers react only to a matched grant. The ids were moved into the grant
    // just above, so the broadcast must read them from there.
    if (matched) PurchasableProduct::PurchaseSuccessfulDelegate.invoke(grant.ids);
    return grant;
}

void PurchaseManager::RegisterStoreItem(script_perkStoreItem& item) {
    // Removing the item first means registering twice leaves one entry, now at the end of the
    // list.
    DeregisterStoreItem(item);
    storeItems.emplace_back(&item);
    engine::Log::info("StoreItems: " + std::to_string(storeItems.size()));
}

void PurchaseManager::DeregisterStoreItem(script_perkStoreItem& item) {
    const std::size_t before = storeItems.size();
    // Also sweeps out references whose item no longer exists, so the count can drop by more than
    // one.
    std::erase_if(storeItems, [&](const engine::Ref<script_perkStoreItem>& r) { return !r || r.get() == &item; });
    if (storeItems.size() != before) engine::Log::info("StoreItems: " + std::to_string(storeItems.size()));
}

script_perkStoreItem* PurchaseManager::GetItem(std::string_view id) const {
    // Store items are compared by short code, so a full store id works as well. The first
    // registered match is returned.
    const std::string code = GetShortCode(id);
    for (const engine::Ref<script_perkStoreItem>& item : storeItems) {
        if (!item) continue;
        engine::Log::info("Checking item " + code + " against " + item->purchaseID);
        if (item->purchaseID == code) return item.get();
    }
    engine::Log::info("Failed to find matching item for " + code);
    return nullptr;
}

void PurchaseManager::SendPurchaseSuccessAnalytics(const Purchasable& purchase, const std::string& receipt) {
    engine::Log::info("SendPurchaseSuccessAnalytics Called");
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Real_Purchase_Success);
    e.Add("IAP_Name", purchase.id);
    e.Add("Verified Status", std::string("Unknown"));
    // Rounds to whole hundredths: 4.987 becomes 498.7, then 499, then 4.99.
    e.Add("Price", std::nearbyint(float(purchase.PurchasePrice) * 100.0f) / 100.0f);
    e.Add("CurrencyCode", purchase.CurrencyCode);
    e.Add("Receipt", receipt);
    e.Send();
}

void PurchaseManager::UpdateStore() {
    engine::Log::info("Refreshing store");
    // Only scenes 1 and 2 have something to refresh. In scene 1 the store popup is set up again if
    // it is showing; in scene 2 the perk count is updated if the current panel is PerksMenu.
    const int scene = engine::Engine::current().activeSceneIndex();
    if (scene == 1) {
        script_popupManager* popups = script_popupManager::Find();
        script_popup* store = popups ? popups->GetPopupOfType(script_popupManager::POPUPS::STORE) : nullptr;
        if (store && store->gameObject().activeInHierarchy()) {
            engine::Log::info("Found store object, calling init");
            store->Init();
        }
    } else if (scene == 2) {
        engine::GameObject* panel = UIHelpers::GetCurrentPanel();
        engine::Log::info("Purchase made in panel: " + (panel ? panel->name() : std::string("none")));
        if (panel && panel->name() == "PerksMenu")
            if (auto* menu = panel->getComponent<script_perksMenu>()) menu->UpdatePerkCount();
    }
}

void PurchaseManager::UnlockZombiePack(const std::string& packName) {
    // Left unset here because each path either assigns it or returns. "football" matches in any
    // letter case, "WW2" only exactly, and other names do nothing.
    Id key;
    if (lower(packName) == "football")
        key = Id::ZOMBIE_PACK_FOOTBALL;
    else if (packName == "WW2")
        key = Id::ZOMBIE_PACK_NAZI;
    else
        return;
    // Writes only over zero, so repeating the unlock leaves a stored value as it is.
    if (PlayerProfile::GetInt(key) == 0) PlayerProfile::SetInt(key, 1);
}
