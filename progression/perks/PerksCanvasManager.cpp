/*
 * Runs the perks screen, where the player picks perks, sees their price, and leaves for a run, the
 * missions, the armory, the coin store or a reward video. SetUIMode shows or hides the canvas, and
 * showing it makes the panels set themselves up from the perk and boost managers. Toggles feed
 * PerksTotalCost, whose sum is checked against the player's money before a run starts. Popups
 * launched here are listened to, and the canvas returns once no popup is left. A finished video
 * arrives as an event that either frees the perks or boosts the panel remembered when the video
 * was requested.
 */
#include "progression/perks/PerksCanvasManager.h"

#include <charconv>

#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engagement/InterstitialManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/canvas/EventSystem.h"
#include "platform/Advertising.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perksMenu.h"
#include "run/RunStarter.h"
#include "run/input/ControllerInputManager.h"
#include "store/Money.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/script_popupManager.h"

namespace {

using POPUPS = script_popupManager::POPUPS;
using Ads = Tavlin::Advertising::Advertising;

constexpr const char* kPerksPanel = "PerksMenu";

script_perkManager* perkManager() {
    return script_perkManager::instance();
}

bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

}  // namespace

// ---- PerksCanvasManager -----------------------------------------------------------------------

PerksCanvasManager* PerksCanvasManager::Find() {
    return engine::Engine::current().findObjectOfType<PerksCanvasManager>();
}

PerkBoostManager* PerksCanvasManager::Boosts() const {
    // The assigned reference wins over the app root's manager. The result can be null, so callers
    // test it.
    if (perkBoostManager) return perkBoostManager.get();
    Hollowfield* root = Hollowfield::Instance();
    return root ? root->GetPerkBoostManager() : nullptr;
}

void PerksCanvasManager::onEnable() {
    // Enabling leaves the canvas hidden; it appears when something asks for Canvas mode.
    SetUIMode(UIMode::Original);
    FixRed();
}

void PerksCanvasManager::onDisable() {
    // Both kinds of subscription are undone here, so a disabled screen no longer reacts to rewards
    // or dismissals. A popup that is already gone reads as null and is passed over.
    if (rewardedListening_) Ads::RewardedVideoRewarded().remove(rewardedToken_);
    rewardedListening_ = false;
    for (Listening& l : listening_)
        if (l.popup) l.popup->onDismissed.remove(l.token);
    listening_.clear();
}

void PerksCanvasManager::SetUIMode(UIMode activeMode) {
    mode_ = activeMode;
    engine::canvas::CanvasGroup* group = perksCanvasObject.get();
    if (activeMode == UIMode::Original) {
        engine::canvas::EventSystem::current().ClearSelection();
        // The flag makes hiding repeatable: a second switch to Original does not try to remove a
        // token that was already removed.
        if (rewardedListening_) Ads::RewardedVideoRewarded().remove(rewardedToken_);
        rewardedListening_ = false;
        if (group) {
            group->alpha = 0.0f;
            group->blocksRaycasts = false;
            group->interactable = false;
        }
        engine::SpriteUIManager::current().unlockInput();
        return;
    }
    // Panels go first, because their setup decides which perks are offered, sets the toggles and
    // recomputes the price.
    for (const auto& panel : perkUiPanels)
        if (panel) panel->SetupPerkPanelUIWhenOpeningCanvas();
    const script_perkManager* perks = perkManager();
    if (freePerksForIviButton) freePerksForIviButton->interactable = !(perks && perks->perksFree);
    if (group) {
        group->alpha = 1.0f;
        group->blocksRaycasts = true;
    }
    if (totalCoinDisplay) totalCoinDisplay->setText(StringExtensions::FormatCurrency(Money::GetAmount()));
    // The sprite UI stays locked from here until EnableInteractionsWithCanvas runs.
    engine::SpriteUIManager::current().lockInput();
    // Canvas mode can be set again while already showing. Without this test a second listener
    // would be added and one video would be rewarded twice.
    if (!rewardedListening_) {
        engine::Ref<PerksCanvasManager> self(this);
        rewardedToken_ = Ads::RewardedVideoRewarded().add(
            [self](const std::string& placement, const std::string& reward, int quantity) {
                // The captured reference is tested because the event may outlive this object.
                if (self) self->OnRewardedVideoRewarded_CanvasManager(placement, reward, quantity);
            });
        rewardedListening_ = true;
    }
    // Raycasts are blocked at once, but the group becomes interactable only when this scheduled
    // call runs. The target is found by its name string, so renaming the method means changing
    // this line too.
    invoke("EnableInteractionsWithCanvas", 0.0f);
    HandleButtonSelectionState();
}

void PerksCanvasManager::FixRed() {
    if (!totalCoinDisplay) return;
    const engine::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    if (!(totalCoinDisplay->color() == white)) totalCoinDisplay->setColor(white);
}

void PerksCanvasManager::NavToMissionsMenu() {
    // The canvas stays up for the 0.1 second delay; NavToMissionsAction then hides it and opens
    // the missions.
    invoke("NavToMissionsAction", 0.1f);
}

void PerksCanvasManager::NavToMissionsAction() {
    SetUIMode(UIMode::Original);
    OpenMissions();
}

void PerksCanvasManager::OpenMissions() {
    MissionSetMenu::Open(false);
}

void PerksCanvasManager::NavToPlayingGameAttempt() {
    // Without a total the price counts as 0 and the run is not held back. With a total of 200, a
    // player holding 199 gets the popup and one holding 200 goes on. Nothing is deducted in this
    // method.
    const int price = perksTotalCost ? perksTotalCost->TotalCost : 0;
    if (Money::GetAmount() < price) {
        // With a popup already up, the press is ignored and the canvas stays as it is.
        if (script_popupManager::PopupsActive()) return;
        OpenNotEnoughCoinsPopup();
        SetUIMode(UIMode::Original);
        return;
    }
    // The snapshot must come before the run starts, since perk values in the run are read from it
    // and not from the clock.
    if (PerkBoostManager* boosts = Boosts()) boosts->FixPerkBoostStatusForThisRun();
    OpenGameplay();
    SetUIMode(UIMode::Original);
}

void PerksCanvasManager::OpenGameplay() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->GetPlaythroughs() <= 1)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 15);
    // When the run does not start, the HUD and the current panel are left untouched; the caller
    // still hides the canvas.
    if (!RunStarter::StartRun()) return;
    // The assigned HUD is preferred, then the shared instance. Its gameActive flag, read after the
    // start, tells whether the menu panel still has to be dismissed.
    script_HUDMenu* hud = hudMenu ? hudMenu.get() : script_HUDMenu::GetInstance();
    if (hud && hud->gameActive) {
        engine::Log::info("Game restarted, bringing in HUD menu");
    } else {
        // The intro plays first; the HUD comes with the run after it.
        if (panelMan && panelMan->currentPanel()) panelMan->Dismiss(true, false);
        engine::Log::info("Game restarted, dismissing perks menu");
    }
}

void PerksCanvasManager::ListenForDismissal(script_popup* popup) {
    if (!popup) return;
    // One subscription per popup object. If the same popup is launched again while still listed, a
    // second handler would run the return logic twice.
    for (const Listening& l : listening_)
        if (l.popup.get() == popup) return;
    engine::Ref<PerksCanvasManager> self(this);
    engine::Ref<script_popup> heard(popup);
    const engine::EventToken token = popup->onDismissed.add([self, heard] {
        if (self && heard) self->OnPopupDissmissed(heard.get());
    });
    // The token is kept because both onDisable and OnPopupDissmissed need it to unsubscribe.
    listening_.push_back({heard, token});
}

void PerksCanvasManager::OpenNotEnoughCoinsPopup() {
    script_popupManager* popups = script_popupManager::Instance();
    script_popup* popup = popups ? popups->LaunchPopup(POPUPS::PERK_TOKENS, true) : nullptr;
    if (!popup) return;
    popup->Init(std::string("TXT_CANTAFFORDLOADOUT"));
    ListenForDismissal(popup);
}

void PerksCanvasManager::NavToCoinStorePopup() {
    // The canvas is hidden before the popup opens, and the popup's dismissal is what brings it
    // back.
    SetUIMode(UIMode::Original);
    OpenCoinStore();
}

void PerksCanvasManager::OpenCoinStore() {
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Upsell_Button_Click);
    AnalyticExtensions::SetString(e, A::Source, "Perks Menu", false);
    e.Send();
    // The launch result may be null; ListenForDismissal ignores that.
    if (script_popupManager* popups = script_popupManager::Instance())
        ListenForDismissal(popups->LaunchPopup(POPUPS::COINSTORE_POPUP, true));
    PlayerProfile::SetInt(PlayerProfile::CloudId::NEW_COIN_STORE_VISITED, 1);
    AdManager::HideBannerAds();
    CTAAnalyticGenerator::GenerateCTAAnalyticEvent(
        "Coin Store Button", CTAAnalyticGenerator::CountType::Conversion,
        CTAAnalyticGenerator::CTACategory::VistCurrencyStore, "Soft");
}

void PerksCanvasManager::NavToArmory() {
    SetUIMode(UIMode::Original);
    OpenArmory();
}

void PerksCanvasManager::OpenArmory() {
    Hollowfield* root = Hollowfield::Instance();
    using A = AnalyticExtensions::Attribute;
    auto e = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Store_Enter);
    // The source is the name of the current menu panel, or empty text when there is no root or no
    // panel.
    AnalyticExtensions::SetString(e, A::Source, root ? root->GetCurrentMenuPanelName().value_or("") : "",
                                  false);
    e.Send();
    if (root) root->SetStoreMenuTab(6);  // the special weapons tab
    if (script_popupManager* popups = script_popupManager::Instance())
        ListenForDismissal(popups->LaunchPopup(POPUPS::STORE, true));
}

void PerksCanvasManager::AttemptToWatchVideoForFreePerks() {
    // A null panel selects the reward that frees the perks instead of boosting a single one.
    AttemptToWatchVideoForBoost(nullptr);
}

void PerksCanvasManager::AttemptToWatchVideoForBoost(PerkUIPanel* perkPanelOfPerkForBoosting) {
    // Being offline and having no video to show lead to different popups, so reachability is
    // tested before a video is requested.
    if (!online()) {
        OpenNoConnectionPopup();
        return;
    }
    if (!ShowVideoIfAvailable(perkPanelOfPerkForBoosting)) OpenNoVideosPopup();
}

bool PerksCanvasManager::ShowVideoIfAvailable(PerkUIPanel* panel) {
    using IM = InterstitialManager;
    // Stored before the video is requested, because the reward event carries only strings and
    // cannot say which panel asked. A request for free perks overwrites an earlier panel with
    // null.
    perkPanelToBoostAfterIVI = panel;
    return panel ? IM::ShowVideo(IM::IVIOrigin::Perks_Screen, IM::Reward::PERKBOOST)
                 : IM::ShowVideo(IM::IVIOrigin::PERKS, IM::Reward::PERKS);
}

bool PerksCanvasManager::OpenNoConnectionPopup() {
    SetUIMode(UIMode::Original);
    if (script_popupManager* popups = script_popupManager::Instance())
        ListenForDismissal(popups->LaunchGenericPopup("TXT_INTERNETCONNECTION"));
    return true;
}

void PerksCanvasManager::OpenNoVideosPopup() {
    SetUIMode(UIMode::Original);
    engine::Log::info("No more videos");
    if (script_popupManager* popups = script_popupManager::Instance())
        ListenForDismissal(popups->LaunchPopup(POPUPS::NO_MORE_VIDEOS, true));
}

void PerksCanvasManager::SetPerksFree(bool status) {
    // Panels hidden for the current mode are passed over, so a perk that is not offered is not
    // switched on.
    for (const auto& panel : perkUiPanels)
        if (panel && panel->gameObject().activeSelf()) panel->SetPerkFree(status);
    if (freePerksForIviButton) freePerksForIviButton->interactable = !status;
    // Only true is passed on to the perk manager; with false, just the panels, the button and the
    // price change.
    if (status)
        if (script_perkManager* perks = perkManager()) perks->perksFree = true;
    if (perksTotalCost) {
        // Must be set before ToggleUpdated, which reads it to choose between 0 and the summed
        // price.
        perksTotalCost->perksAreFree = status;
        perksTotalCost->ToggleUpdated();
    }
    if (totalCoinDisplay) totalCoinDisplay->setText(StringExtensions::FormatCurrency(Money::GetAmount()));
}

void PerksCanvasManager::OnRewardedVideoRewarded_CanvasManager(const std::string& placementId,
                                                               const std::string& reward, int quantity) {
    engine::Log::info("Rewarded video: placement " + placementId + ", reward " + reward + ", quantity " +
                      std::to_string(quantity));
    HandleButtonSelectionState();
    // The event also reports rewards meant for other screens, so strings other than these two are
    // ignored.
    if (reward == "PERKS") {
        SetPerksFree(true);
    } else if (reward == "PERKS_BOOST") {
        // The panel is held by reference and may be null by the time the reward arrives; then
        // nothing is boosted.
        PerkUIPanel* panel = perkPanelToBoostAfterIVI.get();
        if (!panel) {
            engine::Log::error("perkPanelToBoostAfterIVI is null when it shouldn't be");
            return;
        }
        // Starts the animation, which switches the display 1.5 seconds later. The boost itself is
        // stored right away on the next line and does not wait for it.
        panel->AnimatePerkToBoostedStatusInUI();
        if (PerkBoostManager* boosts = Boosts()) boosts->SetPerkAsBoosted(panel->GetPerkType());
        auto e = AnalyticExtensions::CreateEvent("IVICompleted");
        e.Add("PlacementID" + engine::name(panel->GetPerkType()), placementId);
        e.Send();
    }
}

void PerksCanvasManager::HandleButtonSelectionState() {
    engine::canvas::EventSystem& events = engine::canvas::EventSystem::current();
    // Cleared first, so without a controller nothing stays highlighted; with one, the default
    // element gives navigation a starting point.
    events.ClearSelection();
    if (ControllerInputManager::IsControllerConnected() && UIToSelectByDefault)
        events.SetSelectedGameObject(UIToSelectByDefault.get());
}

void PerksCanvasManager::EnableInteractionsWithCanvas() {
    // blocksRaycasts shows that the screen is still in Canvas mode. If it was hidden before this
    // scheduled call ran, the group stays non-interactable, while the sprite UI is unlocked either
    // way.
    if (perksCanvasObject && perksCanvasObject->blocksRaycasts) perksCanvasObject->interactable = true;
    engine::SpriteUIManager::current().unlockInput();
}

void PerksCanvasManager::OnPopupDissmissed(script_popup* popup) {
    if (!popup) return;
    // Unsubscribes first, so that the popup can be listened to afresh when it is launched again.
    // The loop must stop after the erase, which invalidates the iterator.
    for (auto it = listening_.begin(); it != listening_.end(); ++it)
        if (it->popup.get() == popup) {
            popup->onDismissed.remove(it->token);
            listening_.erase(it);
            break;
        }
    script_popupManager* popups = script_popupManager::Find();
    // The canvas returns only when no popup is active; otherwise it stays hidden behind the
    // remaining one.
    if (!popups || popups->GetActivePopupCount() == 0) {
        SetUIMode(UIMode::Canvas);
        engine::Log::info("Returning to perks because " + popup->name + " was dismissed.(" +
                          popup->gameObject().name() + ")");
        return;
    }
    // A coin store opened from one of this screen's popups: the screen waits for it too.
    if (popups->IsPopupActive(POPUPS::COINSTORE_POPUP)) {
        script_popup* store = popups->GetPopupOfType(POPUPS::COINSTORE_POPUP);
        // An existing entry is dropped first, because ListenForDismissal does nothing for a popup
        // that is still listed. The store ends up with exactly one subscription from this screen.
        for (auto it = listening_.begin(); it != listening_.end(); ++it)
            if (it->popup.get() == store) {
                store->onDismissed.remove(it->token);
                listening_.erase(it);
                break;
            }
        ListenForDismissal(store);
    }
}

bool PerksCanvasManager::OpenFromMissions() {
    PerksCanvasManager* screen = Find();
    if (!screen) {
        engine::Log::error("[PerksCanvasManager] the scene has no perks screen");
        return false;
    }
    // The canvas is shown even if the sprite panel cannot be brought in. The true result means
    // that the screen was found, not that the panel came up.
    screen->SetUIMode(UIMode::Canvas);
    if (screen->panelMan && screen->panelMan->BringIn(kPerksPanel))
        if (engine::SpritePanel* panel = screen->panelMan->currentPanel())
            if (auto* menu = panel->getComponent<script_perksMenu>()) menu->Init();
    return true;
}

// ---- PerkUIPanel ------------------------------------------------------------------------------

engine::canvas::Toggle* PerkUIPanel::Toggle() {
    // Looked up on first use and then kept; while none is found, the next call searches again.
    if (!toggle) toggle = gameObject().getComponentInChildren<engine::canvas::Toggle>(true);
    return toggle.get();
}

bool PerkUIPanel::OfferedInCurrentMode() const {
    const Hollowfield::GAME_MODE mode = Hollowfield::CurrentMode();
    // An empty list means the perk is offered in no mode.
    for (Hollowfield::GAME_MODE m : applicableModes)
        if (m == mode) return true;
    return false;
}

void PerkUIPanel::SetupPerkPanelUIWhenOpeningCanvas() {
    if (!OfferedInCurrentMode()) {
        HideThisPerk();
        return;
    }
    gameObject().setActive(true);
    // Must run before the boost status is applied: it writes the unboosted value text, which
    // SetUIBasedOnBoostStatus then replaces for a boosted perk.
    SetupIndividualPerkQualities();
    PerkBoostManager* boosts = perkBoostManager.get();
    if (!boosts)
        if (Hollowfield* root = Hollowfield::Instance()) boosts = root->GetPerkBoostManager();
    // The live boost, not the run's snapshot.
    SetUIBasedOnBoostStatus(boosts && boosts->PerkBoostRemaining(perkType).count() > 0);
    // The toggle has to reach its final state before the total is recomputed, or the price would
    // reflect the old selection.
    DetermineIntialToggleStatus();
    if (perksTotalCost) perksTotalCost->ToggleUpdated();
}

void PerkUIPanel::HideThisPerk() {
    // Switching the toggle off keeps the hidden perk out of the price, and disabling it in the
    // perk manager below keeps an earlier selection from another mode out of the run.
    if (engine::canvas::Toggle* t = Toggle()) t->setIsOn(false);
    gameObject().setActive(false);
    ToggleGameplayStatusForPerk(false);
    if (perksTotalCost) perksTotalCost->ToggleUpdated();
}

void PerkUIPanel::SetupIndividualPerkQualities() {
    if (inactiveImage) inactiveImage->sprite = inactiveSprite;
    if (activeImage) activeImage->sprite = activeSprite;
    if (PerkValueText) PerkValueText->setColor(highlightColor);
    if (ButtonValueText) ButtonValueText->setColor(highlightColor);
    if (perkHeaderText) perkHeaderText->setText(GetTranslationFor(perkHeaderStringKey));
    if (PerkValueText) PerkValueText->setText(GetTranslationFor(UnboostedValueStringKey));
    if (ButtonBoostToText) ButtonBoostToText->setText(GetTranslationFor(BoostToStringKey));
    if (ButtonValueText) ButtonValueText->setText(GetTranslationFor(BoostedValueStringKey));
    gameObject().setName("Perk Panel - " + engine::name(perkType));
}

void PerkUIPanel::DetermineIntialToggleStatus() {
    // The order decides: perks that are free now are forced on, perks that were free before are
    // reset to off, and only otherwise does the player's last selection count.
    const script_perkManager* perks = perkManager();
    if (perks && perks->perksFree)
        SetPerkFree(true);
    else if (perks && perks->perksWereFree)
        SetPerkFree(false);
    else
        SetToggleToStateFromPlayersLastSelection();
}

void PerkUIPanel::ToggleGameplayStatusForPerk(bool active) {
    if (script_perkManager* perks = perkManager()) {
        if (active)
            perks->EnablePerk(perkType);
        else
            perks->DisablePerk(perkType);
    }
}

std::string PerkUIPanel::GetTranslationFor(const std::string& stringKey) const {
    Hollowfield* root = Hollowfield::Instance();
    // Without a string table the key itself is shown, so the label is not left blank.
    if (!root || !root->strings) {
        engine::Log::warning("Trying to get translations before Hollowfield object is ready");
        return stringKey;
    }
    const std::string text = root->strings->GetTranslationForLabel(stringKey);
    int value = 0;
    // Only text that is a number from end to end is reformatted. "1500" is consumed whole and goes
    // through FormatInterger; "2x" parses as 2 but stops before the x, so it is returned
    // unchanged, as is a number too large for an int.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && ec == std::errc{} && end == text.data() + text.size())
        return StringExtensions::FormatInterger(value);
    return text;
}

void PerkUIPanel::SetPerkFree(bool status) {
    if (!OfferedInCurrentMode()) return;
    if (engine::canvas::Toggle* t = Toggle()) {
        t->setIsOn(status);
        // A free perk is locked on so the player cannot deselect it; with false the toggle goes
        // off and can be clicked again.
        t->interactable = !status;
    }
    // Enabled in the perk manager explicitly, so the perk counts for the run and not just on the
    // toggle.
    if (status) ToggleGameplayStatusForPerk(true);
}

void PerkUIPanel::SetToggleToStateFromPlayersLastSelection() {
    const script_perkManager* perks = perkManager();
    // The perk manager holds the last selection; without one the toggle goes off.
    if (engine::canvas::Toggle* t = Toggle()) t->setIsOn(perks && perks->IsPerkActive(perkType));
}

void PerkUIPanel::AnimatePerkToBoostedStatusInUI() {
    // Found by name after 1.5 seconds, so the value text, timer and button change only after the
    // animation has been started.
    invoke("SetUIBasedOnBoostStatusBeingTrue", 1.5f);
    if (animationIntoBoostedState) animationIntoBoostedState->setTrigger("StartAnim");
}

void PerkUIPanel::SetUIBasedOnBoostStatus(bool boostActive) {
    // Timer and boost button exclude each other, so a perk whose boost is running offers no
    // further video.
    if (timerDisplay) timerDisplay->setActive(boostActive);
    if (boostButton) boostButton->setActive(!boostActive);
    if (PerkValueText)
        PerkValueText->setText(
            GetTranslationFor(boostActive ? BoostedValueStringKey : UnboostedValueStringKey));
}

void PerkUIPanel::WatchVideoToBoostThisPerk() {
    // Passing this panel is what turns the request into a boost of one perk.
    if (perksCanvasManager) perksCanvasManager->AttemptToWatchVideoForBoost(this);
}

void PerkUIPanel::EnableToggle() {
    if (engine::canvas::Toggle* t = Toggle()) t->interactable = true;
}

// ---- PerksTotalCost ---------------------------------------------------------------------------

void PerksTotalCost::ToggleUpdated() {
    // Summed from zero on each call, so it can be called after any change and as often as needed.
    TotalCost = 0;
    if (perksAreFree) {
        if (_TotalCostText) _TotalCostText->setText("0");
        return;
    }
    const script_perkManager* perks = perkManager();
    for (const auto& t : _PerkToggles) {
        // Empty slots in the toggle list are tolerated and cost nothing.
        if (!t || !t->isOn()) continue;
        // The run start charges nothing for a perk it gives free (the daily challenge's dog).
        const PerkUIPanel* panel = t->gameObject().getComponentInParent<PerkUIPanel>();
        // A toggle without a panel above it, or a missing perk manager, falls through and is
        // charged.
        if (panel && perks && perks->IsPerkFree(panel->GetPerkType())) continue;
        // With three toggles on and one of those perks given free, the total is 2 *
        // SinglePerkCost.
        TotalCost += SinglePerkCost;
    }
    if (_TotalCostText) _TotalCostText->setText(std::to_string(TotalCost));
}

void PerksTotalCost::SetPerksAreFree(bool status) {
    perksAreFree = status;
    // Refreshes at once, so TotalCost and the shown text never lag behind the flag.
    ToggleUpdated();
}

// ---- PerksScreenRunStart ----------------------------------------------------------------------

void PerksScreenRunStart::Init() {
    // Acts only while the canvas is showing, so a screen that is already hidden does not have its
    // selection cleared and sprite input unlocked again.
    if (screen && screen->CurrentUIMode() == PerksCanvasManager::UIMode::Canvas)
        screen->SetUIMode(PerksCanvasManager::UIMode::Original);
}
