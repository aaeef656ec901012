/*
 * Turns a weapon item into a bundle offer, sold for coins or real money. Init copies the bundle
 * row into the item, then either refreshes its price and button or takes the item out of its list
 * when the bundle is no longer on offer. The validity checks and the coin price are worked out
 * from what the player owns at that moment, so Init has to run again after a purchase for the
 * offer to follow. The row must be copied before any of them, since they read the copied lists and
 * flags.
 */
#include "store/script_weaponPackStoreItem.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "engine/Engine.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/CoinProducts.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"
#include "store/script_storeMenu.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {
// Null for an index outside the table; callers test for it.
const WeaponPackRow* packRow(int index) {
    const auto rows = WeaponPackData::Instance().Info();
    if (index < 0 || std::size_t(index) >= rows.size()) return nullptr;
    return rows[std::size_t(index)].get();
}

// Picks the store product ID for the platform key in use, falling back to the default key without
// a purchase manager. A key missing from the map gives an empty ID.
std::string platformId(const std::map<std::string, std::string, std::less<>>& ids) {
    const PurchaseManager* purchases = hf::store::Purchases();
    const std::string key =
        purchases ? purchases->weaponPurchaseDataXMLID : std::string(PurchaseManager::kDefaultPlatformKey);
    const auto it = ids.find(key);
    return it == ids.end() ? std::string() : it->second;
}
}  // namespace

void script_weaponPackStoreItem::Init() {
    script_menuListItem::Init();
    unlockMan = script_unlockManager::instance();
    perkMan = script_perkManager::instance();
    if (const WeaponPackRow* row = packRow(weaponIndex)) {
        weaponsIDs = row->unlockIDs;
        coinPackIDs = row->coinPackIDS;
        dogIDs = row->dogIDS;
        tokenCost = int(row->tokenCost);
        isPremium = row->isPremium;
    }
    if (IsPackValid()) {
        RefreshPrice();
        // SetupButton replaces the button object, so it runs only for a changed type. A button
        // that already fits keeps its wiring and has just had its price renewed.
        if (GetButtonType() != buttonType) SetupButton();
    } else {
        // The container is the list's entry when the item sits inside one, so it is removed in
        // preference to the item itself. Going through the list takes the entry out of the
        // carousel as well; an item in no list is destroyed directly.
        engine::SpriteListItem* entry = container ? container.get() : listItem.get();
        if (entry && entry->List()) {
            entry->List()->RemoveItem(*entry, true);
        } else {
            RemoveFromSceneItems();
            engine::destroy(gameObject());
        }
        // The item is on its way out, so the panel and call-out are left untouched.
        return;
    }
    SetPanelState(false);
    if (callOutNode) {
        const MenuData* data = GetMenuData();
        // The call-out marks a bundle that belongs to a rare set, and gives way when that set is
        // on sale.
        callOutNode->setActive(data && SpecialsData::Instance().GetByID(data->TabCategory) && !IsOnSale());
    }
}

bool script_weaponPackStoreItem::IsPackValid() const {
    return isPremium ? IsPremiumPackValid() : IsCoinPackValid();
}

// Stricter than the coin rule: one owned weapon or dog is enough to withdraw the bundle, because
// the real-money price is not reduced for what is already owned.
bool script_weaponPackStoreItem::IsPremiumPackValid() const {
    if (const Hollowfield* root = Hollowfield::Instance(); root && root->deactivateFreemiumFeatures)
        return false;
    return GetNumWeaponsInPackUnlocked() == 0 && GetNumDogsInPackUnlocked() == 0;
}

bool script_weaponPackStoreItem::IsCoinPackValid() const {
    // On offer while at least one of its weapons is still locked.
    return GetNumWeaponsInPackUnlocked() < int(weaponsIDs.size());
}

int script_weaponPackStoreItem::GetNumWeaponsInPackUnlocked() const {
    const script_unlockManager* u = script_unlockManager::instance();
    // Without a manager nothing counts as owned, so the checks treat the player as having none of
    // the bundle.
    if (!u) return 0;
    return int(std::count_if(weaponsIDs.begin(), weaponsIDs.end(),
                             [u](const std::string& id) { return u->IsWeaponUnlocked(id); }));
}

int script_weaponPackStoreItem::GetNumDogsInPackUnlocked() const {
    const script_unlockManager* u = script_unlockManager::instance();
    if (!u) return 0;
    int n = 0;
    // The bundle lists dogs by table ID while the manager knows them by cloudID, so each goes
    // through its row. An ID without a row is not counted.
    for (const std::string& id : dogIDs)
        if (const CompanionRow* row = CompanionData::Instance().GetByID(id);
            row && u->IsDogUnlocked(row->cloudID))
            ++n;
    return n;
}

script_weaponMenuItem::BUTTON_TYPE script_weaponPackStoreItem::GetButtonType() {
    const bool sale = IsOnSale();
    if (isPremium) return sale ? BUTTON_TYPE::PREMIUM_SPECIAL : BUTTON_TYPE::PREMIUM;
    return sale ? BUTTON_TYPE::FAST_UNLOCK : BUTTON_TYPE::COIN_UNLOCK;
}

void script_weaponPackStoreItem::SetupButton() {
    CreateButton(GetButtonType());
    engine::UIButton* b = button.get();
    if (!b) return;
    b->gameObject().setActive(true);
    b->setControlIsEnabled(true);
    const WeaponPackRow* row = packRow(weaponIndex);
    // The product receives one list, weapons first and then coin packs.
    std::vector<std::string> ids = weaponsIDs;
    ids.insert(ids.end(), coinPackIDs.begin(), coinPackIDs.end());
    if (auto* cash = b->getComponent<CashProduct>(); cash && row) {
        auto& packet = b->gameObject().addComponent<PacketCashProduct>();
        // The settings must be copied before the template's product is destroyed. The button is
        // then pointed at the packet, since its old target may have been the component that goes
        // away.
        PurchasableProduct::Copy(*cash, packet);
        engine::destroy(cash);
        b->scriptWithMethodToInvoke = &packet;
        b->methodToInvoke = "OnPurchaseButtonPressed";
        const std::string product = platformId(row->storeData.PurchaseID);
        packet.ProductPurchaseID(product);
        packet.PromoPurchaseID(platformId(row->storeData.PromoID));
        const std::size_t dot = product.rfind('.');
        // The item's ID becomes the part after the last dot, so a product "a.b.pack1" gives
        // "pack1". Without a dot the whole product ID is used.
        ID = dot == std::string::npos ? product : product.substr(dot + 1);
        packet.pack_id = ID;
        packet.Init(ids, 0);
        return;
    }
    if (auto* product = b->getComponent<PurchasableProduct>()) product->Init(ids, 0);
    RefreshPrice();
}

// Takes the fast unlock cost of each owned weapon off the bundle's price. At a cost of 1000,
// owning a weapon worth 300 leaves 700, and owning weapons worth 1200 gives 0, not -200.
int script_weaponPackStoreItem::CoinPrice() const {
    int price = tokenCost;
    const script_unlockManager* u = script_unlockManager::instance();
    for (const std::string& id : weaponsIDs) {
        const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(id);
        if (row && u && u->IsWeaponUnlocked(row->Index)) price -= row->UnlockData.FastUnlockCost;
    }
    return std::max(price, 0);
}

void script_weaponPackStoreItem::RefreshPrice() {
    engine::UIButton* b = button.get();
    if (!b) return;
    if (auto* product = b->getComponent<PurchasableProduct>()) {
        // A coin price is computed here from ownership, while a real-money product is asked to
        // update its own.
        if (!isPremium)
            product->SetPrice(CoinPrice());
        else
            product->UpdatePrice();
    }
}

void script_weaponPackStoreItem::RemoveFromSceneItems() {
    // Items created by the loaders are not scene items; nothing is kept for them.
}

script_storeMenu* script_weaponPackStoreItem::FindStoreMenu() const {
    return gameObject().getComponentInParent<script_storeMenu>();
}
