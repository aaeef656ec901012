/*
 * Runs the perk selection screen shown before a run and turns taps on its buttons into the perk
 * choice held by script_perkManager. A button's position in perkButtons is the number of its PERK,
 * and that link carries every lookup between the two. On start a returning player gets the panel
 * and Init, while a first-time player sees it only as a cover for the pre-cache, after which the
 * run begins by itself. From the panel, Forward checks that the wallet covers the chosen perks and
 * then starts the run through Play or the front end's transition. The flags preventPlayInput and
 * leavingScreen hold Back and Forward off while a video is pending or the screen is already being
 * left.
 */
#include "progression/perks/script_perksMenu.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/loading/script_precache.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engagement/InterstitialManager.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteToggle.h"
#include "platform/Advertising.h"
#include "progression/perks/PerksCanvasManager.h"
#include "run/RunStarter.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_restarter.h"
#include "store/Money.h"
#include "store/WatchVideoHelpers.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_menuTransition.h"

namespace {

using Ads = Tavlin::Advertising::Advertising;

// A null button gives a null toggle, so callers can pass an empty slot of perkButtons and need
// only test the result.
engine::SpriteToggle* toggleOf(engine::UIButton* btn) {
    return btn ? btn->getComponentInChildren<engine::SpriteToggle>(true) : nullptr;
}

// Finds the label by the child name "txt_equipped". A button without that child yields null, and
// the label setters then do nothing.
engine::SpriteText* equippedLabel(engine::UIButton* btn) {
    if (!btn) return nullptr;
    engine::Transform* t = btn->transform().find("txt_equipped");
    return t ? t->gameObject().getComponent<engine::SpriteText>() : nullptr;
}

// The panel manager the menu's panel belongs to.
engine::SpritePanelManager* parentPanels(const engine::Behaviour& menu) {
    return menu.gameObject().getComponentInParent<engine::SpritePanelManager>();
}

}  // namespace

bool script_perksMenu::ModePerksDefinition::ContainsPerk(PERK perk) const {
    return std::find(perks.begin(), perks.end(), perk) != perks.end();
}

// The string table is picked up in start, so a call made before that, or without an app root,
// falls back to the general lookup.
std::string script_perksMenu::Translate(const std::string& id) const {
    if (strings) return strings->Translate(id);
    return StringExtensions::Localize(id);
}

// Matches by pointer and returns the slot, which callers cast straight to a PERK; -1 means the
// control is not a perk button. Reordering perkButtons would therefore attach buttons to different
// perks.
int script_perksMenu::ButtonIndex(const engine::UIButton* control) const {
    for (std::size_t i = 0; i < perkButtons.size(); ++i)
        if (perkButtons[i].get() == control) return int(i);
    return -1;
}

void script_perksMenu::awake() {
    BaseMenu::awake();
    // The events are static and can outlive this menu, so each handler tests its reference before
    // calling in. The tokens are kept because onDestroy needs them to unsubscribe.
    engine::Ref<script_perksMenu> self(this);
    watchedToken_ = InterstitialManager::OnVideoWatched().add([self] {
        if (self) self->OnVideoWatched();
    });
    readyToken_ = Ads::VideoReady().add([self] {
        if (self) self->OnVideoReady();
    });
    rewardedToken_ = InterstitialManager::OnVideoRewarded().add([self] {
        if (self) self->OnVideoRewarded();
    });
}

void script_perksMenu::onDestroy() {
    InterstitialManager::OnVideoWatched().remove(watchedToken_);
    Ads::VideoReady().remove(readyToken_);
    InterstitialManager::OnVideoRewarded().remove(rewardedToken_);
    if (popupHeard_) popupHeard_->onDismissed.remove(popupToken_);
    // buttonTokens_ runs parallel to perkButtons, one token per slot. Its own size is checked as
    // well because it stays empty when start has not run.
    for (std::size_t i = 0; i < perkButtons.size() && i < buttonTokens_.size(); ++i)
        if (perkButtons[i]) perkButtons[i]->RemoveInputDelegate(buttonTokens_[i]);
}

void script_perksMenu::start() {
    perkManager = script_perkManager::instance();
    PerksCanvasManager = ::PerksCanvasManager::Find();
    Hollowfield* root = Hollowfield::Instance();
    strings = root ? root->strings.get() : nullptr;
    if (perkManager && Money::GetAmount() < perkManager->PerkTokensCommitted()) leavingScreen = true;

    buttonTokens_.clear();
    for (const auto& btn : perkButtons) {
        if (!btn) {
            // An empty slot still takes a token, so that index i keeps meaning the same button in
            // both lists when onDestroy removes the delegates.
            buttonTokens_.push_back(0);
            continue;
        }
        engine::Ref<script_perksMenu> self(this);
        engine::Ref<engine::UIButton> control(btn.get());
        buttonTokens_.push_back(btn->AddInputDelegate([self, control](engine::POINTER_INFO& ptr) {
            if (self && control && ptr.evt == engine::POINTER_INFO::INPUT_EVENT::TAP)
                self->PerkToggled(control.get());
        }));
    }

    // Two ways in: with the first run completed the panel is brought in and set up, otherwise the
    // code further down pre-caches and lets PrecacheCallback start the run without any perk
    // choice.
    if (root && root->HasCompleteFirstGameRun()) {
        script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Death);  // the flag only
        if (blackOverlay)
            if (auto* r = blackOverlay->getComponent<engine::Renderer>()) r->setEnabled(false);
        // Buttons are switched and placed before the panel comes in, so it does not appear with
        // another mode's perks. Init repeats both steps because it must also work on its own.
        SwapPerksBasedOnMode();
        if (const ModePerksDefinition* def = GetCurrentPerks()) UpdatePerkPositioning(*def);
        // A returning player enters the run scene on the perks screen.
        if (engine::SpritePanelManager* panels = parentPanels(*this))
            if (auto* panel = getComponent<engine::SpritePanel>()) panels->BringIn(*panel, true, false);
        if (PerksCanvasManager) PerksCanvasManager->SetUIMode(::PerksCanvasManager::UIMode::Canvas);
        Init();
        return;
    }
    // The callback holds a reference and tests it, since the menu may be gone by the time the
    // pre-cache ends.
    gameObject().addComponent<script_precache>().Init([self = engine::Ref<script_perksMenu>(this)] {
        if (self) self->PrecacheCallback();
    });
    SwapPerksBasedOnMode();
    if (const ModePerksDefinition* def = GetCurrentPerks()) UpdatePerkPositioning(*def);
}

void script_perksMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    // The back key is the screen's only while it is shown: in a run it pauses.
    const engine::SpritePanelManager* panels = parentPanels(*this);
    if (!panels || !panels->currentPanel() || panels->currentPanel() != getComponent<engine::SpritePanel>())
        return;
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->CanHitBack()) Back();
}

// Brings the whole screen in line with the current perk state and makes it accept input again.
// Selection, mode filter and cost label are refreshed in that order, so the cost shown no longer
// includes perks the mode does not offer.
void script_perksMenu::Init() {
    preventPlayInput = false;
    UpdateSelectedPerks();
    SwapPerksBasedOnMode();
    UpdatePerkCount();
    if (perkCostLabel && perkManager)
        perkCostLabel->setText(StringExtensions::FormatCurrency(perkManager->perksCost));
    engine::Input::setMultiTouchEnabled(false);
    leavingScreen = false;
    // The controller tiers are rebuilt from nothing: tier 0 takes the perk buttons that are
    // active, tier 1 the play button. This has to follow SwapPerksBasedOnMode, which decides which
    // buttons are active, and MoveDownATier depends on the play button being in tier 1.
    ResetBaseMenu();
    for (std::size_t i = 0; i < perkButtons.size(); ++i)
        if (perkButtons[i] && perkButtons[i]->gameObject().activeInHierarchy())
            AddBaseMenuButton(perkButtons[i].get(), 0, i == 0);
    if (playButton)
        if (engine::UIButton* play = playButton->ActiveBtn()) AddBaseMenuButton(play, 1, false);
    UpdateCTAButton();
    UpdateWatchVideoState(true);
    SetupReplayKitButton();
    if (perksEquipedOnEnteringMenu)
        ControllerInputManager::SetMenuDelegate(this, 0.5f, true);
    else
        ControllerInputManager::SetMenuDelegate(this, 0.0f, false, 1, 0);
    Hollowfield* root = Hollowfield::Instance();
    if (root) root->SetCurrentMenu("PerksMenu");
    UpdateWatchVideoRewardValue();
    if (root && root->GetPlaythroughs() <= 1)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 14);
    if (const ModePerksDefinition* def = GetCurrentPerks()) UpdatePerkPositioning(*def);
}

void script_perksMenu::Back() {
    // Setting leavingScreen before navigating makes a second press of back, or a play press right
    // after it, do nothing.
    if (preventPlayInput || leavingScreen) return;
    leavingScreen = true;
    if (PerksCanvasManager) PerksCanvasManager->NavToMissionsMenu();
}

void script_perksMenu::Forward() {
    if (preventPlayInput || leavingScreen) return;
    // Saved ahead of the price check, so the profile is written even when the start is refused for
    // lack of coins. That refusal returns before leavingScreen is set, which leaves the screen
    // usable.
    PlayerProfile::Save();
    if (perkManager && !perkManager->CanAffordPerk()) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->LauncNoCoinsPopup("TXT_CANTAFFORDLOADOUT");
        return;
    }
    leavingScreen = true;
    // In the front end the enclosing menu transition takes over; in the run scene the run is
    // started directly.
    if (Hollowfield::InFrontEnd()) {
        if (auto* switcher = gameObject().getComponentInParent<script_menuTransition>()) switcher->Play();
        return;
    }
    Play();
}

void script_perksMenu::Play() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->GetPlaythroughs() <= 1)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 15);
    ++runs;
    // When the run does not start, the method ends here and the panel is not dismissed.
    if (!RunStarter::StartRun()) return;
    script_HUDMenu* hud = hudMenu ? hudMenu.get() : script_HUDMenu::GetInstance();
    if (hud && hud->gameActive) {
        engine::Log::info("Game restarted, bringing in HUD menu");
    } else {
        if (engine::SpritePanelManager* panels = parentPanels(*this)) panels->Dismiss(true, false);
        engine::Log::info("Game restarted, dismissing perks menu");
    }
}

void script_perksMenu::NavToPlayingGameAttempt() {
    if (PerksCanvasManager) PerksCanvasManager->NavToPlayingGameAttempt();
}

void script_perksMenu::ReturnToMenu(const std::string& panelName) {
    // The panel name is stored under SHOW_PANEL and the next scene is set to "UI" before "Loading"
    // is loaded, so both are in place when the scene changes.
    PlayerProfile::SetLocalString(PlayerProfile::LocalId::SHOW_PANEL, panelName);
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::RunStart);
    if (script_restarter* registry = script_restarter::AppRegistry()) registry->Clear();
    AdManager::RequestAndPreloadBanners();
    engine::Input::setMultiTouchEnabled(false);
    if (Hollowfield* root = Hollowfield::Instance()) root->SetNextScene("UI");
    engine::Engine::current().loadScene("Loading");
}

// The first definition for the current mode wins. A mode without one gets the first definition in
// the list, so null comes back only when the list is empty.
const script_perksMenu::ModePerksDefinition* script_perksMenu::GetCurrentPerks() const {
    if (perkDefinitions.empty()) return nullptr;
    const Hollowfield::GAME_MODE mode = Hollowfield::CurrentMode();
    for (const auto& def : perkDefinitions)
        if (def.mode == mode) return &def;
    return &perkDefinitions.front();
}

// Changes more than visibility: a perk the mode does not offer is also switched off in the perk
// manager, so it cannot be charged for while its button is hidden. With no definitions at all,
// every button is hidden and every perk switched off.
void script_perksMenu::SwapPerksBasedOnMode() {
    const ModePerksDefinition* def = GetCurrentPerks();
    for (int p = 0; p < script_perkManager::kPerkCount && p < int(perkButtons.size()); ++p) {
        const bool offered = def && def->ContainsPerk(PERK(p));
        if (perkButtons[std::size_t(p)]) perkButtons[std::size_t(p)]->gameObject().setActive(offered);
        if (!offered && perkManager) perkManager->DisablePerk(PERK(p));
    }
}

// Spreads n buttons evenly around x = 0. With a spacing of 10, a scale of 2 and 3 buttons, the
// results are -20, 0 and 20; a single button lands on 0.
float script_perksMenu::RowPosition(float perkSpacing, float s, int i, int n) {
    return perkSpacing * s * float(i) - perkSpacing * s * float(n - 1) / 2.0f;
}

// Order in the row follows the definition's list, not the PERK numbers. A perk whose button,
// toggle or parent is missing is skipped but still counts in n, so its place stays as a gap.
void script_perksMenu::UpdatePerkPositioning(const ModePerksDefinition& currentPerks) {
    const int n = int(currentPerks.perks.size());
    for (int i = 0; i < n; ++i) {
        const std::size_t p = std::size_t(currentPerks.perks[std::size_t(i)]);
        engine::UIButton* btn = p < perkButtons.size() ? perkButtons[p].get() : nullptr;
        engine::SpriteToggle* t = toggleOf(btn);
        engine::Transform* holder = btn ? btn->transform().parent() : nullptr;
        if (!t || !holder) continue;
        const float s = t->transform().lossyScale().x;
        // The button's parent is moved rather than the button, and only in x; its y and z are
        // kept.
        engine::Vec3 at = holder->localPosition();
        at.x = RowPosition(perkSpacing, s, i, n);
        holder->setLocalPosition(at);
    }
}

// Redraws each toggle and label from the manager's state and notes whether anything was equipped,
// which Init uses to choose the controller setup.
void script_perksMenu::UpdateSelectedPerks() {
    perksEquipedOnEnteringMenu = false;
    const ModePerksDefinition* def = GetCurrentPerks();
    for (std::size_t p = 0; p < perkButtons.size() && p < std::size_t(script_perkManager::kPerkCount); ++p) {
        engine::UIButton* btn = perkButtons[p].get();
        const PERK perk = PERK(int(p));
        // Free is tested before active so that a free perk shows the free label instead of the
        // unequip one. It is also switched on here, without a tap, but only if the current mode
        // offers it.
        if (perkManager && perkManager->IsPerkFree(perk) && def && def->ContainsPerk(perk)) {
            ToggleButton(btn, true);
            FreeLabel(btn);
            perksEquipedOnEnteringMenu = true;
            perkManager->EnablePerk(perk);
        } else if (perkManager && perkManager->IsPerkActive(perk)) {
            ToggleButton(btn, true);
            UnequipLabel(btn);
            perksEquipedOnEnteringMenu = true;
        } else {
            ToggleButton(btn, false);
            EquipLabel(btn);
        }
    }
}

void script_perksMenu::UpdatePerkCount() {
    if (perkTokensLabel && perkManager)
        perkTokensLabel->setText(StringExtensions::FormatCurrency(perkManager->PerkTokensCommitted()));
}

// Free perks count too, so the call to action also shows when nothing selected costs coins.
void script_perksMenu::UpdateCTAButton() {
    if (playButton && perkManager) playButton->SetCallToAction(perkManager->NumPerksActive(true) > 0);
}

void script_perksMenu::UpdateWatchVideoState(bool overrideWatchState) {
    const bool enabled = WatchVideoHelpers::WatchVideosEnabled();
    const bool available = !(perkManager && perkManager->perksFree) &&
                           Ads::IsVideoAvailable(engine::name(InterstitialManager::IVIOrigin::PERKS));
    if (watchVideoButton) watchVideoButton->setActive(overrideWatchState && enabled && available);
    if (watchVideoInActive) watchVideoInActive->setActive(overrideWatchState && enabled && !available);
}

void script_perksMenu::UpdateWatchVideoRewardValue() {
    for (const auto& text : videoRewardValueTextNodes)
        if (text) WatchVideoHelpers::UpdateWatchVideoRewardValue(*text, true);
}

void script_perksMenu::SetupReplayKitButton() {
    // No screen recorder on this platform.
    if (ReplayButton) ReplayButton->setActive(false);
}

void script_perksMenu::SetupReplayToggle() {
    if (!ReplayButton) return;
    if (auto* t = ReplayButton->getComponentInChildren<engine::SpriteToggle>(true))
        t->SetToggleState(replayRecording_ ? "ON" : "OFF");
}

void script_perksMenu::OnReplayButtonPressed() {
    replayRecording_ = !replayRecording_;
    SetupReplayToggle();
}

void script_perksMenu::ToggleButton(engine::UIButton* btn, bool state) {
    if (engine::SpriteToggle* t = toggleOf(btn)) t->SetToggleState(state ? 1 : 0);
}

void script_perksMenu::FreeLabel(engine::UIButton* btn) {
    if (engine::SpriteText* l = equippedLabel(btn)) l->setText(Translate("TXT_FREE"));
}

void script_perksMenu::UnequipLabel(engine::UIButton* btn) {
    if (engine::SpriteText* l = equippedLabel(btn)) l->setText(Translate("TXT_UNEQUIP"));
}

void script_perksMenu::EquipLabel(engine::UIButton* btn) {
    if (engine::SpriteText* l = equippedLabel(btn)) l->setText(Translate("TXT_EQUIP"));
}

// Flips one perk in the manager and on its button together, then refreshes the total and the call
// to action. There is no price check here: a player may select more than the wallet holds, and
// Forward refuses the start.
void script_perksMenu::PerkToggled(engine::UIButton* control) {
    if (preventPlayInput) return;
    engine::SpriteToggle* t = toggleOf(control);
    const int p = ButtonIndex(control);
    if (!t || p < 0 || !perkManager) return;
    const PERK perk = PERK(p);
    // A free perk stays on; tapping it changes neither the toggle nor the manager.
    if (perkManager->IsPerkFree(perk)) return;
    if (t->StateNum() == 1) {
        perkManager->DisablePerk(perk);
        t->SetToggleState(0);
        EquipLabel(control);
    } else {
        perkManager->EnablePerk(perk);
        t->SetToggleState(1);
        UnequipLabel(control);
    }
    UpdatePerkCount();
    UpdateCTAButton();
}

void script_perksMenu::WatchVideo() {
    // Input is held back only if the video request was accepted; otherwise the screen stays as it
    // was.
    if (WatchVideoHelpers::WatchVideo(InterstitialManager::IVIOrigin::PERKS,
                                      InterstitialManager::Reward::PERKS))
        startRoutine(DelayInput(), "DelayInput");
}

// Keeps input off while an ad is ready, showing or has been shown, polling once per fixed step,
// and for five more seconds after all three have cleared. The first step is waited out before
// polling begins.
engine::Routine script_perksMenu::DelayInput() {
    SetInputEnabled(false);
    co_await engine::fixedStep();
    while (InterstitialManager::IsAdReady() || InterstitialManager::IsShowingAd() ||
           InterstitialManager::HasShownAd())
        co_await engine::fixedStep();
    co_await engine::seconds(5.0);
    SetInputEnabled(true);
}

engine::Routine script_perksMenu::LaunchCantAffordPerksPopup() {
    co_await engine::seconds(0.75);
    CantAffordPerksPopup();
}

void script_perksMenu::CantAffordPerksPopup() {
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return;
    popups->LauncNoCoinsPopup("TXT_CANTAFFORDLOADOUT");
    script_popup* popup = popups->GetActivePopup();
    if (!popup) return;
    // Drops the subscription to an earlier popup before taking a new one, because popupToken_ and
    // popupHeard_ can remember only a single popup.
    if (popupHeard_) popupHeard_->onDismissed.remove(popupToken_);
    popupHeard_ = popup;
    engine::Ref<script_perksMenu> self(this);
    popupToken_ = popup->onDismissed.add([self] {
        if (self) self->OnPerksPopupDissmissed(self->popupHeard_.get());
    });
}

// Clearing leavingScreen lets Back and Forward respond again. The subscription is removed and
// popupHeard_ emptied only for the popup being listened to, so onDestroy has nothing left to
// unsubscribe from.
void script_perksMenu::OnPerksPopupDissmissed(script_popup* popup) {
    leavingScreen = false;
    engine::Log::info("Leaving perks");
    if (popup && popup == popupHeard_.get()) {
        popup->onDismissed.remove(popupToken_);
        popupHeard_ = nullptr;
    }
}

void script_perksMenu::PrecacheCallback() {
    if (blackOverlay)
        if (auto* r = blackOverlay->getComponent<engine::Renderer>()) r->setEnabled(false);
    // The panel only covered the pre-cache: it goes, whoever starts the run.
    engine::SpritePanelManager* panels = parentPanels(*this);
    // Dismissing works through the panel manager only when this is its current panel; in the other
    // case the object is simply switched off.
    if (panels && panels->currentPanel() == getComponent<engine::SpritePanel>())
        panels->Dismiss(true, false);
    else
        gameObject().setActive(false);
    // A run already under way (started by another route) is not started again.
    if (script_moveAction::CurrentState() != script_moveAction::GameState::INACTIVE) return;
    // The pause flag is lifted before the run is started.
    script_gameGUI::SetPaused(false, script_gameGUI::PauseKind::RunStart);
    ++runs;
    RunStarter::StartRun();
}

// Perks may have become free by now, so the selection is redrawn from the manager, which also
// switches free perks on. Both video objects are hidden, and play input is released without
// waiting for DelayInput to finish.
void script_perksMenu::OnVideoWatched() {
    UpdateSelectedPerks();
    UpdateWatchVideoState(false);
    preventPlayInput = false;
}

// The caller's last argument is ignored and true is always passed to the base menu.
void script_perksMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton, bool) {
    BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, specificButton, true);
}

void script_perksMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton, bool) {
    // Tier 1 holds the play button. From there the base move is made with fixed arguments and the
    // selection is then put on whichever play button is active, so the caller's tier and button
    // are ignored.
    if (GetCurrentTierNumber() != 1) {
        BaseMenu::MoveDownATier(startAtEndOfTier, specificTier, specificButton, true);
        return;
    }
    BaseMenu::MoveDownATier(true, -1, -1, false);
    if (playButton) ChangeToBaseMenuButton(playButton->ActiveBtn());
}
