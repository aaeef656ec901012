/*
 * Fills the mode tiles and their menu from three sources: the daily challenge manager, the unlock
 * registry and the player profile. The menu's awake creates the tiles and subscribes to challenge
 * changes. Its Init can then run repeatedly, refreshing unlocks, emptying the button list, filling
 * each tile and registering the tile's buttons in tiers. A tile must be filled before its button
 * is asked for, because GetActiveButton depends on the unlock state set there. A play click stores
 * the mode in the app root and then hands over to the menu transition, directly or after the
 * information popup closes.
 */
#include "progression/dailychallenge/DailyChallengeModeSelectMenu.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/dailychallenge/DayChallengePanels.h"
#include "progression/modes/script_modesMenu.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_trackables.h"
#include "store/ArmouryButton.h"
#include "store/CoinStorePopup.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_ImageLoader.h"
#include "ui/script_menuTransition.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

using GAME_MODE = Hollowfield::GAME_MODE;
using POPUPS = script_popupManager::POPUPS;

namespace {
// Accepts null, so a group that was never assigned is skipped and callers need no test of their
// own.
void show(engine::GameObject* g, bool on) {
    if (g) g->setActive(on);
}

// Null has two causes here: no manager, or a manager that offers no challenge yet. Callers treat
// both as a day without a challenge.
const DailyChallengeManager::Challenge* today() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    return dcm ? dcm->GetCurrentDailyChallenge() : nullptr;
}

// Today's challenge exists and is not completed.
bool challengeOpen() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    return dcm && dcm->GetCurrentDailyChallenge() && !dcm->IsChallengeCompleted();
}

script_unlockManager* unlocks() {
    return hf::core::manager<script_unlockManager>();
}

bool online() {
    // Tests reachability as the engine reports it; no request is sent.
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

// The run's statistics exist only in a run; the front end reads the stored bests.
int bestScore(GAME_MODE mode) {
    if (const script_trackables* stats = script_trackables::GetInstance()) return stats->GetBestScore(mode);
    using Id = PlayerProfile::CloudId;
    switch (mode) {
        case GAME_MODE::HARDCORE:
            return PlayerProfile::GetInt(Id::bestDistanceHardcore);
        case GAME_MODE::MASSACRE:
            // Massacre is scored in kills and the other modes in distance, so this value must go
            // to a kill counter.
            return PlayerProfile::GetInt(Id::bestKillsMassacre);
        case GAME_MODE::PITCHBLACK:
            return PlayerProfile::GetInt(Id::bestDistanceFlashlight);
        default:
            return PlayerProfile::GetInt(Id::bestDistance);
    }
}

bool hasPlayed(GAME_MODE mode) {
    if (const script_trackables* stats = script_trackables::GetInstance()) return stats->HasPlayedMode(mode);
    // Massacre's best score is a kill count, which stays 0 after a run without kills. Testing its
    // distance still counts such a run as played.
    if (mode == GAME_MODE::MASSACRE)
        return PlayerProfile::GetInt(PlayerProfile::CloudId::bestDistanceMassacre) != 0;
    return bestScore(mode) != 0;
}
}  // namespace

// ---------------------------------------------------------------- tile records

void DailyChallengeModeItem::ChallengeDefinition::Init(bool active) {
    show(challengeGroup.get(), active);
    // An inactive tile stops after hiding the group, so its image and ownership mark keep their
    // last state until the next active Init.
    if (!active) return;
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    const script_unlockManager* registry = unlocks();
    script_ImageLoader* image = imageLoader.get();
    // Stays true when neither a dog row nor a weapon row is found, which keeps the "not owned"
    // mark hidden when there is no item to show.
    bool owned = true;
    // The dog is tried first; GetDogData is null for a weapon challenge, which leads to the weapon
    // branch. An unknown dog matches neither branch, because GetTrialWeaponData is null for a dog
    // challenge.
    if (const CompanionRow* dog = dcm ? dcm->GetDogData() : nullptr) {
        if (image) {
            image->maintainParentsRotation = false;
            image->imageType(dog->menuData.ImageType);
            image->SetToggleState(dog->ID);
        }
        // Dogs are looked up by cloudID here although the image uses ID. Without a registry the
        // item counts as not owned.
        owned = registry && registry->IsDogUnlocked(dog->cloudID);
    } else if (const WeaponRow* weapon = dcm ? dcm->GetTrialWeaponData() : nullptr) {
        if (image) {
            image->maintainParentsRotation = true;
            image->imageType(weapon->MenuData.ImageType);
            image->SetToggleState(weapon->MenuData.ImageStateName);
        }
        owned = registry && registry->IsWeaponUnlocked(weapon->ID);
    }
    show(trailNode.get(), !owned);
}

void DailyChallengeModeItem::ChallengeCompleteDefinition::Init(GAME_MODE mode, bool active) {
    show(groupBase.get(), active);
    if (!active) return;
    // Both lines are hidden before one is chosen, so a repeated Init can't leave the other
    // showing. If there is no challenge, both stay hidden.
    show(distance.groupBase.get(), false);
    show(kills.groupBase.get(), false);
    const DailyChallengeManager::Challenge* challenge = today();
    if (!challenge) return;
    const bool isKills = mode == GAME_MODE::MASSACRE;
    InfoGroupDefinition& line = isKills ? kills : distance;
    show(line.groupBase.get(), true);
    // The metre letter itself, not a translated unit.
    std::string text = StringExtensions::Localize("TXT_COMPLETED") + " " +
                       StringExtensions::FormatInterger(std::int32_t(challenge->criteria_amount));
    if (!isKills) text += "M";
    if (line.value) line.value->setText(text);
}

void DailyChallengeModeItem::ScoreGroupDefinition::Init(GAME_MODE mode, bool active) {
    const int best = bestScore(mode);
    // A best of 0 hides the whole group, even on an unlocked tile.
    show(scoreGroupNode.get(), active && best > 0);
    const bool kills = mode == GAME_MODE::MASSACRE;
    (kills ? killsCounter : distanceCounter).SetCount(best);
    // The other counter shows nothing: its digits stay off.
    for (auto& node : (kills ? distanceCounter : killsCounter).numberNode) show(node.groupBase.get(), false);
}

void DailyChallengeModeItem::TimerDefinition::UpdateTimer() {
    const DailyChallengeManager* dcm = dailychallenge::Manager();
    if (TimerText && dcm) TimerText->setText(StringExtensions::FormatTimer(dcm->GetTimeRemain(), 2));
}

// ---------------------------------------------------------------- tile

void DailyChallengeModeItem::Init(GAME_MODE _mode, script_menuTransition* _transitions) {
    mode = _mode;
    transitions = _transitions;
    const script_unlockManager* registry = unlocks();
    // Without a registry every tile counts as locked.
    isUnlocked = registry && registry->ModeUnlocked(mode);
    const DailyChallengeManager::Challenge* challengeToday = today();
    const bool open = challengeOpen();
    const bool inMode = challengeToday && challengeToday->mode == mode;
    isCurrentChallenge = open && inMode;

    if (CTAStateButton* play = playBtn.get()) {
        // With an open challenge only the tile in its mode gets the call to action; otherwise
        // every tile does. For example, an open MASSACRE challenge gives true to the massacre tile
        // and false to CLASSIC; once it is completed, open is false and both get true.
        play->SetCallToAction(!open || inMode);
        // Asked for after SetCallToAction, so the enabled state goes to the button that belongs to
        // the new state.
        if (engine::UIButton* shown = play->ActiveBtn()) shown->setControlIsEnabled(isUnlocked);
    }
    show(lockedGroup.groupBase.get(), !isUnlocked);
    // The trial mark depends on the mode alone and stays after completion. The tile in today's
    // mode then shows either the open challenge with its timer or the completed line, never both;
    // other tiles show neither.
    show(trialNode.get(), inMode);
    scoreGroup.Init(mode, isUnlocked);
    challenge.Init(isCurrentChallenge);
    challengeComplete.Init(mode, inMode && !isCurrentChallenge);
    show(timer.groupBase.get(), isCurrentChallenge);
    if (lockedGroup.value) {
        const int mission = registry ? registry->GetMissionNumToUnlockMode(mode) : -1;
        const Hollowfield* root = Hollowfield::Instance();
        lockedGroup.value->setText(root && root->strings
                                       ? root->strings->TranslateWithParameter("MISSIONSTOUNLOCK", mission)
                                       : StringExtensions::Localize("MISSIONSTOUNLOCK"));
    }
    // The enum's number is the index into ModeTypes, so the two orders must match. The remainder
    // keeps the index within the four entries: 2 gives "MASSACRE", and a value of 4 would wrap to
    // "CLASSIC".
    const std::string_view type = ModeTypes[std::size_t(mode) % ModeTypes.size()];
    if (titlePanel) titlePanel->SetToggleState(type);
    if (backgroundPanel) backgroundPanel->SetToggleState(type);
    if (highLightPanel) highLightPanel->SetToggleState(isCurrentChallenge ? "ACTIVE" : "NORMAL");
    // Sets the text at once, so the tile doesn't show an old time until its next update.
    if (isCurrentChallenge) timer.UpdateTimer();
}

void DailyChallengeModeItem::update() {
    // Relies on the flag from the last Init; a completed or changed challenge is noticed here only
    // after the tile is filled again.
    if (isCurrentChallenge) timer.UpdateTimer();
}

// Null for a locked tile makes the screen's Init leave it out of the play tier.
engine::UIButton* DailyChallengeModeItem::GetActiveButton() const {
    const CTAStateButton* play = playBtn.get();
    return isUnlocked && play ? play->ActiveBtn() : nullptr;
}

ModeInfoPopup* DailyChallengeModeItem::LaunchModeInfoPopup() {
    return ModeInfoPopup::Launch(int(mode));
}

void DailyChallengeModeItem::PlayOnClicked() {
    if (!isUnlocked) return;
    // Asks for the weapon pack and carries on; the play sequence doesn't wait for the download.
    if (const DailyChallengeManager* dcm = dailychallenge::Manager();
        dcm && dcm->CheckIfDLCDownloadNeeded(mode)) {
        if (WeaponDLCManager* source = hf::core::manager<WeaponDLCManager>()) source->DownloadWeaponPack();
    }
    // Stored before the first-play check, so the root already holds this mode while the
    // information popup is open.
    if (Hollowfield* root = Hollowfield::Instance()) root->SetMode(mode);
    if (hasPlayed(mode)) {
        OnPlay();
        return;
    }
    ModeInfoPopup* popup = LaunchModeInfoPopup();
    // Without a popup there is nothing to wait for, so the run starts directly.
    if (!popup) {
        OnPlay();
        return;
    }
    startRoutine(PlayAfterInfo(popup), "PlayAfterInfo");
}

// The reference is taken by value and so lives in the coroutine's frame across the waits. The loop
// ends when the reference is empty or the popup's object is inactive, and the run starts in either
// case.
engine::Routine DailyChallengeModeItem::PlayAfterInfo(engine::Ref<ModeInfoPopup> popup) {
    while (popup && popup->gameObject().activeSelf()) co_await engine::fixedStep();
    OnPlay();
}

void DailyChallengeModeItem::OnPlay() {
    script_menuTransition* s = transitions.get();
    if (!s) return;
    if (mode == GAME_MODE::HARDCORE)
        s->Hardcore();
    else
        s->Play();
}

// ---------------------------------------------------------------- screen

void DailyChallengeModeSelectMenu::ModeDefinition::InitPrefab() {
    // Without a nodeGroup the tile is created with no parent.
    engine::GameObject* made = engine::Engine::current().instantiate(
        DailyChallengeModeItem::kTemplate, nodeGroup ? &nodeGroup->transform() : nullptr);
    if (!made) {
        engine::Log::error("No mode tile template " + std::string(DailyChallengeModeItem::kTemplate));
        return;
    }
    engine::Transform& t = made->transform();
    // Clears any offset, rotation or scale kept in the template, so nodeGroup alone places the
    // tile.
    t.setLocalPosition(engine::Vec3(0.0f));
    t.setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.setLocalScale(engine::Vec3(1.0f));
    // Stays empty if the template lacks this component; Init and the screen's loop then skip the
    // node.
    modeItem = made->getComponent<DailyChallengeModeItem>();
}

void DailyChallengeModeSelectMenu::ModeDefinition::Init(script_menuTransition* transitions) {
    DailyChallengeModeItem* item = modeItem.get();
    if (!item) return;
    item->Init(mode, transitions);
    StringExtensions::TranslateRecursively(item->gameObject());
}

// Prefers the assigned transition, then looks on the direct parent only. Callers must expect null.
script_menuTransition* DailyChallengeModeSelectMenu::switcher() const {
    if (transitions) return transitions.get();
    engine::Transform* parent = transform().parent();
    return parent ? parent->gameObject().getComponent<script_menuTransition>() : nullptr;
}

void DailyChallengeModeSelectMenu::awake() {
    if (DailyChallengeManager* dcm = dailychallenge::Manager()) {
        // The callback holds a reference instead of a bare this, and tests it before calling back
        // into the screen.
        engine::Ref<DailyChallengeModeSelectMenu> self = this;
        subscription_ = dcm->OnDailyChallengeChanged.add([self](const DailyChallengeData::Data& data) {
            if (self) self->OnDailyChallengeUpdated(data);
        });
        // Remembers which manager issued the token, so onDestroy unsubscribes from that one and
        // not from whichever is current by then.
        subscribedTo_ = dcm;
    }
    for (ModeDefinition& node : modeNodes) node.InitPrefab();
}

void DailyChallengeModeSelectMenu::onDestroy() {
    // A token of 0 means no subscription was made, as when awake found no manager.
    if (auto* dcm = dynamic_cast<DailyChallengeManager*>(subscribedTo_.get()); dcm && subscription_)
        dcm->OnDailyChallengeChanged.remove(subscription_);
    subscription_ = 0;
}

// OnFocus also calls this, so regaining focus refreshes the banner without rebuilding the tiles or
// the button list.
void DailyChallengeModeSelectMenu::SetupBanner() {
    if (DailyChallengeProgressPanel* b = banner.get()) b->Init();
}

void DailyChallengeModeSelectMenu::Init() {
    ++inits;
    // Must come before the tiles are filled, since they read ModeUnlocked and would otherwise show
    // old lock states.
    if (script_unlockManager* registry = unlocks()) registry->UpdateMissionUnlockStates();
    SetupBanner();
    // Init runs on every showing and on challenge changes; without this reset each run would add
    // the same buttons again. The tiers filled below are 0 for back and trial buttons, 1 for play,
    // 2 for tile titles and 3 for armoury and coins.
    ResetBaseMenu();
    if (ArmouryButton* store = ArmouryButton::FindUnder(armoryNode.get()))
        AddBaseMenuButton(store->Button(), 3);
    if (coinsBtn) AddBaseMenuButton(coinsBtn.get(), 3);

    const bool open = challengeOpen();
    const Hollowfield* root = Hollowfield::Instance();
    const GAME_MODE current = root ? root->GetMode() : GAME_MODE::CLASSIC;
    for (ModeDefinition& node : modeNodes) {
        node.Init(switcher());
        DailyChallengeModeItem* item = node.ModeItem();
        if (!item) continue;
        if (engine::UIButton* active = item->GetActiveButton()) {
            // The starting selection is the challenge's tile while one is open, otherwise the tile
            // of the root's current mode. With CLASSIC current and a MASSACRE challenge open, the
            // massacre tile is the default.
            const bool isDefault = open ? item->IsDailyChallenge() : item->mode == current;
            AddBaseMenuButton(active, 1, isDefault);
        }
        if (item->titlePanelBtn) AddBaseMenuButton(item->titlePanelBtn.get(), 2);
    }
    if (backBtn) AddBaseMenuButton(backBtn.get(), 0, false, true);
    // The trial weapon button joins the menu only while the banner's completed part is active, so
    // this test has to follow SetupBanner.
    if (DailyChallengeProgressPanel* b = banner.get())
        if (b->completed && b->completed->activeSelf() && b->TrialWeaponButton)
            if (auto* trial = b->TrialWeaponButton->getComponent<engine::UIButton>())
                AddBaseMenuButton(trial, 0);
    if (dayTrialBtn) AddBaseMenuButton(dayTrialBtn.get(), 0);
    if (DayChallengePanel* day = DayChallanege.get()) day->Init();
    // Controller input is directed here once the button tiers are complete.
    ControllerInputManager::SetMenuDelegate(this, 0.0f, true);
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    CheckPopups();
    // The intro is marked as seen only when a challenge exists; before that the flag stays unset
    // for a later visit.
    if (DailyChallengeManager* dcm = dailychallenge::Manager();
        dcm && dcm->GetCurrentDailyChallenge() && !dcm->HasSeenIntro())
        dcm->HasSeenIntro(true);
}

void DailyChallengeModeSelectMenu::CheckPopups() {
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return;
    // One call launches at most one popup, and the coin reward comes first. If that popup is
    // already up, the condition fails and the day-challenge popup gets its turn.
    if (DailyChallengeCollectPopup::ShouldLaunch() &&
        !popups->IsPopupLaunched(POPUPS::DC_COIN_REWARD_POPUP)) {
        // The flag is cleared before launching, so a value left from the results screen doesn't
        // carry over to a launch from this menu.
        if (auto* collect = dynamic_cast<DailyChallengeCollectPopup*>(
                popups->GetPopupOfType(POPUPS::DC_COIN_REWARD_POPUP)))
            collect->launchedFromResults = false;
        popups->LaunchPopup(POPUPS::DC_COIN_REWARD_POPUP, true);
    } else if (DayChallengeCompletePopup::ShouldLaunch() &&
               !popups->IsPopupLaunched(POPUPS::DAY_CHALLENGE_COMPLETE)) {
        popups->LaunchPopup(POPUPS::DAY_CHALLENGE_COMPLETE, true);
    }
}

void DailyChallengeModeSelectMenu::PurchaseDCItem() {
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return;
    // Offline, the connection popup takes the place of the offer.
    if (!online()) {
        popups->LaunchInternetConnectionPopup();
        return;
    }
    // Launching initialises it.
    popups->LaunchPopup(POPUPS::DC_UPSELL, true);
}

void DailyChallengeModeSelectMenu::OnDailyChallengeUpdated(const DailyChallengeData::Data& data) {
    (void)data;
    const script_menuTransition* s = switcher();
    const engine::SpritePanel* panel = getComponent<engine::SpritePanel>();
    // Rebuilds only while this panel is the one showing. A hidden screen needs nothing, because
    // Init runs when it is next shown and reads the challenge from the manager, not from the
    // event's data.
    if (s && panel && s->GetCurrentPanel() == panel) Init();
}

void DailyChallengeModeSelectMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    // Escape returns to the main panel only while the root allows going back.
    if (root && root->CanHitBack())
        if (script_menuTransition* s = switcher()) s->Main();
}

void DailyChallengeModeSelectMenu::PreviousButton() {
    // Stepping back from the first play button leaves the tier instead of going to BaseMenu's
    // handling. The call reaches the override below with tier 1 current, so it passes both -1
    // values on and replaces the final false with true.
    if (GetCurrentTierNumber() == 1 && IsOnTheFirstButtonOfTheTier()) {
        MoveDownATier(false, -1, -1, false);
        return;
    }
    BaseMenu::PreviousButton();
}

void DailyChallengeModeSelectMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                               bool usePrevTierButton) {
    (void)usePrevTierButton;
    // Going up from the play tier passes the current index as the target: index 2 among the play
    // buttons asks for index 2 among the titles. From other tiers the caller's button is used. The
    // caller's usePrevTierButton is ignored in both cases.
    if (GetCurrentTierNumber() == 1)
        BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, currentButton, false);
    else
        BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, specificButton, true);
}

void DailyChallengeModeSelectMenu::MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                                 bool usePrevTierButton) {
    (void)usePrevTierButton;
    // The mirror of MoveUpATier: leaving the title tier keeps the index, so title 2 asks for play
    // button 2.
    if (GetCurrentTierNumber() == 2)
        BaseMenu::MoveDownATier(startAtEndOfTier, specificTier, currentButton, false);
    else
        BaseMenu::MoveDownATier(startAtEndOfTier, specificTier, specificButton, true);
}

void DailyChallengeModeSelectMenu::OpenCoinStore() {
    // If the button carries its own CoinStoreButton, that component handles the opening. The lines
    // after it are the fallback, which launches the popup and records the visit itself.
    if (CoinStoreButton* coins = coinsBtn ? coinsBtn->getComponent<CoinStoreButton>() : nullptr) {
        coins->CoinStore();
        return;
    }
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::COINSTORE_POPUP, true);
    PlayerProfile::SetInt(PlayerProfile::CloudId::NEW_COIN_STORE_VISITED, 1);
}
