/*
 * Drives a store tab from its first opening through controller focus to equipping packs. Whichever
 * of Init and the engine's start comes first fills the scroll list through the virtual LoadItems
 * and sets its entries up; created_ keeps that to one run. Init also scrolls back to the first
 * entry and refreshes the entries at each opening. Focus lives in currentCarouselItem, a scroll
 * list index, joined in the weapons tab by OnPrimayItem for entries with two buttons. Scrolling
 * goes through routines that wait until the list has entries. The dog and zombie tabs move the
 * equipped state between packs and save the choice in the player profile.
 */
#include "store/StoreTab.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/UIButton.h"
#include "store/PurchasableProduct.h"
#include "store/PurchaseManager.h"
#include "store/StoreTabLoaderHelpers.h"
#include "store/script_allWeaponsStoreItem.h"
#include "store/script_dogStoreItem.h"
#include "store/script_menuListItem.h"
#include "store/script_perkStoreItem.h"
#include "store/script_weaponStoreItem.h"
#include "store/script_zombieStoreItem.h"
#include "ui/UIAudioManager.h"
#include "ui/UIHelpers.h"
#include "weapons/tables/CompanionData.h"

namespace {
using Id = PlayerProfile::CloudId;
using LocalId = PlayerProfile::LocalId;

// Used to compare pack names without regard to letter case. The cast to unsigned char matters:
// std::toupper is undefined for negative values, which a plain char can hold for bytes above 127.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// A menu list item decides the result even when it is inactive or its active button is null; the
// search over plain buttons runs only for entries without such an item. That search sees active
// buttons only and returns null when there is none.
engine::UIButton* StoreTab::ActiveButtonOf(engine::GameObject& item) {
    if (auto* entry = item.getComponentInChildren<script_menuListItem>(true)) return entry->GetActiveButton();
    // The entry's own control is its carousel slot, not a button of it.
    for (engine::UIButton* b : item.getComponentsInChildren<engine::UIButton>(false))
        if (&b->gameObject() != &item) return b;
    return nullptr;
}

// ---- StoreTab

void StoreTab::awake() {
    // Both callbacks hold a checked reference instead of a bare this, so a tap or a snap that
    // arrives after the tab is destroyed does nothing.
    if (tabButton) {
        engine::Ref<StoreTab> self(this);
        tabButton->AddInputDelegate([self](engine::POINTER_INFO& ptr) {
            if (self) self->OnInput(ptr);
        });
    }
    if (scrollList) {
        engine::Ref<StoreTab> self(this);
        scrollList->itemSnapped.add(
            [self](engine::SpriteListItem*) {
                if (self) self->OnValueChange();
            },
            lifeToken());
    }
}

// Init calls this itself when the store opens a tab the engine has not started yet, so it can be
// reached twice. The flag makes the second call return; without it the rare-set tab would
// subscribe to set changes twice and add a second panel.
void StoreTab::start() {
    // The lists fill at the store's first opening (a table tab loads its rows then).
    if (created_) return;
    created_ = true;
    LoadItems();
    RefreshMenuItems();
}

// Null entries are left out. Callers index the result with scroll list positions, and the two
// agree as long as the list holds no null entry.
std::vector<engine::GameObject*> StoreTab::ItemObjects() const {
    std::vector<engine::GameObject*> out;
    if (!scrollList) return out;
    for (int i = 0; i < scrollList->Count(); ++i)
        if (engine::SpriteListItem* item = scrollList->GetItem(i)) out.push_back(&item->gameObject());
    return out;
}

// Opens the tab. The list is filled first because the refresh and the scroll below work on its
// entries.
void StoreTab::Init() {
    if (!created_) start();
    // Set before the scroll to the first entry, so that the snap it causes plays no swipe sound;
    // OnValueChange clears it again.
    delayAudio = true;
    startRoutine(SetDefault(0), "SetDefault");
    if (Hollowfield* root = Hollowfield::Instance()) root->SetStoreMenuTab(int(type));
    // Opening the tab counts as having seen its new content: with 0 stored, the next
    // RefreshNewIcon hides the icon.
    PlayerProfile::SetInt(newIconCloudID, 0);
    PlayerProfile::SaveToDevice();
    RefreshMenuItems();
    currentCarouselItem = 0;
    if (menu) {
        menu->ResetCarousel(false);
        menu->SetToggleState();
    }
    turnOffNewIcon = true;
    if (menu) menu->TurnOffStoreTabNewIcons();
}

// Safe to repeat, and run at each opening, because prices, ownership and pending payments can
// change between two visits. ItemsOf includes inactive items, so hidden ones are set up as well.
// The list is laid out last, once the items have finished their own setup.
void StoreTab::RefreshMenuItems() {
    if (!scrollList) return;
    for (script_menuListItem* item : ItemsOf<script_menuListItem>()) item->Init(menu.get());
    // The unlock-all offers follow the weapons owned at every opening too.
    for (script_allWeaponsStoreItem* offer : ItemsOf<script_allWeaponsStoreItem>()) offer->Init();
    const PurchaseManager* purchases = hf::store::Purchases();
    // Read once before the loop: it tells whether this tab's list is on screen, and so whether the
    // perk items may be priced now.
    const bool shown = scrollList->gameObject().activeInHierarchy();
    for (script_perkStoreItem* item : ItemsOf<script_perkStoreItem>()) {
        // The dog items keep their own real-money item's price.
        if (item->isDog && item->getComponent<script_dogStoreItem>()) continue;
        item->Init();
        // Pricing sets the item up with the purchase manager: only once its tab shows.
        if (shown) item->RefreshPrice(purchases && purchases->isPendingPayment(item->purchaseID));
    }
    for (script_freeCoinsStoreItem* item : ItemsOf<script_freeCoinsStoreItem>()) item->Init(menu.get());
    scrollList->RepositionItems();
}

// A profile without the key counts as having new content unless turnOffNewIcon is set.
// ShowTabNewIcon then stores the result, so the missing-key case applies once: the first refresh
// writes 1, and later ones read that 1 until Init writes 0.
void StoreTab::RefreshNewIcon() {
    bool show;
    if (!PlayerProfile::HasKey(newIconCloudID) && !turnOffNewIcon)
        show = true;
    else
        show = PlayerProfile::HasKey(newIconCloudID) && PlayerProfile::GetInt(newIconCloudID) != 0;
    ShowTabNewIcon(show);
}

// Stores the shown state as well as applying it, and uses up turnOffNewIcon, which therefore
// affects a single refresh.
void StoreTab::ShowTabNewIcon(bool show) {
    if (newIcon) newIcon->setActive(show);
    PlayerProfile::SetInt(newIconCloudID, show ? 1 : 0);
    turnOffNewIcon = false;
}

// Null when the focus index lies outside the list, for example while the list is still empty.
engine::UIButton* StoreTab::GetCurrentButton() {
    const std::vector<engine::GameObject*> items = ItemObjects();
    if (currentCarouselItem < 0 || std::size_t(currentCarouselItem) >= items.size()) return nullptr;
    return ActiveButtonOf(*items[std::size_t(currentCarouselItem)]);
}

// Steps from the snapped entry, not from the last focus, so that dragging the list by hand is
// taken into account. Nothing snapped (a negative index) counts as entry 0.
int StoreTab::ChangeItemInCarousel(bool forwards, bool primaryOnly) {
    (void)primaryOnly;
    const int n = scrollList ? scrollList->Count() : 0;
    if (n == 0) return currentCarouselItem;
    const int snapped = std::max(scrollList->SnappedItemIndex(), 0);
    // Adding n before the second modulo is needed because % keeps the sign in C++. With 5 entries,
    // going back from 0 gives -1 % 5 = -1, then -1 + 5 = 4, the last entry.
    currentCarouselItem = ((snapped + (forwards ? 1 : -1)) % n + n) % n;
    return currentCarouselItem;
}

// The store item may sit below its list entry, so the entry is looked up among its parents. The
// first match wins, and an unknown id leaves the carousel where it is.
void StoreTab::ResetCarouselToIndex(const std::string& id) {
    for (script_menuListItem* item : ItemsOf<script_menuListItem>())
        if (item->ID == id) {
            ResetCarouselToIndex(item->gameObject().getComponentInParent<engine::SpriteListItem>());
            return;
        }
}

void StoreTab::ResetCarouselToIndex(engine::SpriteListItem* item) {
    if (item) startRoutine(SetDefaultItem(item), "SetDefault");
}

void StoreTab::MoveToCarouselItem(int index) {
    startRoutine(MoveToCarouselItemRoutine(index), "MoveToCarouselItem");
}

// With nothing snapped the earlier focus is kept and nothing scrolls.
void StoreTab::OnCarouselEnter() {
    if (!scrollList || scrollList->SnappedItemIndex() < 0) return;
    currentCarouselItem = scrollList->SnappedItemIndex();
    MoveToCurrentCarouselItem();
}

void StoreTab::OnInput(engine::POINTER_INFO& ptr) {
    if (ptr.evt == engine::POINTER_INFO::INPUT_EVENT::TAP && menu) menu->SetUpTab(type);
}

// Runs each time the list snaps to an entry. The swipe sound is left out during a restore of
// purchases and for the first snap after Init. The flag is cleared on either path, so it silences
// one snap at most.
void StoreTab::OnValueChange() {
    const PurchaseManager* purchases = hf::store::Purchases();
    if (!(purchases && purchases->isRestoringPurchases()) && !delayAudio)
        if (UIAudioManager* audio = UIAudioManager::Instance())
            audio->PlayAudio(UIAudioManager::AudioType::SWIPE);
    delayAudio = false;
}

// Waits, one fixed step at a time, until the list has an entry to scroll to. The list is tested
// again after the wait because it may have been destroyed meanwhile. A duration of 0 jumps there
// without an animation.
engine::Routine StoreTab::SetDefault(int index) {
    while (scrollList && scrollList->Count() == 0) co_await engine::fixedStep();
    if (scrollList) scrollList->ScrollToItem(index, 0.0f);
}

engine::Routine StoreTab::SetDefaultItem(engine::Ref<engine::SpriteListItem> item) {
    while (scrollList && scrollList->Count() == 0) co_await engine::fixedStep();
    // The entry can be removed or moved to another list during the wait; its index would then
    // point at the wrong place here, so its list is compared first.
    if (scrollList && item && item->List() == scrollList.get()) scrollList->ScrollToItem(item->Index(), 0.0f);
}

// Same wait as SetDefault, but the list glides to the entry, so the player can follow the
// controller's focus.
engine::Routine StoreTab::MoveToCarouselItemRoutine(int index) {
    while (scrollList && scrollList->Count() == 0) co_await engine::fixedStep();
    if (scrollList) scrollList->ScrollToItem(index, 0.5f);
}

// ---- StoreTabWeapons

void StoreTabWeapons::LoadItems() {
    if (scrollList) StoreTabLoaderHelpers::LoadStoreItemsFromExcel(*scrollList, "WEAPON", false);
}

// Replaces the base Init instead of extending it. The first fill in start creates items without
// the new icon; the load here adds rows that have joined the tab since then, with the icon, and
// skips ids that an active entry already carries.
void StoreTabWeapons::Init() {
    StoreTab::start();
    delayAudio = true;
    if (scrollList) StoreTabLoaderHelpers::LoadStoreItemsFromExcel(*scrollList, "WEAPON", true);
    if (Hollowfield* root = Hollowfield::Instance()) root->SetStoreMenuTab(int(type));
    startRoutine(SetDefault(0), "SetDefault");
    turnOffNewIcon = true;
    if (menu) menu->TurnOffStoreTabNewIcons();
    RefreshMenuItems();
    // The focus goes back to the first entry only if the controller is on the carousel tier; on
    // another tier the menu's focus stays put.
    if (menu && menu->GetCurrentTierNumber() == script_storeMenu::kCarouselTier) {
        currentCarouselItem = 0;
        menu->ResetCarousel(false);
    }
    if (menu) menu->SetToggleState();
}

bool StoreTabWeapons::DoesNodeHaveMultipleButtons(const engine::GameObject& item) const {
    int n = 0;
    for (script_weaponStoreItem* w : item.getComponentsInChildren<script_weaponStoreItem>(false)) {
        (void)w;
        ++n;
    }
    return n > 1;
}

// An entry with one weapon has only its primary position. In an entry with two, the secondary is
// open unless primaryOnly is set, and the primary is passed over once its weapon is unlocked,
// unless primaryOnly asks for it.
bool StoreTabWeapons::IsItemSelectable(int index, bool primary, bool primaryOnly) {
    const std::vector<engine::GameObject*> items = ItemObjects();
    if (index < 0 || std::size_t(index) >= items.size()) return false;
    engine::GameObject& item = *items[std::size_t(index)];
    const bool two = DoesNodeHaveMultipleButtons(item);
    if (!primary) return !primaryOnly && two;
    if (!two) return true;
    auto* first = item.getComponentInChildren<script_weaponStoreItem>(false);
    return primaryOnly || (first && !first->IsUnlocked());
}

// Tries up to 2 * n positions, so a full round ends the search even if nothing is selectable. On
// success index and primaryButton are written together; on failure the caller's values stay as
// they were.
bool StoreTabWeapons::GetNextWeaponIndex(int& index, bool& primaryButton, bool forwards, bool lockedOnly,
                                         bool primaryOnly) {
    (void)lockedOnly;
    const int n = scrollList ? scrollList->Count() : 0;
    if (n == 0) return false;
    if (forwards) {
        // The search starts one position past a. With 3 entries and focus on entry 1's primary, a
        // is 2: position 3 is entry 1's secondary, and position 4 is entry 2's primary. From the
        // last entry a is -1, so the search starts at position 0, the first entry's primary.
        const int a = index == n - 1 ? -1 : 2 * index + (primaryButton ? 0 : 1);
        for (int k = 1; k <= 2 * n; ++k) {
            const int p = a + k;
            // Positions can run past 2 * n, so the entry index is wrapped. The parity still tells
            // primary from secondary, since a full round is an even number of positions.
            const int item = (p / 2) % n;
            const bool primary = p % 2 == 0;
            if (IsItemSelectable(item, primary, primaryOnly)) {
                index = item;
                primaryButton = primary;
                return true;
            }
        }
        return false;
    }
    // Backwards, c is lowered before each test. From entry 0 of 3 it starts at 6, so the first
    // position tried is 5, the last entry's secondary, followed by 4, its primary.
    int c = index == 0 ? 2 * n : 2 * index + (primaryButton ? 0 : 1);
    for (int k = 0; k < 2 * n; ++k) {
        if (c == 0) c = 2 * n;
        --c;
        const int item = (c / 2) % n;
        const bool primary = c % 2 == 0;
        if (IsItemSelectable(item, primary, primaryOnly)) {
            index = item;
            primaryButton = primary;
            return true;
        }
    }
    return false;
}

// Starts from the snapped entry but keeps the current half of it. If no position is selectable,
// both values come back unchanged and the focus falls on the snapped entry.
int StoreTabWeapons::ChangeItemInCarousel(bool forwards, bool primaryOnly) {
    int index = scrollList ? std::max(scrollList->SnappedItemIndex(), 0) : 0;
    bool primary = OnPrimayItem;
    GetNextWeaponIndex(index, primary, forwards, false, primaryOnly);
    OnPrimayItem = primary;
    currentCarouselItem = index;
    return index;
}

engine::UIButton* StoreTabWeapons::GetCurrentButton() {
    const std::vector<engine::GameObject*> items = ItemObjects();
    if (currentCarouselItem < 0 || std::size_t(currentCarouselItem) >= items.size()) return nullptr;
    engine::GameObject& item = *items[std::size_t(currentCarouselItem)];
    // Entries with a single weapon, and those without one, use the general button lookup. Past
    // this line there are at least two active weapon items, which makes index 1 below valid.
    if (!DoesNodeHaveMultipleButtons(item)) return StoreTab::GetCurrentButton();
    const auto halves = item.getComponentsInChildren<script_weaponStoreItem>(false);
    return halves[OnPrimayItem ? 0 : 1]->GetActiveButton();
}

// Picks the focus when the controller moves onto the carousel. The search is started at the
// secondary of the entry before the snapped one, so the snapped entry's primary is tried first.
// With entry 2 of 5 snapped, it starts from entry 1's secondary, position 3, and first tries
// position 4.
void StoreTabWeapons::OnCarouselEnter() {
    const int snapped = scrollList ? std::max(scrollList->SnappedItemIndex(), 0) : 0;
    int index = snapped - 1;
    bool primary = false;
    // From the position before the snapped item: its first selectable button.
    if (index < 0) {
        // Before entry 0 comes the last entry, from which the forward search wraps to position 0.
        // An empty list gives 0 here, and the search then fails without changing anything.
        index = scrollList && scrollList->Count() > 0 ? scrollList->Count() - 1 : 0;
        primary = false;
    }
    GetNextWeaponIndex(index, primary, true, false, false);
    currentCarouselItem = index;
    OnPrimayItem = primary;
    MoveToCurrentCarouselItem();
}

// ---- StoreTabDog

void StoreTabDog::LoadItems() {
    if (scrollList) StoreTabLoaderHelpers::LoadStoreItemsFromExcel(*scrollList, "DOG", false);
}

// Loads before the base Init so that dogs which have joined the tab since the last visit are
// already in the list when it is refreshed. UpdateDogPacks comes last, when the entries exist.
void StoreTabDog::Init() {
    if (scrollList) StoreTabLoaderHelpers::LoadStoreItemsFromExcel(*scrollList, "DOG", false);
    StoreTab::Init();
    UpdateDogPacks();
}

// Brings the dog items in line with the profile. If none of them turns out to be equipped, the
// default dog is, so the player is not left without one as long as the list holds a default.
void StoreTabDog::UpdateDogPacks() {
    script_dogStoreItem* defaultDog = nullptr;
    bool anyEquipped = false;
    for (script_dogStoreItem* dog : ItemsOf<script_dogStoreItem>()) {
        dog->SetCanEquip(true);
        dog->UpdateStateFromPlayerProfile();
        dog->UpdateUIBasedOnState();
        dog->StoreState();
        if (dog->isDefaultDogPack) defaultDog = dog;
        anyEquipped = anyEquipped || dog->GetState() == script_dogStoreItem::DOGPACK_STATE::EQUIPPED;
    }
    if (!anyEquipped && defaultDog) defaultDog->SetState(script_dogStoreItem::DOGPACK_STATE::EQUIPPED);
    PlayerProfile::SaveToDevice();
}

// Null and items of other kinds are ignored. Only a dog that was equipped drops to OWNED, so those
// the player has yet to obtain keep their state.
void StoreTabDog::SetEquippedPack(script_menuListItem* pack) {
    auto* chosen = dynamic_cast<script_dogStoreItem*>(pack);
    if (!chosen) return;
    if (const CompanionRow* row = chosen->DogData())
        PlayerProfile::SetInt(Id::DOG_PACK_CURRENT, row->profileIndex);
    for (script_dogStoreItem* dog : ItemsOf<script_dogStoreItem>()) {
        if (dog == chosen)
            dog->SetState(script_dogStoreItem::DOGPACK_STATE::EQUIPPED);
        else if (dog->GetState() == script_dogStoreItem::DOGPACK_STATE::EQUIPPED)
            dog->SetState(script_dogStoreItem::DOGPACK_STATE::OWNED);
    }
    PlayerProfile::SaveToDevice();
}

// ---- StoreTabRareSet

void StoreTabRareSet::LoadItems() {
    const SpecialsData::Data* set = SpecialsData::Instance().GetRareSetData();
    tabCategory = set ? set->ID : std::string();
    engine::Ref<StoreTabRareSet> self(this);
    setChanged_ = SpecialsData::Instance().OnActiveSetChanged.add(
        [self](RareSetData* data) {
            if (self) self->OnActiveSetChanged(data);
        },
        lifeToken());
    if (scrollList) StoreTabLoaderHelpers::LoadStoreItemsFromExcel(*scrollList, tabCategory, false);
    // Must follow the load: AddItem appends, and the panel belongs behind the set's items.
    CreateCarrotPanel();
    engine::Log::info("Setting up rareset tab");
}

// Does nothing without a template or a list, or if the template cannot be instantiated. Only a
// panel that has a list item component becomes a carousel entry.
void StoreTabRareSet::CreateCarrotPanel() {
    if (carrotObject.empty() || !scrollList) return;
    engine::GameObject* made = engine::Engine::current().instantiate(carrotObject);
    if (!made) return;
    carrot = made;
    if (Hollowfield* root = Hollowfield::Instance(); root && root->strings)
        UIHelpers::TranslateTree(made->transform(), *root->strings);
    if (auto* entry = made->getComponent<engine::SpriteListItem>()) scrollList->AddItem(*entry);
    made->setActive(true);
}

// A dog sold in a rare set is still equipped through the dogs tab, which owns the record of the
// current dog and the states of the other dogs.
void StoreTabRareSet::SetEquippedPack(script_menuListItem* pack) {
    if (!dynamic_cast<script_dogStoreItem*>(pack) || !menu) return;
    if (StoreTab* dogs = menu->Tab(CATEGORY::DOGS)) dogs->SetEquippedPack(pack);
}

void StoreTabRareSet::OnActiveSetChanged(const RareSetData* data) {
    if (!data) return;
    const std::string newType = data->SetId;
    engine::Log::info("On Rareset changed, make sure we check for promo id");
    const SpecialsData::Data* row = SpecialsData::Instance().GetByID(newType);
    // Done before the return for an unchanged set, so a promo that starts or ends within the same
    // set still reaches the listed products. A set without a row in the table is never treated as
    // a promo.
    for (PurchasableProduct* product : ItemsOf<PurchasableProduct>()) product->is_promo(row && data->isPromo);
    if (newType == tabCategory || !scrollList) return;
    scrollList->ClearList(true);
    // The panel was an entry of the list just cleared, so the reference to it is dropped too.
    carrot = nullptr;
    tabCategory = newType;
    StoreTabLoaderHelpers::LoadStoreItemsFromExcel(*scrollList, tabCategory, false);
}

// ---- StoreTabZombie

void StoreTabZombie::Init() {
    PlayerProfile::SaveToDevice();
    if (scrollList)
        for (const engine::Ref<engine::SpriteListItem>& item : sceneItems)
            if (item) {
                scrollList->AddItem(*item);
                item->gameObject().setActive(true);
            }
    // Emptied after the hand-over, so the next opening does not add the same entries again. The
    // hand-over precedes the base Init, whose refresh and scroll need the entries.
    sceneItems.clear();
    StoreTab::Init();
    // A saved choice other than the default needs no reset. With nothing saved, the default pack
    // is equipped and the items' display is brought up to date.
    if (PlayerProfile::HasLocalKey(LocalId::ZOMBIE_PACK_CURRENT)) {
        SetCurrentPack();
    } else {
        ResetToDefaultPack();
        UpdateZombiePackUI();
    }
}

void StoreTabZombie::SetCurrentPack() {
    if (upper(PlayerProfile::GetLocalString(LocalId::ZOMBIE_PACK_CURRENT)) == "DEFAULT") ResetToDefaultPack();
}

// Each pack's state is read from the profile first, so the test for EQUIPPED below sees the saved
// state. "Default" and "DEFAULT" both count as the default pack's name.
void StoreTabZombie::ResetToDefaultPack() {
    for (script_zombieStoreItem* pack : ItemsOf<script_zombieStoreItem>()) {
        pack->UpdateStateFromPlayerProfile();
        if (upper(pack->packName) == "DEFAULT")
            pack->SetState(script_zombieStoreItem::ZP_STATE::EQUIPPED);
        else if (pack->GetState() == script_zombieStoreItem::ZP_STATE::EQUIPPED)
            pack->SetState(script_zombieStoreItem::ZP_STATE::OWNED);
    }
}

void StoreTabZombie::UpdateZombiePackUI() {
    for (script_zombieStoreItem* pack : ItemsOf<script_zombieStoreItem>()) {
        pack->UpdateStateFromPlayerProfile();
        pack->UpdateUIBasedOnState();
        pack->StoreState();
    }
}

// The choice goes to three places that must agree: the running game, the local profile string that
// Init reads at the next opening, and the item states. As with the dogs, only the pack equipped
// before drops to OWNED.
void StoreTabZombie::SetEquippedPack(script_menuListItem* pack) {
    auto* chosen = dynamic_cast<script_zombieStoreItem*>(pack);
    if (!chosen) return;
    if (Hollowfield* root = Hollowfield::Instance()) root->SetZombiePack(chosen->packName);
    PlayerProfile::SetLocalString(LocalId::ZOMBIE_PACK_CURRENT, chosen->packName);
    for (script_zombieStoreItem* p : ItemsOf<script_zombieStoreItem>()) {
        if (p == chosen)
            p->SetState(script_zombieStoreItem::ZP_STATE::EQUIPPED);
        else if (p->GetState() == script_zombieStoreItem::ZP_STATE::EQUIPPED)
            p->SetState(script_zombieStoreItem::ZP_STATE::OWNED);
    }
    PlayerProfile::SaveToDevice();
}
