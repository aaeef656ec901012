/*
 * Runs the popups as a stack, held by one manager that Instance creates on demand. ShowPopup puts
 * a popup on top, hides the one beneath and may pause the run; DismissTop takes it off, and
 * DeactivatePopup, at once or after the out clip, brings back the popup or menu panel below.
 * Between those two halves currentPopup still names the closing popup. A popup doesn't take itself
 * off: Dismiss asks the manager, which answers through Dismissed. The paused flag decides which
 * input mode a dismissal returns to, and pausePending_ blocks dismissals while a pause is on its
 * way.
 */
#include "ui/popups/script_popupManager.h"

#include <algorithm>
#include <cctype>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/loading/script_asyncLoading.h"
#include "core/localisation/StringTable.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/FacebookPlugin.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Screen.h"
#include "engine/ui/Driver.h"
#include "engine/ui/ScreenPlacement.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteUIManager.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "ui/ScreenChecks.h"
#include "ui/UIAudioManager.h"
#include "ui/UIHelpers.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/PopupConfigManager.h"
#include "ui/script_uiCamera.h"

namespace {

// The game's one upper-casing rule, so accented letters are capitalised too.
std::string upper(std::string_view text) {
    return script_asyncLoading::UpperText(text);
}

// The legacy clip of the popup to play now, when it has one and the time scale is 1.
engine::AnimationState* playableClip(script_popup& popup, const std::string& clip) {
    auto* anim = popup.gameObject().getComponent<engine::Animation>();
    // Null tells both callers to go without animation: ShowPopup then pauses at once and
    // DismissTop deactivates at once.
    if (!anim || engine::Time::timeScale() != 1.0f) return nullptr;
    return anim->state(clip);
}

}  // namespace

// ---- script_popup ------------------------------------------------------------------------------

void script_popup::awake() {
    const std::string& objectName = gameObject().name();
    // A name already set wins. With a prefix of "p_", an object called "p_shop" would get the name
    // "shop".
    if (name.empty() && objectName.starts_with(popupPrefix)) name = objectName.substr(popupPrefix.size());
    StartInputDelay();
    isBeingDismissed = false;
}

void script_popup::start() {
    isBeingDismissed = false;
}

// Keeps the buttons off for inputDelay seconds after the popup appears, so the tap that opened it
// can't press one. With a controller there is no delay, and enabling the buttons undoes a delay
// begun earlier.
void script_popup::StartInputDelay() {
    if (ControllerInputManager::IsControllerConnected()) {
        isBeingDelayed = false;
        EnableButtons(true);
        return;
    }
    EnableButtons(false);
    // Real time, since a popup that pauses the run changes the time scale and the delay must still
    // end.
    startTime = engine::Time::realtimeSinceStartup();
    isBeingDelayed = true;
}

void script_popup::update() {
    // With startTime 10 and inputDelay 0.5, the first update at 10.5 or later enables the buttons.
    if (isBeingDelayed && engine::Time::realtimeSinceStartup() >= startTime + inputDelay) DisableInputDelay();
}

void script_popup::DisableInputDelay() {
    isBeingDelayed = false;
    EnableButtons(true);
}

void script_popup::EnableButtons(bool on) {
    for (engine::UIButton* b : gameObject().getComponentsInChildren<engine::UIButton>(false))
        b->setControlIsEnabled(on);
}

void script_popup::Init() {
    ResetBaseMenu();
    // Controller navigation covers the buttons under buttonGroup, or else under a child named
    // "buttons"; with neither, the menu stays empty.
    engine::GameObject* group = buttonGroup.get();
    if (!group) {
        if (engine::Transform* t = transform().find("buttons")) group = &t->gameObject();
    }
    if (group) {
        for (engine::UIButton* b : group->getComponentsInChildren<engine::UIButton>(true))
            AddBaseMenuButton(b, 0, false, false);
    }
    ControllerInputManager::SetPopupDelegate(this, 0.75f);
    isPopup = true;
}

void script_popup::Dismiss() {
    engine::Log::info("script_popup Dismiss Called");
    if (isBeingDismissed) return;
    // Set before the manager is called, so a second request during the out clip returns above.
    // Dismissed clears it once the popup has gone.
    isBeingDismissed = true;
    script_popupManager* manager = script_popupManager::Instance();
    script_popup* dismissed = manager ? manager->DismissTop() : nullptr;
    // The manager dismisses the top popup only; when this one was not it (or the request was
    // ignored) this popup must stay dismissable.
    if (dismissed != this) isBeingDismissed = false;
    if (ControllerInputManager::IsControllerConnected() && script_moveAction::gameGoing())
        ControllerInputManager::AllowGamePausing(true);
}

void script_popup::Dismissed() {
    // Cleared before the listeners run: one of them may launch this popup again, and it has to be
    // dismissable then.
    isBeingDismissed = false;
    onDismissed.invoke();
}

// Runs when the popup above has closed. Neither Init nor the input delay is repeated, so the popup
// comes back as it was left.
void script_popup::OnNodeReactivated() {
    gameObject().setActive(true);
    if (auto* anim = gameObject().getComponent<engine::Animation>();
        anim && engine::Time::timeScale() == 1.0f)
        anim->play();
}

void script_popup::OnNodeDeactivated() {
    gameObject().setActive(false);
}

void script_popup::DismissButton() {
    // Acts on whichever popup is current, and through HandleBackButton, so popups that demand a
    // choice ignore the controller's back as well.
    if (script_popupManager* manager = script_popupManager::Instance()) manager->HandleBackButton();
}

// ---- GenericPopup ------------------------------------------------------------------------------

void GenericPopup::Init() {
    ResetBaseMenu();
    if (okButton) AddBaseMenuButton(okButton.get(), 0, true, true);
    ControllerInputManager::SetPopupDelegate(this, 0.0f);
    isPopup = true;
}

void GenericPopup::SetText(std::string_view text) {
    message_ = upper(text);
    if (textContainer) textContainer->setText(message_);
}

void GenericPopup::SetOkText(std::string_view text) {
    if (okText) okText->setText(upper(text));
}

void GenericPopup::DisableAndHideButton() {
    if (okButton) {
        okButton->Hide(true);
        if (engine::Transform* t = okButton->transform().find("txt_ok")) t->gameObject().setActive(false);
    }
    if (textContainer) {
        engine::Transform& t = textContainer->transform();
        engine::Vec3 p = t.position();
        p.y = 0.0f;
        t.setPosition(p);
    }
}

// ---- the manager -------------------------------------------------------------------------------

script_popupManager* script_popupManager::Instance() {
    if (!s_instance) Spawn();
    return s_instance.get();
}

script_popupManager* script_popupManager::Spawn() {
    if (s_instance) return s_instance.get();
    engine::Engine& eng = engine::Engine::current();
    engine::GameObject* object = nullptr;
    if (eng.hasTemplate(kTemplate)) {
        object = eng.instantiate(kTemplate);
    } else {
        object = &engine::GameObject::create(std::string(kTemplate));
        object->addComponent<script_popupManager>();
    }
    if (!object) return nullptr;
    // Translation, button sounds and camera placement happen once, at creation, and only when a
    // GUICamera exists at that moment.
    if (engine::GameObject::find("GUICamera")) {
        Hollowfield* root = Hollowfield::Instance();
        if (root && root->strings)
            UIHelpers::TranslateTree(object->transform(), *root->strings);
        else
            engine::Log::error("[PopupManager] Cannot translate popup UI strings, UIHelpers not found");
        hf::ui::AddButtonSounds(*object);
        // The tree's screen placements are seen through the UI camera and scaled with it, once.
        if (script_uiCamera* camera = script_uiCamera::Instance()) {
            for (auto* placement : object->getComponentsInChildren<engine::ScreenPlacement>(true))
                placement->renderCamera = camera->getComponent<engine::Camera>();
            camera->RecursiveScreenPlacementUpdate(object->transform());
        }
    }
    object->setName(std::string(kTemplate));
    object->dontDestroyOnLoad();
    if (auto* manager = object->getComponent<script_popupManager>(); manager && !s_instance)
        s_instance = manager;
    return s_instance.get();
}

bool script_popupManager::PopupsActive() {
    // Reads s_instance directly, so asking doesn't create a manager. A popup still playing its out
    // clip counts as active.
    return s_instance && s_instance->currentPopup;
}

void script_popupManager::awake() {
    // A second manager destroys its own object and leaves the first with its stack untouched.
    if (s_instance && s_instance.get() != this) {
        engine::destroy(gameObject());
        return;
    }
    s_instance = this;
    activePopups.clear();
    paused = false;
    launchInternetConnectionPopup = false;
    TestPopup = POPUPS::NUM_GAME_POPUPS;
}

void script_popupManager::update() {
    if (TestPopup != POPUPS::NUM_GAME_POPUPS) {
        const POPUPS pop = TestPopup;
        TestPopup = POPUPS::NUM_GAME_POPUPS;
        LaunchPopup(pop, true);
    }
}

void script_popupManager::onDestroy() {
    // A duplicate destroyed by awake must not clear the pointer to the real manager.
    if (s_instance.get() == this) s_instance.reset();
}

// The enum value is the slot in popups: with 10 slots, 0 to 9 are valid. An index outside or an
// empty slot is logged and gives null with the stack unchanged, so callers test the result.
script_popup* script_popupManager::LaunchPopup(POPUPS pop, bool init) {
    const int index = int(pop);
    if (index < 0 || index >= int(popups.size())) {
        engine::Log::error("ERROR: Accessing popups array out of bounds. Popups length=" +
                           std::to_string(popups.size()) + " Index used=" + std::to_string(index));
        return nullptr;
    }
    script_popup* popup = popups[std::size_t(index)].get();
    if (!popup) {
        engine::Log::error(
            "ERROR: Popup NOT found! Check the array Popups in PopupManager found in the scene, you may be "
            "missing a link to a valid popup - " +
            engine::name(pop));
        return nullptr;
    }
    ShowPopup(*popup, init);
    return popup;
}

void script_popupManager::ShowPopup(script_popup& popup, bool init) {
    // The popup below keeps its place in activePopups and is reactivated when this one goes. A
    // popup launched twice takes two places and needs two dismissals.
    if (currentPopup) currentPopup->OnNodeDeactivated();
    currentPopup = &popup;
    activePopups.push_back(&popup);
    popup.gameObject().setActive(true);
    popup.StartInputDelay();
    if (!popup.MecanimControlled()) {
        // -1 means no clip plays; a clip of length 0 still counts as one. During a run no in clip
        // is tried, so the pause isn't held up.
        float inLength = -1.0f;
        if (!script_moveAction::gameGoing()) {
            if (engine::AnimationState* clip = playableClip(popup, GetInAnimName())) {
                inLength = clip->length();
                popup.gameObject().getComponent<engine::Animation>()->play(GetInAnimName());
            }
        }
        // Reads the input mode before the switch to POPUP below; after it this test would no
        // longer hold and nothing would pause.
        if (popup.pauseGame && ControllerInputManager::GetInputMode() == INPUT_MODE::GAMEPLAY) {
            if (inLength >= 0.0f) {
                // A 0.5 second clip puts the pause off by 0.5 seconds, so a changed time scale
                // can't stop the clip halfway. DismissTop refuses requests until then.
                pausePending_ = true;
                startRoutine(DelayedPause(inLength), "DelayedPause");
            } else {
                PauseGame();
            }
        }
    }
    if (init) popup.Init();
    ControllerInputManager::SwitchInputMode(INPUT_MODE::POPUP);
    // Only a popup alone on the stack may replace the menu panel. One that doesn't replace it, or
    // lies on another popup, gets the blocker instead.
    if (activePopups.size() == 1 && popup.replaceCurrentMenu) {
        if (engine::SpritePanel* panel = engine::ui::currentPanel(engine::Engine::current())) {
            hiddenPanel_ = panel;
            panel->gameObject().setActive(false);
        }
    } else {
        ShowBlocker(true);
    }
    // The popup is modal: what lies under it takes no taps until the stack is empty.
    engine::SpriteUIManager::current().setCover(&gameObject());
}

void script_popupManager::ShowBlocker(bool on) {
    if (!inputBlocker) return;
    auto* panel = inputBlocker->getComponent<engine::SpritePanel>();
    if (on) {
        inputBlocker->setActive(true);
        if (panel && !panel->isShowing()) panel->BringIn(true, false);
    } else {
        if (panel && panel->isShowing()) panel->Dismiss(true, false);
        inputBlocker->setActive(false);
    }
    if (auto* blocker = inputBlocker->getComponent<script_inputblocker>()) blocker->update();
}

engine::Routine script_popupManager::DelayedPause(float seconds) {
    co_await engine::seconds(seconds);
    pausePending_ = false;
    PauseGame();
}

void script_popupManager::PauseGame() {
    // A pausing popup pauses like the pause menu: flag, time scale and audio.
    script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Disable();
    paused = true;
}

void script_popupManager::UnPauseGame() {
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::Menu);
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Enable();
    paused = false;
}

void script_popupManager::DismissPopup() {
    DismissTop();
}

// Returns the popup taken off, or null when there was none or the request was refused;
// script_popup::Dismiss compares the result with itself.
script_popup* script_popupManager::DismissTop() {
    // Closing now would let the delayed pause land after its popup had gone.
    if (pausePending_ || !currentPopup) return nullptr;
    // Popups destroyed with their scene leave dead entries.
    while (!activePopups.empty() && !activePopups.back()) activePopups.pop_back();
    if (activePopups.empty()) {
        currentPopup.reset();
        return nullptr;
    }
    script_popup* popup = activePopups.back().get();
    if (hf::ui::ScreenChecks* checks = hf::ui::ScreenChecks::Find())
        checks->BeforeLeave(popup->gameObject(), "popup " + engine::name(KindOf(popup)));
    if (currentPopup->disablesHUD) {
        if (script_HUDMenu* hud = script_HUDMenu::instance()) hud->OnPopupClose();
    }
    // Off the stack now, deactivated later: while the out clip plays, IsPopupLaunched is already
    // false for a popup launched once, but IsPopupActive is still true.
    activePopups.pop_back();
    engine::AnimationState* out = nullptr;
    // Animator-driven popups and the PERK_TOKENS one get no legacy clip and go to DeactivatePopup
    // in this same call.
    if (!popup->MecanimControlled() && KindOf(popup) != POPUPS::PERK_TOKENS)
        out = playableClip(*popup, GetOutAnimName());
    if (out) {
        const float length = out->length();
        popup->gameObject().getComponent<engine::Animation>()->play(GetOutAnimName());
        startRoutine(DelayedDeactivate(popup, length), "DelayedDeactivate");
    } else {
        DeactivatePopup(popup);
    }
    // Uses paused before UnPauseGame below clears it, so closing the popup that paused the run
    // returns input to GAMEPLAY, not MENU.
    ControllerInputManager::SwitchInputMode(paused ? INPUT_MODE::GAMEPLAY : INPUT_MODE::MENU);
    // The pause lasts while a pausing popup is still up, not only until the next dismissal.
    if (paused) {
        // With a pausing popup under one that doesn't pause, the first dismissal finds the lower
        // one and stays paused; the second finds none and resumes.
        const bool pausingLeft = std::any_of(activePopups.begin(), activePopups.end(),
                                             [](const auto& p) { return p && p->pauseGame; });
        if (!pausingLeft) UnPauseGame();
    }
    return popup;
}

// The Ref covers a popup destroyed during its clip: DeactivatePopup then gets null, yet still
// restores what lies beneath.
engine::Routine script_popupManager::DelayedDeactivate(engine::Ref<script_popup> popup, float seconds) {
    co_await engine::seconds(seconds);
    DeactivatePopup(popup.get());
}

void script_popupManager::DeactivatePopup(script_popup* popup) {
    if (popup) {
        if (!popup->MecanimControlled()) popup->gameObject().setActive(false);
        // Listeners run before the stack is looked at, so a popup launched by one counts as still
        // up and the menu isn't brought back over it.
        popup->Dismissed();
    }
    while (!activePopups.empty() && !activePopups.back()) activePopups.pop_back();
    if (activePopups.empty()) {
        // Tested before currentPopup is reset, because the last popup tells whether a menu panel
        // was hidden for it.
        if (currentPopup && currentPopup->replaceCurrentMenu && hiddenPanel_) {
            hiddenPanel_->gameObject().setActive(true);
            hiddenPanel_.reset();
        }
        currentPopup.reset();
        ShowBlocker(false);
        if (auto* ui = engine::SpriteUIManager::find(); ui && ui->cover() == &gameObject())
            ui->setCover(nullptr);
    } else {
        currentPopup = activePopups.back();
        currentPopup->OnNodeReactivated();
        if (currentPopup->replaceCurrentMenu && activePopups.size() == 1) ShowBlocker(false);
    }
    // One follow-up per closing, the connection message first. With both flags set, this closing
    // starts the download error and the next one the Kiip message.
    if (launchInternetConnectionPopup) {
        launchInternetConnectionPopup = false;
        LaunchDownloadErrorPopup();
    } else if (shouldLaunchKiipPopup) {
        shouldLaunchKiipPopup = false;
        LaunchAllowKiipRewardsPopup();
    } else {
        ControllerInputManager::SwitchInputMode(paused ? INPUT_MODE::GAMEPLAY : INPUT_MODE::MENU);
    }
}

// The slot index is the kind. NUM_GAME_POPUPS stands for null or a popup in no slot.
script_popupManager::POPUPS script_popupManager::KindOf(const script_popup* popup) const {
    if (!popup) return POPUPS::NUM_GAME_POPUPS;
    for (std::size_t i = 0; i < popups.size(); ++i)
        if (popups[i].get() == popup) return POPUPS(int(i));
    return POPUPS::NUM_GAME_POPUPS;
}

// True means a popup was up and the press is used, even when that popup ignores it; false means
// there was no popup to take it.
bool script_popupManager::HandleBackButton() {
    if (!currentPopup) return false;
    script_popup* top = currentPopup.get();
    auto slotIs = [&](POPUPS kind) { return GetPopupOfType(kind) == top; };
    if (slotIs(POPUPS::PERK_TOKENS)) {
        top->Cancel();
    } else if (slotIs(POPUPS::CONTROLS) || slotIs(POPUPS::ZOMBIE_PACK) || slotIs(POPUPS::PROFILE_CONFLICT) ||
               slotIs(POPUPS::PROFILE_CONFLICT_CONFIRM)) {
        // these popups want an explicit choice
    } else {
        top->Cancel();
    }
    return true;
}

void script_popupManager::OnInputBlocker() {
    if (currentPopup && currentPopup->tapToDimiss && currentPopup->Ready()) currentPopup->Dismiss();
}

script_popup* script_popupManager::GetPopupOfType(POPUPS pop) const {
    const int index = int(pop);
    if (index < 0 || index >= int(popups.size())) return nullptr;
    return popups[std::size_t(index)].get();
}

bool script_popupManager::IsPopupActive(POPUPS pop) const {
    script_popup* popup = GetPopupOfType(pop);
    return popup && popup == currentPopup.get();
}

// Counts popups lying under others too, while IsPopupActive looks at the current one alone.
bool script_popupManager::IsPopupLaunched(POPUPS pop) const {
    script_popup* popup = GetPopupOfType(pop);
    return popup && std::any_of(activePopups.begin(), activePopups.end(),
                                [&](const auto& p) { return p.get() == popup; });
}

void script_popupManager::ResetPopupButtons() {
    ControllerInputManager::UpdateButtonStates();
}

void script_popupManager::OnPopupCloseToGameplay() {
    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);
}

void script_popupManager::OnPopupCloseToMenu() {
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
}

// ---- launch operations -------------------------------------------------------------------------

std::string script_popupManager::translate(const std::string& id) const {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : id;
}

GenericPopup* script_popupManager::LaunchGenericPopup(const std::string& msgId) {
    // LaunchPopup runs Init first, then the text is set. A GENERIC slot holding another popup type
    // is shown all the same, but the caller gets null.
    auto* popup = dynamic_cast<GenericPopup*>(LaunchPopup(POPUPS::GENERIC, true));
    if (popup) popup->SetText(translate(msgId));
    return popup;
}

void script_popupManager::LaunchInternetConnectionPopup() {
    LaunchGenericPopup("TXT_INTERNETCONNECTION");
}

// With the freemium features off, description is shown as a plain message. Otherwise the popup
// gets Init twice: the common one from LaunchPopup, then the one that takes the description.
void script_popupManager::LauncNoCoinsPopup(const std::string& description) {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->deactivateFreemiumFeatures) {
        LaunchGenericPopup(description);
        return;
    }
    if (script_popup* popup = LaunchPopup(POPUPS::PERK_TOKENS, true)) popup->Init(description);
}

void script_popupManager::LaunchDarkenator(bool allowCancel) {
    if (script_popup* popup = LaunchPopup(POPUPS::DARKENATOR, true)) popup->tapToDimiss = allowCancel;
}

void script_popupManager::DismissDarkenator() {
    if (GetPopupOfType(POPUPS::DARKENATOR) && IsPopupLaunched(POPUPS::DARKENATOR)) DismissPopup();
}

void script_popupManager::LaunchFacebookConnectPopup() {
    if (AndroidTVHelpers::IsAndroidTV()) return;
    LaunchPopup(POPUPS::DIVIZAVIDO, true);
    if (PopupConfigManager* rules = PopupConfigManager::ForAppRoot()) rules->PopupShown("FACEBOOK_CONNECT");
}

void script_popupManager::ForceLaunchFacebookConnectPopup() {
    // Has no TV check; it holds back only for a player already logged in. A missing plugin counts
    // as logged out.
    if (const FacebookPlugin* social = hf::core::manager<FacebookPlugin>(); social && social->IsLoggedIn())
        return;
    LaunchPopup(POPUPS::DIVIZAVIDO, true);
    if (PopupConfigManager* rules = PopupConfigManager::ForAppRoot()) rules->PopupShown("FACEBOOK_CONNECT");
}

void script_popupManager::LaunchNoVideoAdsPopup() {
    startRoutine(LaunchVideoAdsUnavailablePopup(engine::Time::timeScale() > 0.0f ? kFollowUpDelay : 0.0f),
                 "LaunchVideoAdsUnavailablePopup");
}

engine::Routine script_popupManager::LaunchVideoAdsUnavailablePopup(float seconds) {
    if (seconds > 0.0f) co_await engine::seconds(seconds);
    LaunchPopup(POPUPS::NO_MORE_VIDEOS, true);
}

// msgId is taken by value because the routine outlives the call; a reference to the caller's
// temporary string would dangle after the wait.
engine::Routine script_popupManager::DelayedGeneric(std::string msgId, float seconds) {
    co_await engine::seconds(seconds);
    LaunchGenericPopup(msgId);
}

void script_popupManager::LaunchDownloadErrorPopup() {
    startRoutine(DelayedGeneric("TXT_DOWNLOADFAILED", kFollowUpDelay), "LaunchDownloadErrorPopup");
}

void script_popupManager::LaunchIncompatibleDLCPopup() {
    startRoutine(DelayedGeneric("TXT_DOWNLOADINCOMPATIBLE", kFollowUpDelay), "LaunchIncompatibleDLCPopup");
}

void script_popupManager::LaunchAllowKiipRewardsPopup() {
    startRoutine(DelayedGeneric("TXT_KIIP", kFollowUpDelay), "LaunchAllowKiipRewardsPopup");
}

void script_popupManager::NoWifiPopup() {
    startRoutine(DelayedGeneric("TXT_VIDEO_ADS_WIFI", kFollowUpDelay), "NoWifiPopup");
}

// ---- blockers ----------------------------------------------------------------------------------

void script_inputblocker::start() {
    // A panel set in advance is kept. The update below runs at once, so the background matches the
    // panel from the start.
    if (!bspanel) bspanel = gameObject().getComponent<engine::SpritePanel>();
    update();
}

void script_inputblocker::update() {
    if (!background) return;
    const bool on = !bspanel || bspanel->isShowing();
    background->gameObject().setActive(on);
    // The whole screen, above every menu: a finger anywhere outside the popup lands here.
    if (on)
        background->setScreenRect(
            engine::Rect{0.0f, 0.0f, float(engine::Screen::width()), float(engine::Screen::height())},
            kBlockerDepth);
}

void script_inputblocker::OnTap() {
    if (script_popupManager* manager = script_popupManager::Find()) manager->OnInputBlocker();
}

void OldUIBlocker::onEnable() {
    // One flag, not a count: with several blockers the last enable or disable decides.
    engine::SpriteUIManager::current().blockInput = true;
}

void OldUIBlocker::onDisable() {
    engine::SpriteUIManager::current().blockInput = false;
}

void OldUIBlocker::update() {
    engine::Log::info(std::string("[OldUIBlocker] blockInput = ") +
                      (engine::SpriteUIManager::current().blockInput ? "true" : "false"));
}

// Lets an animator-driven popup close when its state ends: DismissTop plays no clip for it, so
// leaving the state is what calls Dismiss.
void DismissPopupAnimBehaviour::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    if (auto* popup = animator.gameObject().getComponent<script_popup>()) popup->Dismiss();
}
