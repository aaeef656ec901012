/*
 * Shows a mission's goals, pays for a finished mission and leads on to the perks panel or the
 * front end. Control passes back and forth with the animator: CheckGoals merely sets a trigger,
 * and the mission-complete state then calls OnAllGoalsComplete, which books the reward, raises the
 * level, deals new goals and has the popup manager launch a popup. Booked coins reach the wallet
 * later, when AwardTokens runs on the perk manager. Until then the Next and Back buttons are held
 * off, and ReturnPending covers the case where the road itself ends in the front end.
 */
#include "progression/missions/MissionSetMenu.h"

#include <string>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdManager.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/missions/MicroGoalData.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/PerksCanvasManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/perks/script_perksMenu.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_gameGUI.h"
#include "run/script_restarter.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "ui/MenuInputRegister.h"
#include "ui/UIAudioManager.h"
#include "ui/UIHelpers.h"
#include "ui/popups/PopupConfigManager.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_ImageLoader.h"
#include "ui/script_menuTransition.h"
#include "weapons/tables/WeaponData.h"

namespace {
using POPUPS = script_popupManager::POPUPS;

// Prefers the manager under "GUICamera" and searches the whole scene if that object or its
// component is missing. The result can still be null, so callers test it.
engine::SpritePanelManager* uiPanels() {
    if (engine::GameObject* gui = engine::GameObject::find("GUICamera"))
        if (auto* m = gui->getComponentInChildren<engine::SpritePanelManager>(true)) return m;
    return engine::Engine::current().findObjectOfType<engine::SpritePanelManager>(true);
}

// Every goal of the mission achieved; a mission without any goal (slots left empty past the last
// mission) is not one to pay.
bool missionDone(const script_microgoalManager& m) {
    // With slots {goal, empty, empty} any becomes true and GoalsAchieved decides; with three empty
    // slots the answer is false whatever GoalsAchieved says.
    bool any = false;
    for (int i = 0; i < script_microgoalManager::NUM_ACTIVE_GOALS; ++i) any = any || m.GetActiveGoal(i);
    return any && m.GoalsAchieved();
}

// The coin balance, from the perk manager when there is one and from Money otherwise.
// MissionCompletePopup::AwardTokens reads it before and after an award, so both readings must come
// from the same source.
int wallet() {
    const script_perkManager* p = hf::core::manager<script_perkManager>();
    return p ? p->GetNumTokens() : Money::GetAmount();
}
}  // namespace

namespace hf::progression {
// Both ways out of the run scene end here: ReturnToMenu, and DelayReturnToMenu after the
// challenge's intro. The panel to open is handed over through the local profile, because the
// objects of this scene do not outlast it. The load comes last, once popups, goals, pause state
// and input have been settled.
void LeaveForFrontEnd(const std::string& panelName) {
    dailychallenge::CloseRunPopups();
    // The goals as they stand go with the scene: a run still going beneath the screen may have
    // moved them since the screen's last save.
    if (script_microgoalManager* m = hf::core::manager<script_microgoalManager>()) m->SaveActiveGoals();
    PlayerProfile::SetLocalString(PlayerProfile::LocalId::SHOW_PANEL, panelName);
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::RunStart);
    if (script_restarter* restarter = script_restarter::AppRegistry()) restarter->Clear();
    AdManager::RequestAndPreloadBanners();
    engine::Input::setMultiTouchEnabled(false);
    // "Loading" is just a stop on the way, so the real target is named before that scene is
    // loaded.
    if (Hollowfield* root = Hollowfield::Instance()) root->SetNextScene("UI");
    engine::Engine::current().loadScene("Loading");
}
}  // namespace hf::progression

// ---- MissionSetMenu

MissionSetMenu* MissionSetMenu::Open(bool animate) {
    engine::SpritePanelManager* panels = uiPanels();
    engine::SpritePanel* panel = panels ? panels->FindPanel(kPanel) : nullptr;
    if (!panel) {
        engine::Log::error("[MissionSetMenu] the scene has no panel \"MissionSets\"");
        return nullptr;
    }
    panels->BringIn(*panel);
    // A panel that lacks this component also makes the result null, though by then the panel has
    // been brought in.
    auto* menu = panel->gameObject().getComponent<MissionSetMenu>();
    if (menu) menu->Init(animate);
    return menu;
}

void MissionSetMenu::start() {
    // Opened by the results flow or the perks screen, it was initialised already.
    if (!initialised_) Init(true);
    // Keeps the skip handlers from being added twice if start runs again. The lambda below
    // captures a bare this, so a handler must not outlive the menu.
    if (subscribed_) return;
    subscribed_ = true;
    for (const auto& bar : bars)
        if (bar) skipTokens_.push_back(bar->goalSkipped.add([this] { OnGoalSkipped(); }));
}

void MissionSetMenu::onDestroy() {
    for (std::size_t i = 0; i < bars.size() && i < skipTokens_.size(); ++i)
        if (bars[i]) bars[i]->goalSkipped.remove(skipTokens_[i]);
    skipTokens_.clear();
}

// The poll is tied to the state named "Idle", so the trigger is not set again while the completion
// road plays. Escape takes the same way as the Back button; when a root exists, its CanHitBack can
// veto the press.
void MissionSetMenu::update() {
    // A goal finished while the screen idles (a run still going under it) starts the road too.
    if (animator && animator->currentState(0).name == "Idle") CheckGoals();
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    if (root && !root->CanHitBack()) return;
    OnModeClicked();
}

// Runs on each opening, from Open or, failing that, from start, so it must stay repeatable. Input
// and the two leave buttons are switched off here and come back through MissionIdleBehaviour; the
// animator is set going last, when the bars, the unlock panel and the goals are ready.
void MissionSetMenu::Init(bool animate) {
    initialised_ = true;
    if (auto* canvas = engine::Engine::current().findObjectOfType<PerksCanvasManager>()) canvas->FixRed();
    gameObject().setActive(true);
    // UnlockInfoPanelManager::OnActiveSetChanged compares the current menu with this name; without
    // it a change of the rare set would not refresh the unlock panel.
    if (Hollowfield* root = Hollowfield::Instance()) root->SetCurrentMenu(std::string(kMenuName));
    if (panelManager) panelManager->Init();
    RefreshUI();
    if (script_microgoalManager* m = hf::core::manager<script_microgoalManager>()) m->SaveActiveGoals();
    CheckGoals();
    if (mainCamera) mainCamera->setEnabled(true);
    if (inputManager) {
        // The first button of the last row is pointed at the UIButton found under armoryNode. Both
        // emptiness tests are needed, since back() and front() on an empty vector are undefined.
        if (armoryNode && !inputManager->rowData.empty() && !inputManager->rowData.back().buttons.empty())
            inputManager->rowData.back().buttons.front().button =
                armoryNode->getComponentInChildren<engine::UIButton>(true);
        inputManager->SetButtonsEnabled(false);
    }
    // The idle state gives Next and Back back once the bars have filled and any road has run.
    if (animator) SetLeaveButtonsEnabled(false);
    if (animator) {
        // The bool is the reverse of the parameter: the results flow passes true and gets
        // skip_animation false. It is set before the trigger so that the transition already sees
        // it.
        animator->setBool("skip_animation", !animate);
        animator->setTrigger("initialized");
        // Steps the animator at once, so that the flag and trigger are taken up now and not on a
        // later frame.
        animator->update(0.01f);
    }
}

// Bar i shows goal slot i. Without a mission manager each goal is null and the bars are hidden.
// Populate is called with that null too, so it has to accept one.
void MissionSetMenu::RefreshUI() {
    UpdateMissionInfo();
    script_microgoalManager* m = hf::core::manager<script_microgoalManager>();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (!bars[i]) continue;
        script_microgoals* goal = m ? m->GetActiveGoal(int(i)) : nullptr;
        bars[i]->gameObject().setActive(goal != nullptr);  // a slot left empty past the last mission
        bars[i]->Populate(goal);
    }
}

void MissionSetMenu::UpdateMissionInfo() {
    script_microgoalManager* m = hf::core::manager<script_microgoalManager>();
    if (!m) return;
    // The level counts from zero and the screen from one: level 4 is shown as mission 5.
    // MissionCompletePopup::Init shows the level without the +1, because it has been raised by
    // then.
    missionCounter.SetCount(m->GetMicrogoalLevel() + 1);
    if (rewardValue) rewardValue->setText("+" + StringExtensions::FormatCurrency(m->GetTokenValue()));
}

// Pays nothing itself. It asks the animator for the mission-complete state, whose entry runs
// OnAllGoalsComplete, so the payment stays tied to the animation. Without an animator nothing is
// triggered.
void MissionSetMenu::CheckGoals() {
    script_microgoalManager* m = hf::core::manager<script_microgoalManager>();
    if (m && animator && missionDone(*m)) animator->setTrigger("trigger_all_goals_complete");
}

// A skip may have been the last open goal, so the check comes first. The focus then moves on
// through this class's own override, which passes over inactive buttons.
void MissionSetMenu::OnGoalSkipped() {
    CheckGoals();
    MoveDownATier(false, -1, -1, false);
}

// The order matters. The reward is booked before the level rises, so it is the finished mission's
// value. Unlock and countdown checks follow the rise, and DoTask follows them, because the popup
// tests read the recent weapon, the recent mode and the current challenge. RefreshUI comes last
// and shows the new mission.
void MissionSetMenu::OnAllGoalsComplete() {
    script_microgoalManager* m = hf::core::manager<script_microgoalManager>();
    // The state is reached only through the all-goals trigger; a mission with an open goal is
    // never paid.
    if (!m || !missionDone(*m)) {
        engine::Log::error("[MissionSetMenu] the mission has open goals; nothing is paid");
        return;
    }
    if (script_perkManager* p = hf::core::manager<script_perkManager>())
        p->AddTokensEarned(m->GetTokenValue(), Money::Origin::Mission_Accomplished);
    // From here the finished goals are replaced, so missionDone stops holding for them and a
    // second call would stop at the test above instead of paying twice. The save follows at once,
    // so that the new level and goals are kept together.
    m->IncrementMicrogoalLevel();
    m->ProcessAll();
    m->SaveActiveGoals();
    if (script_unlockManager* u = hf::core::manager<script_unlockManager>()) {
        u->CheckWeaponUnlocks();
        u->GenerateUpsellWeapon();
        u->CheckModeUnlocks();
    }
    if (DailyChallengeManager* dcm = hf::core::manager<DailyChallengeManager>()) dcm->CheckCountdownTimer();
    if (missionCompletePopupManager) missionCompletePopupManager->DoTask();
    RefreshUI();
    ++completionRoads;
}

// In the "UI" scene the screen is one menu among others and the parent's transition switches back
// to the main one. Elsewhere a scene change is needed. While a return is pending the press is
// dropped: DelayReturnToMenu still has the reward to pay and will leave by itself.
void MissionSetMenu::OnModeClicked() {
    if (ReturnPending()) return;
    if (engine::Engine::current().activeSceneName() == "UI") {
        engine::Transform* parent = transform().parent();
        auto* switcher = parent ? parent->gameObject().getComponent<script_menuTransition>() : nullptr;
        if (switcher) switcher->Main();
        return;
    }
    ReturnToMenu("DailyChallengeMenu");
}

void MissionSetMenu::ReturnToMenu(const std::string& panelName) {
    hf::progression::LeaveForFrontEnd(panelName);
}

// Works through its refusals first, then switches to the perks panel without a scene load. Because
// the menu deactivates itself at the end, a second press fails the first test.
void MissionSetMenu::OnNextClicked() {
    if (!gameObject().activeInHierarchy()) return;
    // A finished mission is paid, and its road run, before the screen can be left.
    if (const script_microgoalManager* m = hf::core::manager<script_microgoalManager>(); m && missionDone(*m))
        return;
    // Once OnAllGoalsComplete has dealt new goals, the test above no longer holds although the
    // popup may still be up; the state name covers that stretch.
    if (animator && animator->currentState(0).name == "MissionComplete") return;
    if (ReturnPending()) return;
    const Hollowfield* root = Hollowfield::Instance();
    // A player past the first playthrough sends no event.
    if (root && root->playthroughs <= 1)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 13);
    // The canvas mode is set before the panel comes in and before nextMenu is initialised, so
    // neither starts in another mode.
    if (auto* canvas = engine::Engine::current().findObjectOfType<PerksCanvasManager>())
        canvas->SetUIMode(PerksCanvasManager::UIMode::Canvas);
    else
        engine::Log::error("[MissionSetMenu] the scene has no canvas perks screen");
    // A manager wired in the scene wins; the lookup is the fallback.
    engine::SpritePanelManager* panels = panelMan ? panelMan.get() : uiPanels();
    if (panels) panels->BringIn("PerksMenu");
    if (nextMenu) nextMenu->Init();
    gameObject().setActive(false);
    OfferNotifications();
}

// The popup rule is asked last, after the cheaper refusals, so it is not consulted on Android TV
// or when notifications are already on. An offer is also dropped, not queued, while another popup
// is active.
void MissionSetMenu::OfferNotifications() {
    // While notifications are off and the popup's rule allows; the popup counts its showings.
    PopupConfigManager* rules = PopupConfigManager::ForAppRoot();
    if (!rules || AndroidTVHelpers::IsAndroidTV() ||
        PlayerProfile::GetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED) != 0 ||
        !rules->ShouldShowPopup("ENABLE_NOTIFICATIONS"))
        return;
    script_popupManager* popups = script_popupManager::Instance();
    if (popups && !script_popupManager::PopupsActive())
        popups->LaunchPopup(script_popupManager::POPUPS::ENABLE_NOTIFICATIONS, true);
}

// Without a popup manager nothing can be pending, so the buttons are not blocked.
bool MissionSetMenu::ReturnPending() const {
    return missionCompletePopupManager && missionCompletePopupManager->ReturnPending();
}

// The names are paths below this menu's transform. A button that is not found is passed over
// without a log, so a renamed node would keep whatever state it had.
void MissionSetMenu::SetLeaveButtonsEnabled(bool on) {
    for (const char* name : {"buttons/ButtonNext", "buttons/ButtonBack"})
        if (engine::Transform* t = transform().find(name))
            if (auto* b = t->gameObject().getComponent<engine::UIButton>()) b->setControlIsEnabled(on);
}

// Moving down lowers the tier index. From tier 1 the caller's arguments are dropped and the next
// tier is entered at its end; from other tiers they are passed on.
void MissionSetMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                   bool usePrevTierButton) {
    if (currentTier == 1)
        BaseMenu::MoveDownATier(true, -1, -1, false);
    else
        BaseMenu::MoveDownATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
    // If the move landed on an inactive button, it goes on. Say tier 3 moves to 2 and that button
    // is hidden: with tier 1 valid, the call repeats from 2. Tier 0 ends the chain, as does an
    // invalid tier below, so the focus can rest on a hidden button there.
    Button* focused = GetButton(currentTier, currentButton);
    if (currentTier > 0 && focused && !focused->gameObject().activeSelf() && IsValidTier(currentTier - 1))
        MoveDownATier(false, -1, -1, false);
}

// The mirror of MoveDownATier, without a special tier. MAX_BUTTON_TIERS is 6, so tier 5 is the
// last and the chain of hidden buttons ends there.
void MissionSetMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                 bool usePrevTierButton) {
    BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
    Button* focused = GetButton(currentTier, currentButton);
    if (currentTier < MAX_BUTTON_TIERS() - 1 && focused && !focused->gameObject().activeSelf() &&
        IsValidTier(currentTier + 1))
        MoveUpATier(false, -1, -1, false);
}

// Coming back to the screen replays its entry with the animation skipped. UpdateUnlocks is used
// and not Init, so the current unlock panel stays unless something changed meanwhile.
void MissionSetMenu::OnFocus() {
    if (animator) {
        animator->setBool("skip_animation", true);
        animator->setTrigger("initialized");
    }
    if (panelManager) panelManager->UpdateUnlocks();
}

// ---- the animator's states

void MissionIdleBehaviour::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                        int layer) {
    const script_microgoalManager* m = hf::core::manager<script_microgoalManager>();
    auto* menu = animator.gameObject().getComponent<MissionSetMenu>();
    // Something is left to pay: a finished mission, or a road still on its way to the front end.
    const bool pending = (m && missionDone(*m)) || (menu && menu->ReturnPending());
    // Set on both paths, since the tiered input handled below and these two buttons are switched
    // separately.
    if (menu) menu->SetLeaveButtonsEnabled(!pending);
    // The early return leaves out the base class's entry step, which belongs to an idle screen
    // that takes input.
    if (pending) {
        if (auto* input = animator.gameObject().getComponent<MenuInputRegister>())
            input->SetButtonsEnabled(false);
        return;
    }
    InputControlBehaviour::onStateEnter(animator, state, layer);
}

// The buttons go off before the road runs. The popup is launched within OnAllGoalsComplete, so the
// first onStateUpdate already finds it active; if none came up, that update closes the state.
void MissionCompleteBehaviour::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (auto* menu = animator.gameObject().getComponent<MissionSetMenu>()) {
        menu->SetLeaveButtonsEnabled(false);
        menu->OnAllGoalsComplete();
    }
    // The behaviour can be entered again for a later mission, so the flag is cleared on each
    // entry.
    dismised = false;
}

void MissionCompleteBehaviour::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                             int) {
    // The road ends in the front end when the challenge's intro was shown: it stays here until
    // the scene goes.
    const auto* menu = animator.gameObject().getComponent<MissionSetMenu>();
    if (menu && menu->ReturnPending()) return;
    // The flag stops the closing trigger from being set again on the frames before the animator
    // leaves the state.
    if (!script_popupManager::PopupsActive() && !dismised) DismissState(animator);
}

// Chooses between two exits. If the unlock panel is out of date the closing state comes next, and
// MissionSetCloseBehaviour fetches the new panel as that state ends; otherwise the screen goes
// straight to idle.
void MissionCompleteBehaviour::DismissState(engine::Animator& animator) {
    auto* menu = animator.gameObject().getComponent<MissionSetMenu>();
    UnlockInfoPanelManager* panels = menu ? menu->panelManager.get() : nullptr;
    animator.setTrigger(panels && panels->NewPanelAvaible() ? "trigger_unlock_close"
                                                            : "trigger_return_to_idle");
    dismised = true;
}

// The next panel is chosen on leaving the state, not on entering it, so the old one keeps its
// contents while it closes.
void MissionSetCloseBehaviour::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                           int) {
    if (auto* menu = animator.gameObject().getComponent<MissionSetMenu>())
        if (menu->panelManager) menu->panelManager->TriggerNextState();
}

// ---- MissionCompletePopupManager

MissionCompletePopupManager::MissionCompletePopupManager() {
    // Ties each kind to a function that tests and launches in one go. True means a popup is up and
    // ends the search; false must leave nothing behind, so that the queue can try the next kind.
    // The priority is not set by the order of these lines.
    launchDefinitions[POPUP_TYPES::WEAPON_UNLOCK] = [this] { return WeaponUnlockPopup(); };
    launchDefinitions[POPUP_TYPES::MODE_UNLOCK] = [this] { return ModeUnlockPopup(); };
    launchDefinitions[POPUP_TYPES::MILESTONE_COMPLETE] = [this] { return MilstoneCompletePopup(); };
    launchDefinitions[POPUP_TYPES::MISSION_COMPLETE] = [this] { return MissionCompletePopup(); };
    launchDefinitions[POPUP_TYPES::DC_UNLOCKED] = [this] { return DCUnlockedPopup(); };
}

// The record changes only after a successful launch, so a refused popup is neither counted nor
// remembered.
bool MissionCompletePopupManager::launch(POPUPS kind) {
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups || !popups->LaunchPopup(kind, true)) return false;
    lastLaunched = kind;
    ++launched;
    return true;
}

// The test stands before launch in the chain, because launch shows the popup as a side effect. An
// index of 0 or below counts as no weapon.
bool MissionCompletePopupManager::WeaponUnlockPopup() {
    const script_unlockManager* u = hf::core::manager<script_unlockManager>();
    return u && u->GetRecentUnlockedWeapon() > 0 && launch(POPUPS::MISSION_WEAPON_COMPLETED);
}

bool MissionCompletePopupManager::ModeUnlockPopup() {
    const script_unlockManager* u = hf::core::manager<script_unlockManager>();
    if (!u || u->GetRecentModeUnlocked() == -1 || !launch(POPUPS::MODE_UNLOCK)) return false;
    script_popupManager* popups = script_popupManager::Instance();
    // The leading :: is needed: inside this class the plain name means the member function, not
    // the popup class.
    if (auto* shown = dynamic_cast<::ModeUnlockPopup*>(popups ? popups->GetActivePopup() : nullptr))
        shown->Populate(u->GetRecentModeUnlocked());
    // This popup does not pay the mission's reward: it is paid as the popup comes.
    if (script_perkManager* p = hf::core::manager<script_perkManager>(); p && p->PendingTokens() > 0) {
        p->AwardTokens();
        UIHelpers::UpdateTokenCounter();
    }
    return true;
}

// The level was raised before the popups are tried, so after the mission shown as 5 it is entry 5
// that is looked up.
bool MissionCompletePopupManager::MilstoneCompletePopup() {
    const script_microgoalManager* m = hf::core::manager<script_microgoalManager>();
    return m && MicroGoalData::Instance().GetCoinData(m->GetMicrogoalLevel()).milestone &&
           launch(POPUPS::MILESTONE_COMPLETED);
}

// Has no condition of its own, so it holds whenever the popup can be launched; a kind ranked
// behind it is reached only if that launch fails.
bool MissionCompletePopupManager::MissionCompletePopup() {
    return launch(POPUPS::MISSION_COMPLETED);
}

// Comes up while a challenge exists whose intro has not been seen. Unlike the other kinds it does
// not lead back to the mission screen, but on to the front end once the popup is closed.
bool MissionCompletePopupManager::DCUnlockedPopup() {
    DailyChallengeManager* dcm = hf::core::manager<DailyChallengeManager>();
    if (!dcm || !dcm->GetCurrentDailyChallenge() || dcm->HasSeenIntro()) return false;
    if (!launch(POPUPS::DAILY_CHALLENGE_INTRO)) return false;
    script_popupManager* popups = script_popupManager::Instance();
    // Raised before the routine starts, because the routine lowers it at its end; in the other
    // order the flag could stay up for good.
    returnPending_ = true;
    startRoutine(DelayReturnToMenu(popups ? popups->GetActivePopup() : nullptr), "DelayReturnToMenu");
    return true;
}

// The popup is taken by value, so the routine holds its own reference across the waits. A null or
// inactive popup ends the wait at once. Pending coins are paid before the scene change.
engine::Routine MissionCompletePopupManager::DelayReturnToMenu(engine::Ref<script_popup> popup) {
    while (popup && popup->gameObject().activeSelf()) co_await engine::fixedStep();
    if (DailyChallengeManager* dcm = hf::core::manager<DailyChallengeManager>()) dcm->CheckCountdownTimer();
    // This popup does not pay the mission's reward; it is paid before the scene goes.
    if (script_perkManager* p = hf::core::manager<script_perkManager>(); p && p->PendingTokens() > 0) {
        p->AwardTokens();
        UIHelpers::UpdateTokenCounter();
    }
    hf::progression::LeaveForFrontEnd("DailyChallengeMenu");
    // Lowered after the leave has been asked for, so Next and Back stay blocked through the
    // payment and the request.
    returnPending_ = false;
}

// ---- MissionCompletePopup

void MissionCompletePopup::Init() {
    // The popup can be shown more than once, so the paid sum and the closing flag start afresh; a
    // closing_ left true would make Cancel do nothing.
    GenericPopup::Init();
    coinsPaid = 0;
    closing_ = false;
    // No +1 here: the level already went up, so after the mission shown as 5 it reads 5, the
    // number of the mission just done.
    if (const script_microgoalManager* m = hf::core::manager<script_microgoalManager>())
        missionCounter.SetCount(m->GetMicrogoalLevel());
    SetUpCurrencyNodes();
    for (const auto& part : components)
        if (part) part->Init();
    if (auto* clipsOn = getComponent<engine::Animation>()) clipsOn->play(introAnimName);
}

// Must run while the reward is still unpaid, since the wallet is taken as the balance before it.
// With 500 in the wallet and a reward of 100, the texts read 100, 600 and 500.
void MissionCompletePopup::SetUpCurrencyNodes() {
    const script_perkManager* p = hf::core::manager<script_perkManager>();
    const int r = p ? p->GetPerkTokensEarned(true) : 0;
    const int w = wallet();
    // Added in 64 bits because two ints can overflow. A wallet of 2147483600 plus 100 gives
    // 2147483700, which is above INT32_MAX and is shown as 2147483647.
    const long long total = (long long)r + w;
    for (const auto& t : rewardCoins)
        if (t) t->setText(StringExtensions::FormatCurrency(r));
    for (const auto& t : totalCoins)
        if (t)
            t->setText(StringExtensions::FormatCurrency(std::int32_t(total > INT32_MAX ? INT32_MAX : total)));
    for (const auto& t : totalCoinsPreReward)
        if (t) t->setText(StringExtensions::FormatCurrency(w));
}

void MissionCompletePopup::Cancel() {
    // Pressed again while closing, the outro would start over and the popup never close.
    if (closing_) return;
    closing_ = true;
    if (auto* clipsOn = getComponent<engine::Animation>()) clipsOn->play(outroAnimName);
    startRoutine(DelayExit(), "DelayExit");
}

// Cancel only starts the outro; the popup is dismissed here, when the clip has ended. Without an
// Animation component that happens at once.
engine::Routine MissionCompletePopup::DelayExit() {
    auto* clipsOn = getComponent<engine::Animation>();
    while (clipsOn && clipsOn->isPlaying()) co_await engine::fixedStep();
    Dismiss();
}

void MissionCompletePopup::AwardTokens() {
    script_perkManager* p = hf::core::manager<script_perkManager>();
    if (!p || p->PendingTokens() <= 0) return;
    const int before = wallet();
    p->AwardTokens();
    // The change of the wallet is recorded and not the pending amount, because the doubler can
    // make them differ: 100 pending, doubled, takes 500 to 700 and adds 200. A second call finds
    // nothing pending and returns early.
    coinsPaid += wallet() - before;
    UIHelpers::UpdateTokenCounter();
}

void MissionCompletePopup::PlaySoundEffect(std::string clipName) {
    if (PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED) == 1) return;
    auto* source = getComponent<engine::AudioSource>();
    if (!source) return;
    source->ignoreListenerVolume = true;
    // The search does not stop at the first match, so clips sharing a name sound together. An
    // unknown name plays nothing.
    for (const auto& c : clips)
        if (c && c->name == clipName) source->playOneShot(c);
}

// ---- the popup's parts

void ProgresssionMissionComponent::Init() {
    const script_trackables* stats = script_trackables::GetInstance();
    const int distance = stats ? stats->totalDistance : 0;
    const int kills = stats ? stats->totalKills : 0;
    for (auto [animator, total] :
         {std::pair{distanceText.get(), distance}, std::pair{killsText.get(), kills}}) {
        if (!animator) continue;
        // Digits are counted on the plain number, not on the formatted text: 12345 gives 5, and a
        // total of 0, also used when there are no stats, gives 1.
        animator->digits = int(std::to_string(total).size());
        animator->defaultText = StringExtensions::FormatInterger(std::int32_t(total));
    }
}

void ModeMissionComponent::Init() {
    const script_unlockManager* u = hf::core::manager<script_unlockManager>();
    const int mode = u ? u->GetRecentModeUnlocked() : -1;
    // ModeTypes has four entries, so 0 to 3 pass: mode 2 selects "HARDCORE". With -1 or 4 the
    // panel keeps its state.
    if (titlePanel && mode >= 0 && mode < int(std::size(ModeTypes)))
        titlePanel->SetToggleState(std::string_view(ModeTypes[mode]));
}

// Without an unlock manager or a table row the picture is left alone. The three calls keep the
// order used by showImage for the unlock panels: type, refresh, then state.
void WeaponMissionComponent::Init() {
    const script_unlockManager* u = hf::core::manager<script_unlockManager>();
    const WeaponRow* row = u ? WeaponData::Instance().Get(u->GetRecentUnlockedWeapon()) : nullptr;
    if (!imageLoader || !row) return;
    imageLoader->imageType(row->MenuData.ImageType);
    imageLoader->UpdatePrefabImage();
    imageLoader->SetToggleState(row->MenuData.ImageStateName);
}
