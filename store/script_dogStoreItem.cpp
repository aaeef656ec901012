/*
 * Drives one dog entry in the store, from its table row to its buttons, purchase and equipping.
 * The table row supplies price and kind, the player profile supplies the state (not owned, owned
 * or equipped), and the buttons, frame and badges are then drawn from both. That order matters,
 * since the state depends on whether the dog is the default one and the buttons depend on the
 * state. Coin dogs are paid for here, while premium dogs take their product id and price display
 * through the script_perkStoreItem on the same object.
 */
#include "store/script_dogStoreItem.h"

#include "core/Hollowfield.h"
#include "core/content/script_cacheManager.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/DonationsData.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "store/RareSetItemDisplay.h"
#include "store/SpecialsData.h"
#include "store/StoreTab.h"
#include "store/script_perkStoreItem.h"
#include "store/script_storeMenu.h"
#include "ui/UIHelpers.h"
#include "weapons/tables/CompanionData.h"

namespace {
using Id = PlayerProfile::CloudId;

void show(engine::UIButton* b, bool on) {
    if (b) b->gameObject().setActive(on);
}
void showChild(engine::UIButton* b, std::string_view name, bool on) {
    if (!b) return;
    if (engine::Transform* t = b->transform().find(name)) t->gameObject().setActive(on);
}
// Switches direct children only; the button's own object keeps its state.
void showChildren(engine::UIButton* b, bool on) {
    if (!b) return;
    for (engine::Transform* t : b->transform().children()) t->gameObject().setActive(on);
}
void showObject(engine::GameObject* g, bool on) {
    if (g) g->setActive(on);
}
}  // namespace

engine::GameObject* script_dogStoreItem::CreateMenuItem(const CompanionRow& data) {
    engine::GameObject* made = engine::Engine::current().instantiate(kTemplate);
    if (!made) {
        engine::Log::error("No dog item template " + std::string(kTemplate));
        return nullptr;
    }
    if (auto* item = made->getComponentInChildren<script_dogStoreItem>(true)) {
        // The id must be set before SetUpFromData, which finds the table row by it.
        item->dogId = data.ID;
        item->SetUpFromData();
        if (!data.UnlockData.IsUnlockedbyDC()) item->SetDailyChallengeTrialActive(false);
        item->display.Init(data.menuData);
    }
    if (Hollowfield* root = Hollowfield::Instance(); root && root->strings)
        UIHelpers::TranslateTree(made->transform(), *root->strings);
    return made;
}

// Looked up on each call and null for an unknown dogId, so callers test the result.
const CompanionRow* script_dogStoreItem::DogData() const {
    return CompanionData::Instance().GetByID(dogId);
}

void script_dogStoreItem::awake() {
    StorePackItem::awake();
    PressOnTaps({coinButton.get(), premiumPurchaseButton.get(), statusButton.get()});
}

void script_dogStoreItem::start() {
    // Init may have run StartUp already; the flag keeps the setup from running twice.
    if (!_isInitialised) StartUp();
}

void script_dogStoreItem::StartUp() {
    listItem = gameObject().getComponentInParent<engine::SpriteListItem>();
    perkManager = script_perkManager::instance();
    // Must come before the two calls below: it sets isDefaultDogPack, which decides the state when
    // nothing is saved, and isPremiumDog, which picks the button to show.
    SetUpFromData();
    UpdateStateFromPlayerProfile();
    UpdateUIBasedOnState();
    _isInitialised = true;
}

void script_dogStoreItem::SetUpFromData() {
    const CompanionRow* row = DogData();
    if (!row) return;
    isPremiumDog = row->UnlockData.IsPremium;
    isDefaultDogPack = row->cloudID == "DOG_PACK_DEFAULT";
    tokenCost = row->UnlockData.FastUnlockCost;
    extraDescription = row->menuData.ExtraDescription;
    if (isPremiumDog)
        if (auto* cash = getComponent<script_perkStoreItem>()) {
            // The cash item holds the product id without its prefix. When no PurchaseManager
            // exists, GetPurchaseId gives an empty string and the default prefix is used.
            const PurchaseManager* purchases = hf::store::Purchases();
            cash->purchaseID = hf::store::WithoutPrefix(
                GetPurchaseId(),
                purchases ? purchases->productPrefix : std::string(PurchaseManager::kDefaultProductPrefix));
        }
    if (rareSetGroup) rareSetGroup->Init(SpecialsData::Instance().GetByID(row->menuData.TabCategory));
}

void script_dogStoreItem::Init(script_storeMenu* storeMenu) {
    if (!_isInitialised) StartUp();
    script_menuListItem::Init(storeMenu);
    store = storeMenu;
    // Read again on every Init, so a state changed in the profile since StartUp is shown.
    UpdateStateFromPlayerProfile();
    UpdateUIBasedOnState();
    RefreshPrice();
}

engine::UIButton* script_dogStoreItem::GetActiveButton() {
    if (state == DOGPACK_STATE::EQUIPPED) return statusButton.get();
    return isPremiumDog ? premiumPurchaseButton.get() : coinButton.get();
}

// A saved value goes through StoredState. With no saved value, or no table row, the default dog
// counts as equipped and any other as not owned.
void script_dogStoreItem::UpdateStateFromPlayerProfile() {
    const CompanionRow* row = DogData();
    const std::string key = row ? row->cloudID : std::string();
    if (!key.empty() && PlayerProfile::HasKey(key))
        state = DOGPACK_STATE(StoredState(PlayerProfile::GetIntUnsafe(key), isDefaultDogPack));
    else
        state = isDefaultDogPack ? DOGPACK_STATE::EQUIPPED : DOGPACK_STATE::NOT_OWNED;
}

void script_dogStoreItem::StoreState() {
    const CompanionRow* row = DogData();
    if (row) {
        if (script_unlockManager* unlocks = script_unlockManager::instance())
            unlocks->SetDogPackState(row->cloudID, int(state));
        // Only an equipped dog becomes the current one; storing an owned dog leaves that choice
        // alone.
        if (state == DOGPACK_STATE::EQUIPPED) PlayerProfile::SetInt(Id::DOG_PACK_CURRENT, row->profileIndex);
    }
}

void script_dogStoreItem::SetDailyChallengeTrialActive(bool active) {
    showObject(ExclusiveIcon.get(), active);
    showObject(DailyChallengeTrialTimer.get(), active);
    // The trial hides the sales icon when it starts; ending it does not bring the icon back, which
    // is left to UpdateUIBasedOnState.
    if (active) showObject(SalesIcon.get(), false);
}

bool script_dogStoreItem::IsOnSale() const {
    const CompanionRow* row = DogData();
    // "DOG" and "WEAPON" are the ordinary tabs; any other tab name is looked up as a sale set.
    if (!row || row->menuData.TabCategory == "DOG" || row->menuData.TabCategory == "WEAPON") return false;
    return SpecialsData::Instance().IsItemOnSale(row->menuData.TabCategory);
}

bool script_dogStoreItem::IsPartOfDonation() const {
    const DonationData* donation = DonationsData::Instance().ActiveDonation();
    if (!donation) return false;
    // Goes from the active campaign to its table row by SetId, then compares that row's item with
    // this entry's ID.
    const DonationsData::Data* row = DonationsData::Instance().GetByID(donation->SetId);
    return row && row->item == ID;
}

std::string script_dogStoreItem::GetPurchaseId() const {
    const CompanionRow* row = DogData();
    const PurchaseManager* purchases = hf::store::Purchases();
    if (!row || !purchases) return {};
    // A dog on sale uses its promotional id only. If that map has no entry for the platform key,
    // the result is empty and the regular id is not tried.
    const auto& ids = IsOnSale() ? row->StoreData.PromoID : row->StoreData.PurchaseID;
    const auto it = ids.find(purchases->weaponPurchaseDataXMLID);
    return it == ids.end() ? std::string() : it->second;
}

// The first matching case wins: owned but not equippable, owned, equipped, daily challenge dog,
// and last a dog for sale. Each case sets all three buttons, so nothing remains from the state
// shown before.
void script_dogStoreItem::UpdateUIBasedOnState() {
    engine::UIButton* own = isPremiumDog ? premiumPurchaseButton.get() : coinButton.get();
    engine::UIButton* other = isPremiumDog ? coinButton.get() : premiumPurchaseButton.get();
    const bool dailyDog = DogData() && DogData()->UnlockData.IsUnlockedbyDC();
    auto frame = [this](const char* s) {
        if (background) background->SetToggleState(s);
    };
    if (!equippable && GetIsOwned()) {
        for (engine::UIButton* b : {coinButton.get(), premiumPurchaseButton.get(), statusButton.get()})
            show(b, false);
        frame("SELECTED");
    } else if (state == DOGPACK_STATE::OWNED) {
        show(own, true);
        // All children go off first, which hides the price parts, and then the equip label alone
        // comes back.
        showChildren(own, false);
        showChild(own, "TXT_EQUIP", true);
        show(other, false);
        show(statusButton.get(), false);
        frame("UNSELECTED");
        showObject(DailyChallengeTrialTimer.get(), false);
    } else if (state == DOGPACK_STATE::EQUIPPED) {
        show(coinButton.get(), false);
        show(premiumPurchaseButton.get(), false);
        show(statusButton.get(), true);
        showChild(statusButton.get(), "txt_current", true);
        frame("SELECTED");
        showObject(DailyChallengeTrialTimer.get(), false);
    } else if (dailyDog) {
        showObject(DailyChallengeTrialTimer.get(), true);
        for (engine::UIButton* b : {coinButton.get(), premiumPurchaseButton.get(), statusButton.get()})
            show(b, false);
        frame("UNSELECTED");
    } else {
        show(own, true);
        show(other, false);
        if (!isPremiumDog) {
            showChildren(coinButton.get(), true);
            if (coinButton)
                if (engine::Transform* t = coinButton->transform().find("value_unlockPriceSingle"))
                    if (auto* price = t->gameObject().getComponent<engine::SpriteText>())
                        price->setText(StringExtensions::FormatCurrency(tokenCost));
        } else {
            showChildren(coinButton.get(), false);
            showChildren(own, true);
        }
        // The line above turned on every child of the button, the equip label included, so it has
        // to be hidden afterwards.
        showChild(own, "TXT_EQUIP", false);
        show(statusButton.get(), false);
        showChild(statusButton.get(), "txt_current", false);
        frame("UNSELECTED");
    }
    // Both badges advertise a purchase, so they vanish once the dog is owned.
    showObject(SalesIcon.get(), state == DOGPACK_STATE::NOT_OWNED && IsOnSale());
    showObject(DonationDetails.get(), state == DOGPACK_STATE::NOT_OWNED && IsPartOfDonation());
}

// Equips an owned dog, or buys a coin dog and equips it at once. Equipped, default and premium
// dogs do nothing here.
void script_dogStoreItem::OnSelectPressed() {
    if (state == DOGPACK_STATE::OWNED) {
        // The cache manager is given this menu before the pack changes.
        if (Hollowfield* root = Hollowfield::Instance(); root && root->cacheManager)
            root->cacheManager->storeMenu = store;
        ChangePack();
        FocusOnItem();
        return;
    }
    if (state == DOGPACK_STATE::EQUIPPED || isDefaultDogPack || isPremiumDog) return;
    script_perkManager* perks = PerksToPay(tokenCost);
    // The state changes only after the payment went through; a refusal leaves the entry as it was.
    if (!perks || !perks->PayForDogPack(tokenCost, dogId)) return;
    state = DOGPACK_STATE::EQUIPPED;
    ChangePack();
    SaveStateToProfile(true);
    UpdateStore();
    // The new-content flag is set only for a dog whose tab is the id of a specials set, not for
    // one on an ordinary tab.
    const CompanionRow* row = DogData();
    if (row && SpecialsData::Instance().GetByID(row->menuData.TabCategory))
        PlayerProfile::SetInt(Id::NEW_DOG_CONTENT, 1);
}

// Tells the menu, if there is one, which entry is active, then records the dog's profileIndex as
// current and saves. The profile part works without a menu.
void script_dogStoreItem::ChangePack() {
    if (store) store->SetActivePack(this);
    if (const CompanionRow* row = DogData()) PlayerProfile::SetInt(Id::DOG_PACK_CURRENT, row->profileIndex);
    PlayerProfile::Save();
}

void script_dogStoreItem::PurchaseCallback(bool succeeded, bool restoring) {
    engine::Log::info(std::string("DogPack PurchaseCallback returned: ") + (succeeded ? "True" : "False"));
    // A restored purchase neither equips the dog nor refreshes the menu.
    if (restoring) return;
    ChangePack();
    UpdateStore();
    if (succeeded) PlayerProfile::Save();
}

void script_dogStoreItem::OnPurchaseSuccess() {
    RefreshPrice();
    UpdateStore();
}

void script_dogStoreItem::RefreshPrice() {
    // Only premium dogs have a price to refresh here; a coin price is written by
    // UpdateUIBasedOnState.
    if (auto* cash = getComponent<script_perkStoreItem>(); cash && isPremiumDog)
        cash->RefreshPrice(IsPendingPurchase());
}

// Initialises the menu again on the dogs category, with this entry as the last purchase. The
// fields are set before Init so that it can use them. A hidden or disabled menu is left alone.
void script_dogStoreItem::UpdateStore() {
    script_storeMenu* s = FindStoreMenu();
    if (!s || !s->gameObject().activeInHierarchy() || !s->enabled()) return;
    s->purchaseCategory = script_storeMenu::CATEGORY::DOGS;
    s->goToLastPurchase = true;
    s->purchaseItem = listItem;
    s->Init();
}

// Moves the dogs carousel to this entry without running the menu's Init again, which is enough
// when a dog is only equipped.
void script_dogStoreItem::FocusOnItem() {
    script_storeMenu* s = FindStoreMenu();
    if (!s || !s->gameObject().activeInHierarchy() || !s->enabled()) return;
    if (StoreTab* dogs = s->Tab(script_storeMenu::CATEGORY::DOGS)) dogs->ResetCarouselToIndex(listItem.get());
}
