/*
 * Builds the results screens from slot tables and plays them one slot at a time. ResultsSelector
 * picks a table for the device and the daily challenge, instantiates it and remembers the flow in
 * s_results. ResultsManager then walks its slots by currentIndex, where -1 means that no flow
 * plays, and each slot tries its kinds through the launch functions bound in the ResultsSlot
 * constructor. A launched kind is polled from update() until its finish check is true, either
 * because no popup is active or because a screen called TaskFinished. Launches also append to
 * ResultsLog::steps, which StartResultsFlow empties, so the log covers one flow.
 */
#include "progression/results/ResultsManager.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InterstitialManager.h"
#include "engagement/SocialUpsellManager.h"
#include "engagement/SocialUpsellPopup.h"
#include "engagement/analytics/CTAAnalyticGenerator.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/NumberCounterAnimator.h"
#include "progression/boards/SocialManager.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/LeaderBoardMenu.h"
#include "progression/results/PostGameScoreAnim.h"
#include "progression/results/ResultsPopups.h"
#include "progression/results/ResultsReport.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "store/PurchaseManager.h"
#include "ui/popups/PopupConfigManager.h"
#include "ui/popups/script_popupManager.h"

namespace {
// Set by CreateNewResults and emptied by the static reset; the other readers go through
// liveFlow().
engine::Ref<ResultsManager> s_results;
using K = ResultsKind;

// The templates' slots, in play order; each inner list is a slot's priority list.
using SlotList = std::vector<std::vector<K>>;
// The "level_complete" interstitial follows the score screen; its own pacing decides.
// The sponsor's and the friend's weapon offers share a slot: at most one offer a game.
const SlotList kNormalSlots{{K::SCORE},
                            {K::INTERSTITAL},
                            {K::NEW_HIGH_SCORE},
                            {K::LEADERBOARDS},
                            {K::CONNECT_TO_FACEBOOK, K::FRIENDS_SELECTOR},
                            {K::BRAND_UPSELL, K::SOCIAL_UPSELL},
                            {K::MISSIONS},
                            {K::FIRST_WEAPON_UNLOCK, K::RATE_GAME},
                            {K::GOOGLE_PLAY_SERVICE}};
// The challenge's popups come last, over the mission screen: collecting the reward after a run
// leaves for the front end, so the run is paid, ranked and its goals saved before that.
const SlotList kDCSlots{{K::SCORE},
                        {K::INTERSTITAL},
                        {K::LEADERBOARDS},
                        {K::CONNECT_TO_FACEBOOK, K::FRIENDS_SELECTOR},
                        {K::BRAND_UPSELL, K::SOCIAL_UPSELL},
                        {K::MISSIONS},
                        {K::FIRST_WEAPON_UNLOCK},
                        {K::GOOGLE_PLAY_SERVICE},
                        {K::DC_REWARD, K::DC_PROGRESS}};
// TV devices have no game-services sign-in prompt.
const SlotList kTVSlots{
    {K::SCORE}, {K::NEW_HIGH_SCORE}, {K::LEADERBOARDS}, {K::MISSIONS}, {K::FIRST_WEAPON_UNLOCK}};
// Like kDCSlots, this leaves out NEW_HIGH_SCORE. DC_REWARD stands before DC_PROGRESS, so the
// progress popup gets its turn only when there is no achieved reward to collect.
const SlotList kTVDCSlots{
    {K::SCORE}, {K::LEADERBOARDS}, {K::MISSIONS}, {K::FIRST_WEAPON_UNLOCK}, {K::DC_REWARD, K::DC_PROGRESS}};

engine::SpriteText& text(engine::GameObject& parent, std::string name) {
    return engine::createChild(parent, std::move(name)).addComponent<engine::SpriteText>();
}

// Builds the score panel in code and hands its texts and buttons to PostGameScoreAnim, which finds
// them through its own fields. Only the run's coin text gets a counter; the score and the total
// are plain texts.
void buildScorePanel(engine::GameObject& root) {
    auto& panel = engine::createChild(root, "scoreAnim");
    auto& screen = panel.addComponent<PostGameScoreAnim>();
    screen.scoreTextNodes.push_back(&text(panel, "value_score"));
    engine::SpriteText& coins = text(panel, "value_coins");
    auto& counter = coins.gameObject().addComponent<NumberCounterAnimator>();
    counter.text = &coins;
    counter.textFormat = NumberCounterAnimator::Format::CURRENCY;
    screen.currencyTextNodes.push_back(&coins);
    screen.totalTokenNodes.push_back(&text(panel, "value_totalCoins"));
    auto& multiply = engine::createChild(panel, "ButtonMultiply").addComponent<engine::UIButton>();
    // The buttons reach the screen by method name, so these strings must match the methods listed
    // in PostGameScoreAnim's HF_METHODS; renaming one there means renaming it here.
    multiply.scriptWithMethodToInvoke = &screen;
    multiply.methodToInvoke = "OnMultiplyClick";
    screen.multiplier = &text(multiply.gameObject(), "txt_multiplier");
    auto& cta = multiply.gameObject().addComponent<CTAEventButton>();
    cta.eventName = "Results Multiplier";
    cta.recordImpressions = false;  // the screen reports the offer itself
    screen.eventButton = &cta;
    auto& tap = engine::createChild(panel, "ButtonContinue").addComponent<engine::UIButton>();
    tap.scriptWithMethodToInvoke = &screen;
    tap.methodToInvoke = "OnContinueClick";
    // Stays hidden until ResultsSlot::ScoreAnim activates it, which is why that lookup passes true
    // to its child search.
    panel.setActive(false);
}

// Turns one slot table into a playable flow. The order of the table becomes the order of
// resultsSlots, and currentIndex indexes that vector, so the table alone decides the play order.
void buildFlow(engine::GameObject& root, const SlotList& slots) {
    auto& flow = root.addComponent<ResultsManager>();
    int n = 0;
    for (const auto& kinds : slots) {
        auto& slotObject = engine::createChild(root, "Slot" + std::to_string(n++));
        auto& slot = slotObject.addComponent<ResultsSlot>();
        slot.priotySystem = kinds;
        flow.resultsSlots.emplace_back(&slot);
    }
    // The panels hang under the same root as the slots because the slots look them up from
    // transform().root(). All three are built for every table, even the TV ones that have no
    // SOCIAL_UPSELL.
    buildScorePanel(root);
    hf::progression::buildLeaderboardPanel(root);
    hf::engagement::buildSocialUpsellPanel(root);
}

void registerTemplates(engine::Engine& e) {
    const std::pair<const char*, const SlotList*> all[] = {
        {ResultsSelector::resultsNormal, &kNormalSlots},
        {ResultsSelector::resultsDC, &kDCSlots},
        {ResultsSelector::resultsAndroidTV, &kTVSlots},
        {ResultsSelector::resultsAndroidTVDC, &kTVDCSlots}};
    for (const auto& [path, slots] : all) {
        // CreateNewResults calls this each time, so paths that are already known are passed over.
        if (e.hasTemplate(path)) continue;
        // The builder keeps a pointer to the table, not a copy; that holds because the tables are
        // file-level constants and outlive the loop.
        const SlotList* list = slots;
        e.registerTemplate(path, [list](engine::GameObject& r) { buildFlow(r, *list); });
    }
}

// A missing popup manager counts as idle, so a wait on a popup ends instead of blocking the flow.
bool popupsIdle() {
    return !script_popupManager::Find() || !script_popupManager::PopupsActive();
}

using POPUPS = script_popupManager::POPUPS;

ResultsManager* liveFlow() {
    return s_results ? s_results.get() : nullptr;
}
}  // namespace

HF_STATIC_RESET(resultsFlow) {
    // Also puts tvDevice back to false, so a TV device has to be set again after a reset and
    // before the next flow is created.
    s_results.reset();
    ResultsLog::steps.clear();
    ResultsSelector::tvDevice = false;
}

// ---- slot

ResultsLog::Step& ResultsSlot::log(ResultsKind kind) {
    // The returned reference points into the steps vector, so it is good only until the next step
    // is pushed or the log is cleared. Callers fill in their details at once and don't keep it.
    ResultsLog::steps.push_back({});
    ResultsLog::steps.back().kind = kind;
    ResultsLog::steps.back().achievements = hf::progression::unlockedAchievements();
    return ResultsLog::steps.back();
}

// Fills the two tables that the queue base works from: how to launch a kind and how to tell that
// it is done. The stored lambdas capture this, so a slot must not be copied or moved once built.
ResultsSlot::ResultsSlot() {
    const std::pair<K, bool (ResultsSlot::*)()> launch[] = {
        {K::DC_REWARD, &ResultsSlot::DCReward},
        {K::DC_PROGRESS, &ResultsSlot::DCProgress},
        {K::BRAND_UPSELL, &ResultsSlot::BrandUpsell},
        {K::SOCIAL_UPSELL, &ResultsSlot::SocialUpsell},
        {K::INTERSTITAL, &ResultsSlot::Interstitial},
        {K::CONNECT_TO_FACEBOOK, &ResultsSlot::ConnectToFacebook},
        {K::FRIENDS_SELECTOR, &ResultsSlot::FriendsSelector},
        {K::NEW_HIGH_SCORE, &ResultsSlot::NewHighScore},
        {K::LEADERBOARDS, &ResultsSlot::Leaderboards},
        {K::MISSIONS, &ResultsSlot::Missions},
        {K::RATE_GAME, &ResultsSlot::RateGame},
        {K::FIRST_WEAPON_UNLOCK, &ResultsSlot::FirstUnlock},
        {K::SCORE, &ResultsSlot::ScoreAnim},
        {K::KIIP, &ResultsSlot::Kiip},
        {K::GOOGLE_PLAY_SERVICE, &ResultsSlot::GooglePlayService}};
    for (const auto& entry : launch) {
        const auto fn = entry.second;  // a plain copy: not every compiler captures a structured binding
        launchDefinitions[entry.first] = [this, fn] { return (this->*fn)(); };
    }
    const auto popup = [this] { return PopupFinished(); };
    const auto trigger = [this] { return WaitForOutsideTrigger(); };
    // A kind that shows a popup ends when the popups are gone, while a kind with its own panel
    // ends on TaskFinished. A new kind needs the check that fits how it closes: a panel checked
    // with popup would end at once, since no popup is active. MISSIONS and GOOGLE_PLAY_SERVICE get
    // no entry here.
    for (K k : {K::DC_REWARD, K::DC_PROGRESS, K::BRAND_UPSELL, K::CONNECT_TO_FACEBOOK, K::FRIENDS_SELECTOR,
                K::NEW_HIGH_SCORE, K::RATE_GAME, K::FIRST_WEAPON_UNLOCK})
        finishedDefinitions[k] = popup;
    for (K k : {K::SOCIAL_UPSELL, K::LEADERBOARDS, K::SCORE}) finishedDefinitions[k] = trigger;
    finishedDefinitions[K::INTERSTITAL] = [this] { return IsInterstitalFinished(); };
    finishedDefinitions[K::KIIP] = [this] { return IsKiipFinished(); };
}

// Reading the flag uses it up: a second call straight after a true one returns false. Whoever
// polls must act on the first true.
bool ResultsSlot::WaitForOutsideTrigger() {
    const bool was = NextFlow;
    NextFlow = false;
    return was;
}

// Looks at popups in general, not at the one this slot launched, so a popup opened on top of it,
// or after it, also holds the flow.
bool ResultsSlot::PopupFinished() {
    return popupsIdle();
}

bool ResultsSlot::IsDCActive() {
    const DailyChallengeManager* dc = DailyChallengeManager::instance();
    return dc && dc->GetCurrentDailyChallenge();
}

// IsDCActive goes first because it proves that both the manager and its challenge exist before
// they are dereferenced. The challenge counts only when its mode is the mode just played.
bool ResultsSlot::IsDCCurrent() {
    return IsDCActive() &&
           DailyChallengeManager::instance()->GetCurrentDailyChallenge()->mode == Hollowfield::CurrentMode();
}

int ResultsSlot::DCRewardStatus() {
    return PlayerProfile::GetInt(PlayerProfile::CloudId::DC_REWARD_STATS);
}

// Launches a results popup, initialised; null when the popup manager has none of that kind.
script_popup* ResultsSlot::LaunchPopup(script_popupManager::POPUPS kind) {
    script_popupManager* popups = script_popupManager::Instance();
    return popups ? popups->LaunchPopup(kind, true) : nullptr;
}

namespace {
// Without a popup configuration the answer is no, so the kinds that ask here are skipped rather
// than shown unpaced.
bool popupRuleAllows(std::string_view rule) {
    const PopupConfigManager* config = PopupConfigManager::ForAppRoot();
    return config && config->ShouldShowPopup(rule);
}
}  // namespace

bool ResultsSlot::DCReward() {
    using S = DailyChallengeManager::DCRewardStatus;
    // Only the achieved state launches the popup; with any other status the slot falls through to
    // DC_PROGRESS.
    if (DCRewardStatus() != int(S::ACHIEVED)) return false;
    auto* popup = dynamic_cast<DailyChallengeCollectPopup*>(LaunchPopup(POPUPS::DC_COIN_REWARD_POPUP));
    if (!popup) return false;
    popup->launchedFromResults = true;
    log(K::DC_REWARD);
    return true;
}

bool ResultsSlot::DCProgress() {
    // IsDCCurrent must stay the first test, as it guarantees the instance used by the second.
    if (!IsDCCurrent() || DailyChallengeManager::instance()->IsChallengeCompleted()) return false;
    auto* popup = dynamic_cast<DailyChallengeProgressPopup*>(LaunchPopup(POPUPS::DC_PROGRESS_POPUP));
    if (!popup) return false;
    popup->SetupString();
    log(K::DC_PROGRESS);
    return true;
}

bool ResultsSlot::BrandUpsell() {
    const script_trackables* stats = script_trackables::GetInstance();
    const BrandIntegrationManager* brand = BrandIntegrationManager::Instance();
    if (!stats || !stats->CollectedBrandUpsellArmor || !brand || !brand->IsBrandIntegrationAvailable() ||
        !popupRuleAllows("BRAND_UPSELL"))
        return false;
    if (!LaunchPopup(POPUPS::BRAND_RESULTS_POPUP)) return false;
    // Reported only after the launch succeeded, so a popup that could not open is not counted as
    // shown.
    if (PopupConfigManager* rules = PopupConfigManager::ForAppRoot()) rules->PopupShown("BRAND_UPSELL");
    log(K::BRAND_UPSELL).detail = "the sponsor's popup (" + brand->config->brandID + ")";
    return true;
}
// The friend's weapon offer: its panel ends the wait with TaskFinished at the end of its
// slide-out.
bool ResultsSlot::SocialUpsell() {
    // The offer needs a weapon name and a store that is ready, since the panel shows prices. If
    // either is absent the slot is passed over.
    const SocialUpsellManager& offer = SocialUpsellManager::Instance();
    const PurchaseManager* purchases = hf::store::Purchases();
    if (offer.WeaponName.empty() || !purchases || !purchases->IsInitialised()) return false;
    SocialUpsellPopup* panel = transform().root().getComponentInChildren<SocialUpsellPopup>(true);
    if (!panel) return false;
    panel->gameObject().setActive(true);
    panel->Init();
    // Logged after Init because the text reads the panel's weapon and prices. With prices "800"
    // and "1000" on a non-premium offer it reads "offered at 800 coins (was 1000)"; a premium
    // price goes without the word "coins".
    ResultsLog::Step& step = log(K::SOCIAL_UPSELL);
    step.detail = "the " + (panel->m_weaponName.empty() ? offer.WeaponName : panel->m_weaponName) + " of " +
                  offer.CurrentSocialFriend().Name + " offered at " + panel->GetStringPrice(false) +
                  (panel->IsPremium() ? "" : " coins") + " (was " + panel->GetStringPrice(true) + ")";
    return true;
}
bool ResultsSlot::Interstitial() {
    // When no ad can be shown the slot launches nothing, and the manager moves on in the same
    // call.
    if (!InterstitialManager::Show("level_complete")) return false;
    log(K::INTERSTITAL);
    return true;
}
bool ResultsSlot::IsInterstitalFinished() {
    // A show that failed leaves the interstitial Invalid: nothing to wait for.
    return InterstitialManager::IsAdFinished() || !InterstitialManager::IsShowingAd();
}
bool ResultsSlot::FriendsSelector() {
    FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    InviteFriendsManager* invites = social ? social->GetInviteManager() : nullptr;
    if (!invites || !invites->CanShowAtResults() || AndroidTVHelpers::IsAndroidTV()) return false;
    invites->Show();
    log(K::FRIENDS_SELECTOR);
    return true;
}

bool ResultsSlot::ConnectToFacebook() {
    if (engine::AppInfo::current().internetReachability == engine::NetworkReachability::NotReachable)
        return false;
    const FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    // A missing plugin does not block the prompt; only a player known to be logged in does.
    if ((social && social->IsLoggedIn()) || !popupRuleAllows("FACEBOOK_CONNECT")) return false;
    script_popupManager* popups = script_popupManager::Instance();
    if (!popups) return false;
    popups->LaunchFacebookConnectPopup();
    log(K::CONNECT_TO_FACEBOOK);
    return true;
}

bool ResultsSlot::NewHighScore() {
    const script_trackables* stats = script_trackables::GetInstance();
    // With a new record the popup comes from a timesPlayed of 3 on: at 2 the slot is skipped, at 3
    // it plays.
    if (!stats || !stats->BeatOwnHighScore || stats->timesPlayed < 3) return false;
    auto* popup = dynamic_cast<NewHighScorePopup*>(LaunchPopup(POPUPS::NEW_HIGH_SCORE));
    if (!popup) return false;
    popup->Populate();
    log(K::NEW_HIGH_SCORE);
    return true;
}

// The results leaderboard screen plugs in here: bring in the "Leaderboard" panel, call its
// LeaderBoardMenu::Init, and fill the step's rank; the screen ends the wait with TaskFinished.
bool ResultsSlot::Leaderboards() {
    LeaderBoardMenu* screen = transform().root().getComponentInChildren<LeaderBoardMenu>(true);
    if (!screen) {
        engine::Log::error("[ResultsSlot] the results have no leaderboard screen");
        return false;
    }
    screen->gameObject().setActive(true);
    // Logged first: the screen fills in the rank when it is left.
    log(K::LEADERBOARDS);
    screen->Init();
    return true;
}

bool ResultsSlot::RateGame() {
    if (PlayerProfile::GetLocalInt(PlayerProfile::LocalId::RATED_GAME) != 0 || !popupRuleAllows("RATE_GAME"))
        return false;
    if (!LaunchPopup(POPUPS::RATE_GAME)) return false;
    log(K::RATE_GAME);
    return true;
}

bool ResultsSlot::Missions() {
    const Hollowfield* root = Hollowfield::Instance();
    // The funnel event goes out only while the playthrough count is 0 or 1. The mission screen
    // itself has no condition and the method returns true in every case, so this slot is never
    // skipped.
    if (root && root->GetPlaythroughs() <= 1)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 12);
    MissionSetMenu::Open(true);
    log(K::MISSIONS);
    return true;
}

bool ResultsSlot::FirstUnlock() {
    script_unlockManager* unlocks = script_unlockManager::instance();
    // Returning false here lets RATE_GAME have the slot in the normal table. Past this point the
    // kind takes the slot even if no popup opens.
    if (!unlocks || !unlocks->CheckFirstWeaponUnlock()) return false;
    const bool unlocked = unlocks->GetRecentUnlockedWeapon() == 1;
    // Only weapon 1 gets the popup. Without it PopupFinished is true as soon as no other popup is
    // active, so the slot ends on a following update.
    if (unlocked)
        if (auto* popup = dynamic_cast<WeaponUnlockedPopup*>(LaunchPopup(POPUPS::FIRST_WEAPON_UNLOCK)))
            popup->Populate(1);
    log(K::FIRST_WEAPON_UNLOCK).detail = unlocked ? "weapon 1 unlocked" : "no weapon unlocked yet";
    return true;
}

bool ResultsSlot::ScoreAnim() {
    PostGameScoreAnim* screen = transform().root().getComponentInChildren<PostGameScoreAnim>(true);
    if (!screen) {
        engine::Log::error("[ResultsSlot] the results have no score screen");
        return false;
    }
    screen->gameObject().setActive(true);
    // Init can itself add coins to the wallet, so the amount is taken before it and compared
    // afterwards: 100 before and 150 after is logged as "starting bonus 50".
    const int walletBefore = Money::GetAmount();
    screen->Init();
    // Logged after Init, unlike the leaderboard step, because coinsShown is read from the screen
    // once it is set up.
    ResultsLog::Step& step = log(K::SCORE);
    step.coinsShown = screen->coinsShown;
    if (const int bonus = Money::GetAmount() - walletBefore; bonus > 0)
        step.detail = "starting bonus " + std::to_string(bonus);
    return true;
}

bool ResultsSlot::GooglePlayService() {
    using L = PlayerProfile::LocalId;
    if (PlayerProfile::GetLocalInt(L::GOOGLE_PLAY_NUF) == 1) return false;
    SocialManager* social = hf::core::manager<SocialManager>();
    // Leaves before the flag is set, so a player who is signed in now does not use up the one
    // prompt.
    if (social && social->Authenticated()) return false;
    // Set first: the prompt comes once per device, whatever the sign-in does.
    PlayerProfile::SetLocalInt(L::GOOGLE_PLAY_NUF, 1);
    PlayerProfile::SaveToDevice();
    if (social) social->Login();
    log(K::GOOGLE_PLAY_SERVICE);
    return true;
}

// ---- manager

bool ResultsManager::StartResultsFlow() {
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    ControllerInputManager::AllowInputProcessing(true);
    ++flowsStarted;
    ResultsLog::steps.clear();
    // PlayNextSlot advances before it plays, so -1 makes slot 0 the first one. Calling this while
    // a flow plays starts again from the front.
    currentIndex = -1;
    return PlayNextSlot();
}

ResultsSlot* ResultsManager::CurrentSlot() const {
    // Null both when idle (-1) and one past the last slot, the index PlayNextSlot reaches at the
    // end of the row.
    if (currentIndex < 0 || currentIndex >= int(resultsSlots.size())) return nullptr;
    return resultsSlots[std::size_t(currentIndex)].get();
}

bool ResultsManager::PlayNextSlot() {
    // Slots that launch nothing are skipped within one call. With 9 slots, the index goes from 8
    // to 9, CurrentSlot returns null, nothing plays and the loop ends.
    while (currentIndex < int(resultsSlots.size())) {
        ++currentIndex;
        if (PlayCurrentSlot()) return true;
    }
    // Back to -1 marks the flow as over for update() and IsResultsActive; left at the slot count,
    // it would still look active.
    currentIndex = -1;
    // The score screen pays the run; coins still pending when the flow is over are paid now.
    if (script_perkManager* perks = script_perkManager::instance(); perks && perks->PendingTokens() != 0) {
        engine::Log::warning("[ResultsManager] the results ended with " +
                             std::to_string(perks->PendingTokens()) + " coins unpaid; paying them");
        perks->AwardTokens();
    }
    return false;
}

bool ResultsManager::PlayCurrentSlot() {
    ResultsSlot* slot = CurrentSlot();
    return slot && slot->DoTask();
}

// Not a pure question despite the const: for a kind that waits on an outside trigger, the finish
// check clears NextFlow. Call it once per poll and go on when it is true.
bool ResultsManager::IsSlotFinished() const {
    const ResultsSlot* slot = CurrentSlot();
    return slot && slot->IsTaskComplete();
}

// Only raises the flag; the next slot starts from a later poll in update(), not inside the call of
// the screen that is closing.
void ResultsManager::TaskFinished() {
    if (currentIndex == -1) return;
    if (ResultsSlot* slot = CurrentSlot()) slot->NextFlow = true;
}

void ResultsManager::update() {
    // The index test keeps a finished flow from starting over, since PlayNextSlot at -1 would play
    // slot 0 again.
    if (currentIndex != -1 && IsSlotFinished()) PlayNextSlot();
}

// ---- selector

std::string ResultsSelector::GetRegularResults() {
    return tvDevice ? resultsAndroidTV : resultsNormal;
}

std::string ResultsSelector::GetDCResults() {
    return tvDevice ? resultsAndroidTVDC : resultsDC;
}

ResultsManager* ResultsSelector::CreateNewResults() {
    constexpr int kRewarded = 2;
    // A challenge in the current mode gets the challenge table until its reward status is 2; after
    // that its runs end with the regular results.
    const bool dc = ResultsSlot::IsDCCurrent() && ResultsSlot::DCRewardStatus() != kRewarded;
    const std::string path = dc ? GetDCResults() : GetRegularResults();
    engine::Engine& e = engine::Engine::current();
    registerTemplates(e);
    engine::GameObject* root = e.instantiate(path);
    ResultsManager* flow = root ? root->getComponent<ResultsManager>() : nullptr;
    if (!flow) {
        engine::Log::error("[ResultsSelector] no results flow at " + path);
        flow = &engine::GameObject::create("ResultsFlow").addComponent<ResultsManager>();
    }
    s_results = flow;
    return flow;
}

// The table is chosen only when a flow is created. While one is live it is returned as it is, even
// if the mode or tvDevice has changed since.
ResultsManager* ResultsSelector::Results() {
    if (ResultsManager* live = liveFlow()) return live;
    return CreateNewResults();
}

bool ResultsSelector::IsResultsActive() {
    const ResultsManager* r = liveFlow();
    // A flow that has ended can still be live, so the index decides and not the object alone.
    return r && r->currentIndex != -1;
}
