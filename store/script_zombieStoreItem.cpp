/*
 * Loads, stores and draws the state of one zombie pack and handles presses on its tile. Starting
 * reads the state from the profile and refreshes the buttons. A press equips an owned pack, opens
 * the connect popup for the reward pack, or asks the store menu to sell the pack for coins.
 * PurchaseCallback pays where payment is still due and then takes the same ChangePack path as an
 * owned pack. ChangePack hands the item to the store menu's SetActivePack instead of setting the
 * state itself.
 */
#include "store/script_zombieStoreItem.h"

#include "core/Hollowfield.h"
#include "core/content/script_cacheManager.h"
#include "core/localisation/StringExtensions.h"
#include "core/util/AndroidTVHelpers.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/StoreTab.h"
#include "store/script_storeMenu.h"

namespace {
using Id = PlayerProfile::CloudId;

std::string upper(std::string s) {
    // The cast is needed because toupper is undefined for a negative char, which a byte above 127
    // can be.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Shows or hides a child of the button together with its renderer.
void showChild(engine::UIButton* b, std::string_view name, bool on) {
    if (!b) return;
    engine::Transform* t = b->transform().find(name);
    if (!t) return;
    t->gameObject().setActive(on);
    if (auto* r = t->gameObject().getComponent<engine::Renderer>()) r->setEnabled(on);
}
}  // namespace

void script_zombieStoreItem::awake() {
    StorePackItem::awake();
    PressOnTaps({equipButton.get(), statusButton.get()});
}

void script_zombieStoreItem::start() {
    // Init may already have called start before the engine does, so the flag makes the second call
    // do nothing.
    if (started_) return;
    started_ = true;
    listItem = gameObject().getComponentInParent<engine::SpriteListItem>();
    perkManager = script_perkManager::instance();
    UpdateStateFromPlayerProfile();
    UpdateUIBasedOnState();
}

void script_zombieStoreItem::Init(script_storeMenu* storeMenu) {
    script_menuListItem::Init(storeMenu);
    store = storeMenu;
    // The tile must have its state and looks by the time Init returns, even if the engine has not
    // started the item yet.
    if (!started_) start();
}

engine::UIButton* script_zombieStoreItem::GetActiveButton() {
    return state == ZP_STATE::EQUIPPED ? statusButton.get() : equipButton.get();
}

bool script_zombieStoreItem::IsZentroReward() const {
    // On Android TV the reward pack counts as an ordinary one: it shows a price and is bought for
    // coins.
    return isZentroReward && !AndroidTVHelpers::IsAndroidTV();
}

std::optional<PlayerProfile::CloudId> script_zombieStoreItem::Key() const {
    // The default flag outranks the name. FOOTBALL matches in any letter case, so "Football" finds
    // its key, while WW2 has to match exactly.
    if (isDefaultZombiesPack) return Id::ZOMBIE_PACK_DEFAULT;
    if (upper(packName) == "FOOTBALL") return Id::ZOMBIE_PACK_FOOTBALL;
    if (packName == "WW2") return Id::ZOMBIE_PACK_NAZI;
    return std::nullopt;
}

void script_zombieStoreItem::UpdateStateFromPlayerProfile() {
    const std::optional<Id> key = Key();
    if (!key) {
        engine::Log::error("ERROR: Cant find zombiePack item name. Has the name changed? name:" + packName);
        state = ZP_STATE::NOT_OWNED;
        return;
    }
    if (PlayerProfile::HasKey(*key)) {
        state = ZP_STATE(StoredState(PlayerProfile::GetInt(*key), isDefaultZombiesPack));
        return;
    }
    // With nothing saved yet the default pack counts as equipped, and the game is told at once so
    // that it has a pack to use.
    if (isDefaultZombiesPack) {
        state = ZP_STATE::EQUIPPED;
        if (Hollowfield* root = Hollowfield::Instance()) root->SetZombiePack(packName);
    } else {
        state = ZP_STATE::NOT_OWNED;
    }
}

void script_zombieStoreItem::StoreState() {
    // A pack without a key skips the unlock manager, but if it is equipped its name is still
    // stored as the current pack below.
    if (const std::optional<Id> key = Key())
        if (script_unlockManager* unlocks = script_unlockManager::instance())
            unlocks->SetZombiePackState(*key, int(state));
    if (state == ZP_STATE::EQUIPPED) {
        PlayerProfile::SetLocalString(PlayerProfile::LocalId::ZOMBIE_PACK_CURRENT, packName);
        if (Hollowfield* root = Hollowfield::Instance()) root->SetZombiePack(packName);
    }
}

void script_zombieStoreItem::UpdateUIBasedOnState() {
    engine::UIButton* equip = equipButton.get();
    if (state == ZP_STATE::EQUIPPED) {
        if (equip) equip->gameObject().setActive(false);
        if (statusButton) statusButton->gameObject().setActive(true);
        showChild(statusButton.get(), "txt_dog_active", true);
        for (const char* name : {"txt_equipPack", "txt_purchasePack", "value_purchasePackPrice",
                                 "img_perk_token", "FacebookButton", "txt_connect"})
            showChild(equip, name, false);
        // The collider goes off along with the button, and the other branch turns it back on when
        // the pack is no longer equipped.
        if (equip)
            if (auto* box = equip->gameObject().getComponent<engine::BoxCollider>()) box->setEnabled(false);
    } else {
        if (equip) equip->gameObject().setActive(true);
        if (statusButton) statusButton->gameObject().setActive(false);
        const bool notOwned = state == ZP_STATE::NOT_OWNED;
        // Both calls set the whole group of labels, price and connect parts, so nothing of the
        // other look is left over when the state changes.
        if (IsZentroReward())
            ShowConnectText(notOwned);
        else
            ShowPurchaseText(notOwned);
        if (equip)
            if (auto* box = equip->gameObject().getComponent<engine::BoxCollider>()) box->setEnabled(true);
    }
    if (background) background->SetToggleState(int(state));
}

void script_zombieStoreItem::ShowPurchaseText(bool show) {
    engine::UIButton* equip = equipButton.get();
    showChild(equip, "txt_purchasePack", show);
    showChild(equip, "img_perk_token", show);
    showChild(equip, "txt_equipPack", !show);
    if (equip)
        if (engine::Transform* t = equip->transform().find("value_purchasePackPrice"))
            if (auto* price = t->gameObject().getComponent<engine::SpriteText>())
                price->setText(StringExtensions::FormatCurrency(tokenCost));
    showChild(equip, "value_purchasePackPrice", show);
    showChild(equip, "FacebookButton", false);
    showChild(equip, "txt_connect", false);
}

void script_zombieStoreItem::ShowConnectText(bool show) {
    engine::UIButton* equip = equipButton.get();
    showChild(equip, "txt_purchasePack", false);
    showChild(equip, "img_perk_token", false);
    showChild(equip, "value_purchasePackPrice", false);
    showChild(equip, "txt_equipPack", !show);
    showChild(equip, "FacebookButton", show);
    showChild(equip, "txt_connect", show);
}

void script_zombieStoreItem::OnSelectPressed() {
    if (state == ZP_STATE::OWNED) {
        if (Hollowfield* root = Hollowfield::Instance(); root && root->cacheManager)
            root->cacheManager->storeMenu = store;
        ChangePack();
        return;
    }
    // The default pack is not for sale: unless it is owned, a press on it ends here.
    if (state == ZP_STATE::EQUIPPED || isDefaultZombiesPack) return;
    if (IsZentroReward()) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->ForceLaunchFacebookConnectPopup();
        return;
    }
    // The store is asked to sell only after PerksToPay has accepted the cost; no coins are taken
    // here, as the payment is made in PurchaseCallback.
    if (!PerksToPay(tokenCost)) return;
    if (script_storeMenu* s = store ? store.get() : FindStoreMenu()) s->PurchaseZombiePack(packName);
}

void script_zombieStoreItem::PurchaseCallback(bool succeeded) {
    if (!succeeded) return;
    const std::optional<Id> key = Key();
    if (!key) return;
    // A missing key or a stored 0 means the pack is still to be paid for. Any other stored value
    // skips the payment, so a repeated callback for a pack already recorded does not charge again.
    // A refused payment leaves the current pack in place.
    if (!PlayerProfile::HasKey(*key) || PlayerProfile::GetInt(*key) == 0) {
        script_perkManager* perks = perkManager ? perkManager.get() : script_perkManager::instance();
        if (!perks || !perks->PayForZombiePack(tokenCost, packName)) return;
    }
    ChangePack();
    // Saving comes last so that the payment and the change of pack go into the same save.
    PlayerProfile::Save();
}

void script_zombieStoreItem::ChangePack() {
    // An item that was never given a store by Init looks for one among its parents.
    if (script_storeMenu* s = store ? store.get() : FindStoreMenu()) s->SetActivePack(this);
    UpdateStore();
}

void script_zombieStoreItem::UpdateStore() {
    engine::Log::info("Refreshing store");
    script_storeMenu* s = FindStoreMenu();
    // A store that is hidden or disabled is not scrolled.
    if (!s || !s->gameObject().activeInHierarchy() || !s->enabled()) return;
    if (StoreTab* zombies = s->Tab(script_storeMenu::CATEGORY::ZOMBIES))
        zombies->ResetCarouselToIndex(listItem.get());
}
