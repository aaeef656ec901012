/*
 * Runs the hardcore loadout screen: carousel items and weapon slots report their taps to the menu,
 * which keeps the slots, the selection array and numSelected in step and shows play once every
 * usable slot is filled. awake creates the items once and leaves them inactive; Init moves them in
 * or out of the carousel, restores the stored choice and rebuilds the controller tiers. Play
 * stores the choice, hands it to the unlock registry and starts loading the run.
 * ChooseHardcoreLoadout reaches the same storage and registry without a screen.
 */
#include "progression/modes/script_hardcoreMenu.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "store/ArmouryButton.h"
#include "store/CoinStorePopup.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_ImageLoader.h"
#include "ui/script_menuTransition.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/WeaponData.h"

using PP = PlayerProfile;
using POPUPS = script_popupManager::POPUPS;

namespace {
// Any kind of connection counts, Wi-Fi or mobile data.
bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

void setShown(engine::GameObject* g, bool on) {
    if (g) g->setActive(on);
}

void downloadWeaponPack() {
    if (WeaponDLCManager* source = hf::core::manager<WeaponDLCManager>()) source->DownloadWeaponPack();
}
}  // namespace

// ---------------------------------------------------------------- item

void script_hardcoreMenuItem::awake() {
    // Init and InCarousel reach the list through this component; Init adds no item that lacks one.
    container = getComponent<engine::SpriteListItem>();
}

void script_hardcoreMenuItem::onEnable() {
    // Enabling can come before Init, when the lock state is not known yet, so the item then shows
    // as locked and unselected. After Init the flags are kept: Init itself activates the object,
    // and a reset here would lose what it has just set.
    if (!initialised) {
        isUnlocked = false;
        isSelected = false;
    }
    UpdateUI();
}

bool script_hardcoreMenuItem::InCarousel() const {
    const engine::SpriteListItem* c = container.get();
    return c && c->List() != nullptr;
}

void script_hardcoreMenuItem::Init(script_hardcoreMenu* menu, bool unlocked, bool overridden, bool isUpgrade,
                                   bool isInArmory, int originItemIndex) {
    // Runs again at each rebuild of the screen, so it must cope with an item that is already in
    // the carousel or already out of it.
    hardcoreMenu = menu;
    isUnlocked = unlocked;
    IsOverridden = overridden;
    isSelected = false;
    initialised = true;
    UpdateUI();
    engine::SpriteScrollList* list = menu ? menu->weaponsList.get() : nullptr;
    engine::SpriteListItem* c = container.get();
    // A locked upgrade stays out on every build: it cannot be chosen, and its base weapon is shown.
    const bool leaves = overridden || !isInArmory || (isUpgrade && !unlocked);
    if (leaves) {
        // Out of the list first, then switched off and detached. weaponsAll still refers to the
        // item, so a later Init can bring it back once it qualifies.
        if (c && c->List()) c->List()->RemoveItem(*c, false);
        gameObject().setActive(false);
        transform().setParent(nullptr, false);
        return;
    }
    // An item already listed keeps its place; adding it again would enter the same container
    // twice.
    if (InCarousel() || !list || !c) return;
    gameObject().setActive(true);
    // An upgrade goes to originItemIndex instead of the end. The clamp keeps the index valid: -1
    // becomes 0, and 12 in a list of 9 becomes 9, which is the end.
    if (isUpgrade)
        list->InsertItem(*c, std::clamp(originItemIndex, 0, list->Count()));
    else
        list->AddItem(*c);
}

void script_hardcoreMenuItem::UpdateUI() {
    // Locked items stay tappable too, because OnInput answers such a tap with a popup.
    if (engine::UIButton* b = button.get()) b->setControlIsEnabled(true);
    SetLockedState(isUnlocked, IsItemAvailable());
    SetPanelState(isSelected);
}

// Changes only the item's own state and look. The slots and the count belong to the menu, so a
// caller pairs this with OnWepaonSelected.
void script_hardcoreMenuItem::Select() {
    isSelected = true;
    UpdateUI();
}

void script_hardcoreMenuItem::UnSelect() {
    isSelected = false;
    UpdateUI();
}

void script_hardcoreMenuItem::OnInput() {
    script_hardcoreMenu* menu = hardcoreMenu.get();
    // The obstacles are tested in order: weapon locked, then weapon not available on the device,
    // then no free slot. Only past the first two does a tap change the loadout.
    if (!isUnlocked) {
        if (script_popupManager* popups = script_popupManager::Instance())
            if (script_popup* p = popups->LaunchPopup(POPUPS::UNLOCK_WEAPONS, true))
                p->Init(std::string("TXT_UNLOCKWEAPONPOPUP"));
        return;
    }
    if (!IsItemAvailable()) {
        if (online())
            downloadWeaponPack();
        else if (script_popupManager* popups = script_popupManager::Instance())
            popups->LaunchInternetConnectionPopup();
        return;
    }
    if (!menu) return;
    // Tested before the full check, so that a chosen weapon can still be given back when all slots
    // are taken.
    if (isSelected) {
        UnSelect();
        menu->OnWepaonUnSelected(GetID());
    } else if (menu->numSelected >= menu->maxSelection) {
        // Selecting here would mark the item while no slot holds it, so the filled slots flash
        // instead.
        menu->PlayAllSlotsFilledAnim();
    } else {
        Select();
        menu->OnWepaonSelected(GetID());
    }
}

// ---------------------------------------------------------------- slot

void script_hardcoreWeaponSlot::Init(script_hardcoreMenu* menu, bool active) {
    hardcoreMenu = menu;
    isActive = active;
    // Empties the slot without redrawing it; the menu calls UpdateUI on its slots after putting
    // the stored weapons back.
    Clear();
}

void script_hardcoreWeaponSlot::SetWeapon(int weaponID) {
    weaponSelectedID = weaponID;
    isEmpty = false;
}

void script_hardcoreWeaponSlot::Clear() {
    weaponSelectedID = -1;
    isEmpty = true;
}

void script_hardcoreWeaponSlot::OnInput() {
    if (!isActive) return;
    if (!isEmpty) {
        if (engine::GameObject* audio = engine::GameObject::find("UIAudio/UIAudioClick"))
            if (auto* source = audio->getComponent<engine::AudioSource>()) source->play();
        // The menu is told before Clear, which sets weaponSelectedID to -1 and would lose the
        // weapon to give back.
        if (script_hardcoreMenu* menu = hardcoreMenu.get()) menu->OnSlotCleared(weaponSelectedID);
    }
    Clear();
    UpdateUI();
}

void script_hardcoreWeaponSlot::UpdateUI() {
    const bool filled = isActive && !isEmpty;
    if (panel) panel->SetToggleState(filled ? "SELECTED" : "UNSELECTED");
    if (script_ImageLoader* picture = weapon.get()) {
        // The slot keeps a selection index while the table wants a row, hence the + 1: index 4
        // shows row 5.
        const WeaponData::Data* row = filled ? WeaponData::Instance().Get(weaponSelectedID + 1) : nullptr;
        picture->gameObject().setActive(row != nullptr);
        if (row) {
            picture->imageType(row->MenuData.ImageType);
            picture->SetToggleState(row->MenuData.ImageStateName);
        }
    }
    // The number marks a usable empty slot and the lock an unusable one, so the two are not shown
    // together.
    if (number) number->gameObject().setActive(isActive && isEmpty);
    setShown(lockedIcon.get(), !isActive);
}

void script_hardcoreWeaponSlot::PlayFlashAnim() {
    ++flashes;
    if (panel)
        if (auto* animation = panel->getComponent<engine::Animation>()) animation->play();
}

// ---------------------------------------------------------------- screen

std::vector<int> script_hardcoreMenu::HardcoreOrder(const WeaponData& table) {
    // Sorts row numbers and leaves the table alone: hardcore indices 2, 0, 1 for rows 1, 2, 3 give
    // the order 2, 3, 1.
    std::vector<int> rows;
    for (int r = 1; r < table.WeaponCount(); ++r) rows.push_back(r);
    // The table numbers its hardcore places from 1 or from 0; the order is what counts.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return table.Get(a)->MenuData.HardcoreIndex < table.Get(b)->MenuData.HardcoreIndex;
    });
    return rows;
}

// The array tells which weapons are chosen, not which slot each sat in. Stored values 7, 2, -1 set
// entries 2 and 7, and an index stored twice counts once.
std::vector<bool> script_hardcoreMenu::LoadStoredSelection(int size) {
    std::vector<bool> selection(std::size_t(std::max(size, 0)), false);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!PP::HasLocalKey(PP::LocalId::WEAPON_SELECTION, slot)) continue;
        const int s = PP::GetLocalInt(PP::LocalId::WEAPON_SELECTION, slot);
        if (s >= 0 && s < size) selection[std::size_t(s)] = true;
    }
    return selection;
}

void script_hardcoreMenu::StoreSelection(const std::vector<bool>& selection) {
    // Packs the chosen indices to the front: entries 2 and 7 are written as 2, 7, -1. The -1 has
    // to be written, or a third weapon from an earlier choice would stay stored. Set entries
    // beyond the first three are not stored.
    int slot = 0;
    for (std::size_t s = 0; s < selection.size() && slot < kSlots; ++s)
        if (selection[s]) PP::SetLocalInt(PP::LocalId::WEAPON_SELECTION, slot++, int(s));
    for (; slot < kSlots; ++slot) PP::SetLocalInt(PP::LocalId::WEAPON_SELECTION, slot, -1);
    PP::Save();
}

// Five usable weapons give 3, two give 2. Without a registry no weapon can be judged usable and
// the result is 0.
int script_hardcoreMenu::UsableSlotCount() {
    const script_unlockManager* unlocks = script_unlockManager::instance();
    if (!unlocks) return 0;
    int usable = 0;
    for (int r = 1; r < WeaponData::Instance().WeaponCount(); ++r)
        if (unlocks->IsWeaponAvailable(r)) ++usable;
    return std::clamp(usable, 0, kSlots);
}

void script_hardcoreMenu::awake() {
    unlockMan = hf::core::manager<script_unlockManager>();
    numSelected = 0;
    // Must be sized before LoadWeapons, which takes the number of entries from this vector; with
    // none, every stored index would be out of range.
    selections.assign(std::size_t(WeaponData::Instance().WeaponCount()), false);
    LoadWeapons();
    LoadHardcoreItemsFromExcel();
}

// Makes one item per weapon in hardcore order. Init walks weaponsAll in the same order, so the
// weapons it appends to an empty carousel appear in that order too.
void script_hardcoreMenu::LoadHardcoreItemsFromExcel() {
    const WeaponData& table = WeaponData::Instance();
    const std::vector<int> order = HardcoreOrder(table);
    std::string log;
    for (std::size_t position = 0; position < order.size(); ++position) {
        engine::GameObject* made = script_weaponMenuItem::CreateMenuItem(
            script_weaponMenuItem::BASE_TYPE::HARDCORE, order[position], false);
        if (!made) continue;
        // Stays off until Init has decided whether the weapon belongs in the carousel.
        made->setActive(false);
        if (auto* item = made->getComponent<script_hardcoreMenuItem>()) weaponsAll.emplace_back(item);
        log += "Loaded weapon " + std::to_string(position) + " with currentWeaponIndex " +
               std::to_string(order[position]) + "\n";
    }
    if (!log.empty()) engine::Log::info(log);
}

void script_hardcoreMenu::LoadWeapons() {
    selections = LoadStoredSelection(int(selections.size()));
}

void script_hardcoreMenu::SaveWeapons() {
    // A partly filled loadout is not written, so the last complete one stays stored.
    if (numSelected < maxSelection) return;
    StoreSelection(selections);
}

void script_hardcoreMenu::Init() {
    // Can be started before the items are in, since the routine waits until the list holds one.
    startRoutine(SetDefault(0), "SetDefault");
    script_unlockManager* unlocks = unlockMan.get();
    maxSelection = 0;
    for (const auto& ref : weaponsAll) {
        script_hardcoreMenuItem* item = ref.get();
        if (!item || !unlocks) continue;
        const int r = item->weaponIndex;
        // The row's weaponOverrides value becomes the carousel place of an upgrade. A row outside
        // the registry's data gives -1, which the item clamps to the front.
        const auto& entry = unlocks->weaponUnlockData;
        const int origin =
            r >= 0 && std::size_t(r) < entry.size() ? entry[std::size_t(r)].weaponOverrides : -1;
        item->Init(this, unlocks->IsWeaponUnlocked(r), unlocks->IsWeaponOverridden(r, false),
                   unlocks->IsWeaponAnUpgrade(r), unlocks->IsWeaponInStore(r), origin);
        // Counts usable weapons here and is cut to the number of slots below: with three slots,
        // two usable weapons open two and leave the third locked.
        if (unlocks->IsWeaponAvailable(r)) ++maxSelection;
    }
    // Read back from the list and not from weaponsAll, so that this vector follows the carousel's
    // order and holds only weapons that are shown.
    weapons.clear();
    if (engine::SpriteScrollList* list = weaponsList.get())
        for (int i = 0; i < list->Count(); ++i)
            if (engine::SpriteListItem* li = list->GetItem(i))
                if (auto* item = li->getComponent<script_hardcoreMenuItem>()) weapons.emplace_back(item);
    slots.clear();
    if (engine::GameObject* parent = weaponSlots.get())
        for (script_hardcoreWeaponSlot* slot :
             parent->getComponentsInChildren<script_hardcoreWeaponSlot>(true))
            slots.emplace_back(slot);
    maxSelection = std::clamp(maxSelection, 0, int(slots.size()));
    // Empties every slot, so it has to come before the stored choice is put back. Slots from
    // maxSelection on are made inactive.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) slots[i]->Init(this, int(i) < maxSelection);

    DisplayPlayButton(false);
    numSelected = 0;
    std::fill(selections.begin(), selections.end(), false);
    // Starts again from what is stored, so picks made on an earlier visit but not played are
    // forgotten.
    LoadWeapons();
    // Replays each stored choice as a tap would, which fills the slots and the count together. A
    // weapon that is no longer usable, or is missing from the carousel because an upgrade of it is
    // owned, is dropped from the selection.
    for (std::size_t s = 0; s < selections.size(); ++s) {
        if (!selections[s]) continue;
        const int row = int(s) + 1;
        script_hardcoreMenuItem* item =
            unlocks && unlocks->IsWeaponAvailable(row) ? FindWeaponScript(row) : nullptr;
        if (!item) {
            selections[s] = false;
            continue;
        }
        item->Select();
        OnWepaonSelected(int(s));
    }
    // Covers the empty and locked slots as well, which OnWepaonSelected has not redrawn.
    for (const auto& slot : slots)
        if (slot) slot->UpdateUI();

    // Controller tiers: 0 holds play and back, 1 the carousel, 2 the usable slots, 3 the store and
    // coin buttons. NextButton, PreviousButton and the tier moves test these numbers, so a change
    // here must be made there too.
    ResetBaseMenu();
    AddBaseMenuButton(playButton.get(), 0);
    AddBaseMenuButton(backButton.get(), 0, true, true);
    for (const auto& item : weapons)
        if (item) AddBaseMenuButton(item->GetActiveButton(), 1);
    for (int i = 0; i < maxSelection && std::size_t(i) < slots.size(); ++i)
        if (slots[std::size_t(i)]) AddBaseMenuButton(slots[std::size_t(i)]->Button(), 2);
    if (ArmouryButton* store = ArmouryButton::FindUnder(armoryNode.get()))
        AddBaseMenuButton(store->Button(), 3);
    const Hollowfield* root = Hollowfield::Instance();
    if (!(root && root->deactivateFreemiumFeatures)) AddBaseMenuButton(moreCoinsButton.get(), 3);
    // With three weapons restored the focus starts in tier 0; otherwise it starts in the carousel,
    // at the item last stepped to.
    if (numSelected != 3) {
        startRoutine(MoveToCarouselItem(weaponCarouselItem), "MoveToCarouselItem");
        ControllerInputManager::SetMenuDelegate(this, 0.0f, false, 1, weaponCarouselItem);
    } else {
        ControllerInputManager::SetMenuDelegate(this, 0.0f, false, 0, 0);
    }
}

// Puts the weapon in the first empty usable slot and changes the array and count only if one was
// found. With three usable slots and two filled, weaponID 4 takes the empty one, numSelected
// becomes 3 and play appears.
void script_hardcoreMenu::OnWepaonSelected(int weaponID) {
    if (weaponID < 0 || std::size_t(weaponID) >= selections.size()) return;
    for (int i = 0; i < maxSelection && std::size_t(i) < slots.size(); ++i) {
        script_hardcoreWeaponSlot* slot = slots[std::size_t(i)].get();
        if (!slot || !slot->IsEmpty()) continue;
        slot->SetWeapon(weaponID);
        slot->UpdateUI();
        selections[std::size_t(weaponID)] = true;
        ++numSelected;
        break;
    }
    if (numSelected == maxSelection) DisplayPlayButton(true);
}

// Called after the item has unselected itself. The index needs no range check of its own: it must
// match a filled slot, and OnWepaonSelected checked it before filling that slot.
void script_hardcoreMenu::OnWepaonUnSelected(int weaponID) {
    for (int i = 0; i < maxSelection && std::size_t(i) < slots.size(); ++i) {
        script_hardcoreWeaponSlot* slot = slots[std::size_t(i)].get();
        if (!slot || slot->IsEmpty() || slot->GetWeaponID() != weaponID) continue;
        slot->Clear();
        slot->UpdateUI();
        selections[std::size_t(weaponID)] = false;
        --numSelected;
        break;
    }
    DisplayPlayButton(false);
}

void script_hardcoreMenu::OnSlotCleared(int weaponID) {
    // UnSelect touches only the item, so OnWepaonUnSelected does not run and the weapon is
    // subtracted once. The slot clears itself after this call returns.
    if (script_hardcoreMenuItem* item = FindWeaponScript(weaponID + 1)) item->UnSelect();
    // The slot empties either way: the count follows the filled slots.
    if (weaponID >= 0 && std::size_t(weaponID) < selections.size() && selections[std::size_t(weaponID)]) {
        selections[std::size_t(weaponID)] = false;
        --numSelected;
    }
    DisplayPlayButton(false);
}

void script_hardcoreMenu::DisplayPlayButton(bool show) {
    engine::UIButton* play = playButton.get();
    if (!play) return;
    // The controller focus moves away first, or it would rest on a button that is about to be
    // switched off.
    if (!show && IsCurrentButton(play)) ChangeToDefaultButton();
    play->gameObject().setActive(show);
    if (auto* renderer = play->getComponent<engine::Renderer>()) renderer->setEnabled(show);
}

void script_hardcoreMenu::PlayAllSlotsFilledAnim() {
    for (int i = 0; i < maxSelection && std::size_t(i) < slots.size(); ++i)
        if (slots[std::size_t(i)]) slots[std::size_t(i)]->PlayFlashAnim();
}

// Searches the carousel's items and not weaponsAll, so an overridden weapon or a locked upgrade
// gives null even though its item exists.
script_hardcoreMenuItem* script_hardcoreMenu::FindWeaponScript(int weaponIndex) const {
    for (const auto& item : weapons)
        if (item && item->weaponIndex == weaponIndex) return item.get();
    return nullptr;
}

int script_hardcoreMenu::GetSnappedItem() const {
    const engine::SpriteScrollList* list = weaponsList.get();
    // Without a list, or with nothing snapped, the index is negative and the last known position
    // is used.
    const int snapped = list ? list->SnappedItemIndex() : -1;
    return snapped >= 0 ? snapped : currentCarouselItem;
}

void script_hardcoreMenu::Play() {
    // Repeats the condition for showing the button, so a call from elsewhere cannot start a run
    // with open slots.
    if (numSelected != maxSelection) return;
    SaveWeapons();
    if (script_unlockManager* unlocks = unlockMan.get()) unlocks->SetHardcoreWeaponSelection(selections);
    engine::Input::setMultiTouchEnabled(true);
    Hollowfield* root = Hollowfield::Instance();
    // Names the scene to follow before the Loading scene is requested at the end.
    if (root) root->SetNextScene("fenmarch_dynamic");
    SendAnalyticsReport();
    if (online() && root)
        if (LeaderboardManager* boards = hf::core::manager<LeaderboardManager>(*root))
            boards->FindTargetScore();
    engine::Engine::current().loadScene("Loading");
}

void script_hardcoreMenu::SendAnalyticsReport() {
    const script_unlockManager* unlocks = unlockMan.get();
    // Reports only once all coin weapons are unlocked.
    if (!unlocks || !unlocks->AllCoinWeaponsUnlocked()) return;
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Hardcore_Weapon_Selection);
    const A names[kSlots] = {A::Hardcore_Weapon_1, A::Hardcore_Weapon_2, A::Hardcore_Weapon_3};
    for (int i = 0; i < kSlots; ++i) {
        const script_hardcoreWeaponSlot* slot =
            std::size_t(i) < slots.size() ? slots[std::size_t(i)].get() : nullptr;
        // Sends selection indices in slot order, unlike the stored loadout, which is in increasing
        // order; an empty or absent slot sends -1.
        AnalyticExtensions::SetInt(e, names[i], slot ? slot->GetWeaponID() : -1);
    }
    e.Send();
}

// Checks once per fixed step until the list exists and has an item, then jumps there without
// animation. While the carousel is empty it goes on waiting.
engine::Routine script_hardcoreMenu::SetDefault(int index) {
    while (!weaponsList || weaponsList->Count() < 1) co_await engine::fixedStep();
    weaponsList->ScrollToItem(index, 0.0f);
}

// Waits as SetDefault does but scrolls over scrollTime, so on opening the carousel glides from the
// first item to the remembered one.
engine::Routine script_hardcoreMenu::MoveToCarouselItem(int index) {
    while (!weaponsList || weaponsList->Count() < 1) co_await engine::fixedStep();
    weaponsList->ScrollToItem(index, scrollTime);
}

void script_hardcoreMenu::ChangeWeaponItemInCarousel(bool forwards) {
    engine::SpriteScrollList* list = weaponsList.get();
    const int count = list ? list->Count() : 0;
    // The list may have been dragged by touch since the last step, so the position is taken from
    // the list before moving on from it.
    currentCarouselItem = GetSnappedItem();
    if (forwards) {
        if (!IsOnTheLastButtonOfTheTier()) {
            ++currentCarouselItem;
            if (list) list->ScrollToItem(currentCarouselItem, scrollTime);
            BaseMenu::NextButton();
        } else if (currentCarouselItem != 0) {
            // Wraps from the last item to the first: with five items, 4 goes to 0. With a single
            // item the position is already 0 and nothing moves.
            currentCarouselItem = 0;
            if (list) list->ScrollToItem(currentCarouselItem, scrollTime);
            BaseMenu::NextButton();
        }
    } else if (IsOnTheFirstButtonOfTheTier()) {
        // Wraps the other way, from 0 to 4 with five items. The count test matters for an empty
        // list, where count - 1 would ask for item -1.
        if (currentCarouselItem != count - 1 && count > 0) {
            currentCarouselItem = count - 1;
            if (list) list->ScrollToItem(currentCarouselItem, scrollTime);
            BaseMenu::PreviousButton();
        }
    } else {
        currentCarouselItem = std::max(currentCarouselItem - 1, 0);
        if (list) list->ScrollToItem(currentCarouselItem, scrollTime);
        BaseMenu::PreviousButton();
    }
    // Remembered so that Init and the tier moves can bring the focus back to this item.
    weaponCarouselItem = currentCarouselItem;
    for (const auto& item : weapons)
        if (item) item->UpdateUI();
}

void script_hardcoreMenu::NextButton() {
    if (GetCurrentTierNumber() == 1)
        ChangeWeaponItemInCarousel(true);
    else
        BaseMenu::NextButton();
}

void script_hardcoreMenu::PreviousButton() {
    if (GetCurrentTierNumber() == 1)
        ChangeWeaponItemInCarousel(false);
    else
        BaseMenu::PreviousButton();
}

void script_hardcoreMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                      bool usePrevTierButton) {
    (void)usePrevTierButton;
    // Entering the carousel from tier 0 ignores the requested target and returns to the remembered
    // item. The list is scrolled as well, so that focus and picture agree.
    if (GetCurrentTierNumber() == 0) {
        BaseMenu::MoveUpATier(false, 1, weaponCarouselItem, false);
        if (weaponsList) weaponsList->ScrollToItem(weaponCarouselItem, scrollTime);
        return;
    }
    BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, specificButton, false);
}

void script_hardcoreMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                        bool usePrevTierButton) {
    (void)usePrevTierButton;
    const int tier = GetCurrentTierNumber();
    // The same return to the remembered item, coming from the slots.
    if (tier == 2) {
        BaseMenu::MoveDownATier(false, 1, weaponCarouselItem, false);
        if (weaponsList) weaponsList->ScrollToItem(weaponCarouselItem, scrollTime);
        return;
    }
    // The caller's usePrevTierButton is replaced: it is true only when leaving the carousel with a
    // full loadout, the state in which play is shown.
    BaseMenu::MoveDownATier(startAtEndOfTier, specificTier, specificButton,
                            tier == 1 && numSelected == maxSelection);
}

void script_hardcoreMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    // Back is honoured only while the root allows it.
    if (!root || !root->CanHitBack()) return;
    engine::Transform* parent = transform().parent();
    if (auto* switcher = parent ? parent->gameObject().getComponent<script_menuTransition>() : nullptr)
        switcher->Modes();
}

// ---------------------------------------------------------------- command line

namespace hf::progression {

// Each error returns before anything is stored or handed over, so a rejected list leaves the
// stored loadout and the registry as they were, with chosen empty.
std::string ChooseHardcoreLoadout(std::string_view ids, std::vector<std::string>& chosen) {
    chosen.clear();
    script_unlockManager* unlocks = script_unlockManager::instance();
    if (!unlocks) return "no unlock registry";
    const WeaponData& table = WeaponData::Instance();
    std::vector<bool> selection(std::size_t(table.WeaponCount()), false);
    if (ids.empty()) {
        selection = script_hardcoreMenu::LoadStoredSelection(table.WeaponCount());
        // Unusable weapons are dropped from this run's selection only; the stored loadout is not
        // rewritten. The restored choice may hold fewer weapons than there are slots.
        for (std::size_t s = 0; s < selection.size(); ++s)
            if (selection[s] && !unlocks->IsWeaponAvailable(int(s) + 1)) selection[s] = false;
    } else {
        std::string usable;
        for (int r = 1; r < table.WeaponCount(); ++r)
            if (unlocks->IsWeaponAvailable(r)) usable += (usable.empty() ? "" : ", ") + table.Get(r)->ID;
        if (usable.empty()) usable = "none";
        int count = 0;
        std::size_t from = 0;
        while (true) {
            // Takes the text up to the next comma, or to the end for the last id. "a,b" gives "a"
            // and then "b"; a trailing comma leaves an empty id, which is reported as unknown.
            const std::size_t comma = ids.find(',', from);
            const std::string id(ids.substr(from, comma == std::string_view::npos ? ids.npos : comma - from));
            const WeaponData::Data* row = id.empty() ? nullptr : table.GetByWeaponID(id);
            // Index 0 is the "None" row; letting it through would give selection index -1.
            if (!row || row->Index < 1) return "--loadout: unknown weapon '" + id + "'";
            if (!unlocks->IsWeaponAvailable(row->Index))
                return "--loadout: " + id + " cannot be chosen (usable weapons: " + usable + ")";
            if (selection[std::size_t(row->Index - 1)])
                return "--loadout: " + id + " is given more than once";
            selection[std::size_t(row->Index - 1)] = true;
            ++count;
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        // The count must match exactly: with only two usable weapons, two ids are required and one
        // is refused.
        const int slots = script_hardcoreMenu::UsableSlotCount();
        if (count != slots)
            return "--loadout: " + std::to_string(count) + " weapons given; the loadout takes " +
                   std::to_string(slots) + " (usable weapons: " + usable + ")";
        script_hardcoreMenu::StoreSelection(selection);
    }
    // Fills chosen before the selection is moved into the registry, after which it must not be
    // read. The ids come out by table row, not in the order typed.
    for (std::size_t s = 0; s < selection.size(); ++s)
        if (selection[s]) chosen.push_back(table.Get(int(s) + 1)->ID);
    unlocks->SetHardcoreWeaponSelection(std::move(selection));
    return {};
}

}  // namespace hf::progression

void script_hardcoreMenu::OpenCoinStore() {
    // The button's own component opens the store when there is one. The fallback launches the
    // popup directly and therefore marks the store as visited itself.
    if (CoinStoreButton* coins =
            moreCoinsButton ? moreCoinsButton->getComponent<CoinStoreButton>() : nullptr) {
        coins->CoinStore();
        return;
    }
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::COINSTORE_POPUP, true);
    PlayerProfile::SetInt(PlayerProfile::CloudId::NEW_COIN_STORE_VISITED, 1);
}
