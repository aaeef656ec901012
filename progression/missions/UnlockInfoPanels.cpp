/*
 * Keeps the mission screen's next-unlock panel up to date, sells weapons from it and fills the
 * unlock popups. The panels compete through MissionsTillUnlock, where the lowest key wins and -1
 * means nothing to offer. A change of panel takes two steps: ExitCurrentUnlocks asks the animator
 * to close the old one, and when the closing state ends TriggerNextState initialises the new one
 * and fires its trigger. Init on a panel stores what it shows, and HasUpdated later compares that
 * with the current unlock data. After a quick purchase this comparison waits until no popup is
 * active.
 */
#include "progression/missions/UnlockInfoPanels.h"

#include "core/Hollowfield.h"
#include "core/loading/PrefabInstantiationHelpers.h"
#include "core/localisation/StringExtensions.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/Managers.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "store/Money.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"
#include "ui/MenuInputRegister.h"
#include "ui/UIHelpers.h"
#include "ui/script_ImageLoader.h"
#include "ui/script_menuTransition.h"
#include "weapons/tables/WeaponData.h"

using hf::progression::challenges;
using hf::progression::perks;
using hf::progression::unlocks;

namespace {
using POPUPS = script_popupManager::POPUPS;

// The type is set before the refresh and the state goes last, so it applies to the picture the
// refresh brought in. A missing loader is allowed.
void showImage(script_ImageLoader* loader, const MenuData& menu) {
    if (!loader) return;
    loader->imageType(menu.ImageType);
    loader->UpdatePrefabImage();
    loader->SetToggleState(menu.ImageStateName);
}

void setText(const engine::Ref<engine::SpriteText>& t, const std::string& text) {
    if (t) t->setText(text);
}

void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->setActive(on);
}
}  // namespace

// ---- UnlockInfoPanelManager

void UnlockInfoPanelManager::awake() {
    // SpecialsData is shared and the lambda captures a bare this, so the token is kept for
    // onDestroy to take the handler off again.
    setChanged_ = SpecialsData::Instance().OnActiveSetChanged.add(
        [this](RareSetData* set) { OnActiveSetChanged(set); });
}

void UnlockInfoPanelManager::onDestroy() {
    if (setChanged_) SpecialsData::Instance().OnActiveSetChanged.remove(setChanged_);
    // Zero stands for not subscribed, so running this twice removes nothing twice.
    setChanged_ = 0;
}

// Forgetting the current panel sends UpdateUnlocks down its first branch: the best panel is shown
// directly, with no closing step.
void UnlockInfoPanelManager::Init() {
    currentPanel.reset();
    UpdateUnlocks();
}

// Keys of 4, -1, 2 and 2 pick the third panel: -1 is left out and the strict comparison gives a
// tie to the earlier one. Null means that no panel has anything to offer.
UnlockInfoPanelManager::UnlockInfoPanel* UnlockInfoPanelManager::GetNextUnlockPanel() {
    UnlockInfoPanel* best = nullptr;
    int bestKey = 0;
    for (const auto& p : panels) {
        if (!p) continue;
        const int key = p->MissionsTillUnlock();
        // Without this test -1 would be the smallest key and would win.
        if (key == -1) continue;
        // The first candidate is taken on !best alone; compared with the initial bestKey of 0, a
        // positive key would never get in.
        if (!best || key < bestKey) {
            best = p.get();
            bestKey = key;
        }
    }
    return best;
}

// With no panel up the best one is shown at once. With one up, a better candidate or changed
// contents start the closing step, and otherwise nothing moves.
void UnlockInfoPanelManager::UpdateUnlocks() {
    if (!currentPanel) {
        TriggerNextState(GetNextUnlockPanel());
        return;
    }
    if (GetNextUnlockPanel() != currentPanel.get() || currentPanel->HasUpdated()) ExitCurrentUnlocks();
}

void UnlockInfoPanelManager::TriggerNextState(UnlockInfoPanel* panel) {
    // A null panel changes neither currentPanel nor the animator.
    if (!panel) return;
    currentPanel = panel;
    panel->Init();
    if (animator) animator->setTrigger(panel->panelTrigger);
}

void UnlockInfoPanelManager::TriggerNextState() {
    // A close request still waiting in the animator would shut the new panel as soon as it came
    // in.
    if (animator) animator->resetTrigger(kCloseTrigger);
    TriggerNextState(GetNextUnlockPanel());
}

// currentPanel still names the old panel after this; it changes when the closing state ends and
// TriggerNextState runs.
void UnlockInfoPanelManager::ExitCurrentUnlocks() {
    if (animator) animator->setTrigger(kCloseTrigger);
}

bool UnlockInfoPanelManager::NewPanelAvaible() {
    UnlockInfoPanel* next = GetNextUnlockPanel();
    if (!next && !currentPanel) return false;
    // Also true when a panel is up but none should follow, since null differs from the current
    // one; that panel then has to close.
    return next != currentPanel.get() || (currentPanel && currentPanel->HasUpdated());
}

// The set passed in is not used, because the panels ask SpecialsData themselves. The refresh is
// limited to the time when the mission screen is the current menu and the panel shown depends on
// the set.
void UnlockInfoPanelManager::OnActiveSetChanged(RareSetData*) {
    const Hollowfield* root = Hollowfield::Instance();
    if (root && root->GetCurrentMenu() == MissionSetMenu::kMenuName && currentPanel &&
        currentPanel->rareSetDependant)
        UpdateUnlocks();
}

void UnlockInfoPanelManager::DelayUnlock() {
    startRoutine(DelayUpdatePopup(), "DelayUpdatePopup");
}

// Waits for all popups to go, so the panel does not change behind the one that announces the
// purchase.
engine::Routine UnlockInfoPanelManager::DelayUpdatePopup() {
    while (script_popupManager::PopupsActive()) co_await engine::fixedStep();
    UpdateUnlocks();
}

// ---- UnlockWeaponInfo

void UnlockWeaponInfo::Init(const WeaponRow* row, bool promo) {
    // Both fields are stored before GetCost reads them. A null row is stored as well, so
    // HasUpdated can compare against it, while the texts keep their old contents.
    data = row;
    isPromo = promo;
    if (!row) return;
    setText(name, StringExtensions::Localize(row->MenuData.TitleName));
    setText(desc, StringExtensions::Localize(row->MenuData.DescriptionName));
    setText(cost, StringExtensions::FormatCurrency(GetCost()));
    showImage(imageLoader.get(), row->MenuData);
}

// Without a row or an unlock manager the cost is 0. PurchaseWeapon returns early in both cases, so
// that 0 is never charged.
int UnlockWeaponInfo::GetCost() const {
    const script_unlockManager* u = unlocks();
    return u && data ? u->GetWeaponCost(data->Index, isPromo) : 0;
}

void UnlockWeaponInfo::FastUnlockWeapon() {
    const script_perkManager* p = perks();
    if (!data) return;
    // A balance equal to the price is enough: 500 buys at 500, while 499 leads to the no-coins
    // popup.
    if ((p ? p->GetNumTokens() : Money::GetAmount()) < GetCost())
        CantAfford();
    else
        PurchaseWeapon();
}

// Payment comes first, then the unlock, then the popup, so a refused spend leaves no trace. The
// index is copied at the start and stays that of the bought weapon even if the panel is refilled
// on the way.
void UnlockWeaponInfo::PurchaseWeapon() {
    script_perkManager* p = perks();
    script_unlockManager* u = unlocks();
    if (!p || !u || !data) return;
    const int index = data->Index;
    // A spend the wallet refuses unlocks nothing.
    if (!p->PayForWeapon(GetCost(), u->GetInternalWeaponName(index), index, true)) return;
    UIHelpers::UpdateTokenCounter();
    u->WeaponBought(index, script_unlockManager::WeaponUnlockSource::Fast_Purchase_Unlock);
    if (script_popupManager* popups = script_popupManager::Instance())
        if (auto* shown =
                dynamic_cast<WeaponUnlockedPopup*>(popups->LaunchPopup(POPUPS::WEAPON_UNLOCKED, true)))
            shown->Populate(index);
    // The panel is not refreshed directly: the manager above it waits for the popup launched here
    // to go.
    if (engine::Transform* t = transform().parent())
        if (auto* manager = t->gameObject().getComponentInParent<UnlockInfoPanelManager>())
            manager->DelayUnlock();
}

void UnlockWeaponInfo::CantAfford() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LauncNoCoinsPopup("TXT_PERKPOPUPINFO");
}

// ---- the panels

void UnlockMissionInfo::Init() {
    const script_unlockManager* u = unlocks();
    // Stored before the range test, so HasUpdated has something to compare even when nothing can
    // be drawn. The mode number is also the index into modeUnlocks and into ModeTypes.
    nextUnlock = u ? u->GetNextModeUnlock() : -1;
    if (!u || nextUnlock < 0 || std::size_t(nextUnlock) >= u->modeUnlocks.size()) return;
    missionSet.SetCount(u->modeUnlocks[std::size_t(nextUnlock)]);
    if (titlePanel && nextUnlock < int(std::size(ModeMissionComponent::ModeTypes)))
        titlePanel->SetToggleState(std::string_view(ModeMissionComponent::ModeTypes[nextUnlock]));
}

int UnlockMissionInfo::MissionsTillUnlock() {
    const script_unlockManager* u = unlocks();
    if (!u || u->GetNextModeUnlock() == -1) return -1;
    return u->GetNextModeUnlockLevel();
}

bool UnlockMissionInfo::HasUpdated() {
    const script_unlockManager* u = unlocks();
    // Falls back on -1 as Init does, so a missing manager is not taken for a change.
    return nextUnlock != (u ? u->GetNextModeUnlock() : -1);
}

int UnlockMissionWeapon::WeaponID() {
    const script_unlockManager* u = unlocks();
    return u ? u->GetNextLockedWeapon() : -1;
}

// Passes false for promo, so this panel does not ask for the sale price.
void UnlockMissionWeapon::Init() {
    UnlockWeaponInfo::Init(WeaponData::Instance().Get(WeaponID()), false);
    missionSet.SetCount(MissionsTillUnlock());
}

// Once all mission weapons are unlocked, the -1 takes this panel out of the competition.
int UnlockMissionWeapon::MissionsTillUnlock() {
    const script_unlockManager* u = unlocks();
    if (!u || u->AllMissionWeaponsUnlocked()) return -1;
    return u->GetNextWeaponUnlockLevel();
}

bool UnlockMissionWeapon::HasUpdated() {
    // Compares the addresses of table rows, not their contents, so the table must keep its rows in
    // place while a panel is up.
    return WeaponData::Instance().Get(WeaponID()) != data;
}

// Takes the first row in table order that has an ID, is not premium, is still locked and belongs
// to the active rare set's category. The table keeps ownership of the row. Null, when the set is
// used up or missing, removes the panel through MissionsTillUnlock.
const WeaponRow* UnlockCoinWeapon::GetCoinWeapon() {
    const SpecialsData::Data* set = SpecialsData::Instance().GetRareSetData();
    const script_unlockManager* u = unlocks();
    if (!set || !u) return nullptr;
    for (const auto& row : WeaponData::Instance().Info()) {
        if (!row || row->ID.empty() || row->UnlockData.IsPremium) continue;
        if (u->IsWeaponUnlocked(row->ID) || row->MenuData.TabCategory != set->ID) continue;
        return row.get();
    }
    return nullptr;
}

void UnlockCoinWeapon::Init() {
    const WeaponRow* row = GetCoinWeapon();
    // The sale is looked up by the weapon's category, and the answer decides which price GetCost
    // asks for.
    const bool sale = row && SpecialsData::Instance().IsItemOnSale(row->MenuData.TabCategory);
    UnlockWeaponInfo::Init(row, sale);
    SetupIcon();
}

// A coin weapon is not tied to a mission number, so a fixed key gives it its place among the other
// panels.
int UnlockCoinWeapon::MissionsTillUnlock() {
    return GetCoinWeapon() ? kSortKey : -1;
}

bool UnlockCoinWeapon::HasUpdated() {
    return GetCoinWeapon() != data;
}

void RareSetIcon::SetupIcon(engine::GameObject* set, const std::string& rareSetPrefabPath) {
    const SpecialsData::Data* rare = SpecialsData::Instance().GetRareSetData();
    if (!set || !rare) return;
    const std::string icon = rare->iconPrefabArmoryname;
    engine::Transform& parent = set->transform();
    if (parent.childCount() > 0) {
        engine::GameObject& first = parent.child(0)->gameObject();
        // An instance carries its prefab's name with "(Clone)" added, so a match means the right
        // icon is already there and is kept.
        if (first.name() != icon + "(Clone)") {
            first.transform().setParent(nullptr);  // gone from the set now, destroyed at the frame's end
            engine::destroy(first);
        }
    }
    // Counts on the detachment above: destruction comes later, so a child left in place would keep
    // the count at 1 and the new icon would not be made.
    if (parent.childCount() == 0)
        PrefabInstantiationHelpers::CreatePrefabFromName(rareSetPrefabPath + icon, &parent, true);
}

void UnlockDailyChallenge::Init() {
    missionSet.SetCount(MissionsTillUnlock());
}

// The manager's own mission number serves as the key and, through Init, as the number shown;
// nothing is subtracted from it.
int UnlockDailyChallenge::MissionsTillUnlock() {
    const DailyChallengeManager* dcm = challenges();
    if (!dcm || dcm->MissionsUntilDCComplete()) return -1;
    return dcm->appearAfterMissionSet;
}

void UpsellRareSet::Init() {
    const WeaponPackRow* pack =
        WeaponPackData::Instance().GetByRareSet(SpecialsData::Instance().GetRareSetData());
    // A missing pack costs just the picture; it is logged, and the set's icon is still put up.
    if (pack)
        showImage(imageLoader.get(), pack->menuData);
    else
        engine::Log::error("[UpsellRareSet] the active rare set has no weapon pack");
    SetupIcon();
}

// ---- WeaponUnlockedPopup

void WeaponUnlockedPopup::Init() {
    // The menu is emptied before the button is added, so that showing the popup again does not
    // pile up entries.
    ResetBaseMenu();
    if (nextBtn) AddBaseMenuButton(nextBtn.get(), 0, true);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
    if (engine::Transform* t = transform().find("img_weapon_pickup")) {
        t->gameObject().setActive(true);
        // Switches the whole subtree back on, whatever an earlier showing left hidden.
        for (auto* child : t->gameObject().getComponentsInChildren<engine::Transform>(true))
            child->gameObject().setActive(true);
        if (auto* b = t->gameObject().getComponent<engine::UIButton>()) b->Hide(false);
    }
}

// Called by the purchase after the popup is launched, as Init does not know the weapon. An unknown
// index leaves text and picture as they were and sends no event.
void WeaponUnlockedPopup::Populate(int weaponIndex) {
    const WeaponRow* row = WeaponData::Instance().Get(weaponIndex);
    if (!row) return;
    setText(unlockText, StringExtensions::Localize(row->MenuData.TitleName));
    showImage(weaponImage.get(), row->MenuData);
    // A step of 0 or less means that this popup reports nothing.
    if (m_funnelProgressionOnShow > 0)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, m_funnelProgressionOnShow);
}

void WeaponUnlockedPopup::update() {
    script_popup::update();
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    // Without a root nothing can veto the press, so it cancels.
    if (!root || root->CanHitBack()) Cancel();
}

void WeaponUnlockedPopup::Dismiss() {
    script_popup::Dismiss();
    if (m_funnelProgressionOnDisable > 0)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, m_funnelProgressionOnDisable);
}

// ---- ModeUnlockPopup

void ModeUnlockPopup::Init() {
    ResetBaseMenu();
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
}

// Filled in by the popup manager after the launch, since Init is not given the mode. The hint
// follows the input device: press with a controller connected, tap without.
void ModeUnlockPopup::Populate(int mode) {
    const bool pad = ControllerInputManager::IsControllerConnected();
    setActive(textTap, !pad);
    setActive(textPress, pad);
    setActive(textAny, false);
    anyKeyToDismiss = false;
    if (!modeName) return;
    const std::pair<engine::UIButton*, const char*> modes[] = {{massacre.get(), "TXT_MASSACRE"},
                                                               {hardcore.get(), "TXT_HARDCORE"},
                                                               {flashlight.get(), "TXT_FLASHLIGHT_WHITE"}};
    // Modes run from 1 and the array from 0: mode 2 turns on entry 1, hardcore, turns the other
    // two off and shows its name. The range test must come before the indexing below.
    if (mode < 1 || mode > 3) return;
    for (int k = 0; k < 3; ++k)
        if (modes[k].first) modes[k].first->gameObject().setActive(k == mode - 1);
    modeName->setText(StringExtensions::Localize(modes[mode - 1].second));
}

void ModeUnlockPopup::SelectButton() {
    engine::Log::info("[ModeUnlockPopup] the popup should be dismissed");
    if (script_popupManager* popups = script_popupManager::Instance()) popups->DismissPopup();
}

// ---- UnlockWeaponsPopup

void UnlockWeaponsPopup::awake() {
    script_popup::awake();
    engine::Transform* parent = transform().parent();
    engine::Transform* grand = parent ? parent->parent() : nullptr;
    // The transition component is looked for exactly two levels up, so moving this popup in the
    // hierarchy breaks the link.
    if (!grand) {
        engine::Log::error("Could not find menuTransition in parent");
        return;
    }
    m_menuTransitions = grand->gameObject().getComponent<script_menuTransition>();
}

void UnlockWeaponsPopup::Init() {
    if (input) input->InitialiseInput();
    isPopup = true;
}

// Sets the text and the input delay alone. It does not call the overload without parameters, so
// the input setup and isPopup have to come from there.
void UnlockWeaponsPopup::Init(const std::string& text) {
    setText(textContainer, StringExtensions::Localize(text));
    DisableInputDelay();
}

void UnlockWeaponsPopup::Cancel() {
    if (script_popupManager* popups = script_popupManager::Instance()) popups->DismissPopup();
}

// The current popup is dismissed before the store is launched, and storeMenu is set in between so
// that the value is in place when the store comes up. Without a popup manager nothing is changed.
void UnlockWeaponsPopup::Store() {
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return;
    popups->DismissPopup();
    if (Hollowfield* root = Hollowfield::Instance()) root->storeMenu = 1;
    popups->LaunchPopup(POPUPS::STORE, true);
}
