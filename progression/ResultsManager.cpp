/*
 * Plays the screens after a run as a row of slots, one at a time. ResultsSelector picks a template
 * by device and daily challenge, instantiates it and keeps the flow in s_results for later calls.
 * StartResultsFlow opens the first slot that launches, and update moves on once the current slot
 * is finished. Popup slots end when no popup is active, while the score and leaderboard slots wait
 * for NextFlow, which TaskFinished sets. A currentIndex of -1 means that nothing is playing.
 */
#include "progression/ResultsManager.h"

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/FunnelEventManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "progression/DailyChallengeManager.h"
#include "progression/LeaderBoardMenu.h"
#include "progression/MissionSetMenu.h"
#include "progression/PostGameScoreAnim.h"
#include "progression/SocialManager.h"
#include "progression/script_perkManager.h"
#include "progression/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "ui/script_popupManager.h"

namespace {
engine::Ref<ResultsManager> s_results;
using K = ResultsKind;

// The templates' slots, in play order; each inner list is a slot's priority list.
using SlotList = std::vector<std::vector<K>>;
const SlotList kNormalSlots{{K::SCORE},
                            {K::NEW_HIGH_SCORE},
                            {K::LEADERBOARDS},
                            {K::MISSIONS},
                            {K::FIRST_WEAPON_UNLOCK, K::RATE_GAME},
                            {K::GOOGLE_PLAY_SERVICE}};
// The challenge slot comes before the score, and this flow has no NEW_HIGH_SCORE or RATE_GAME
// entry.
const SlotList kDCSlots{
    {K::DC_REWARD, K::DC_PROGRESS}, {K::SCORE}, {K::LEADERBOARDS}, {K::MISSIONS}, {K::FIRST_WEAPON_UNLOCK},
    {K::GOOGLE_PLAY_SERVICE}};
// TV devices have no game-services sign-in prompt.
const SlotList kTVSlots{
    {K::SCORE}, {K::NEW_HIGH_SCORE}, {K::LEADERBOARDS}, {K::MISSIONS}, {K::FIRST_WEAPON_UNLOCK}};
const SlotList kTVDCSlots{
    {K::DC_REWARD, K::DC_PROGRESS}, {K::SCORE}, {K::LEADERBOARDS}, {K::MISSIONS}, {K::FIRST_WEAPON_UNLOCK}};

// Slots are appended in list order, so an index in resultsSlots is also the position in play
// order.
void buildFlow(engine::GameObject& root, const SlotList& slots) {
    auto& flow = root.addComponent<ResultsManager>();
    int n = 0;
    for (const auto& kinds : slots) {
        auto& slotObject = engine::createChild(root, "Slot" + std::to_string(n++));
        auto& slot = slotObject.addComponent<ResultsSlot>();
        slot.priotySystem = kinds;
        flow.resultsSlots.emplace_back(&slot);
    }
    auto& panel = engine::createChild(root, "scoreAnim");
    panel.addComponent<PostGameScoreAnim>();
    // The panel stays off until ScoreAnim opens it, so it does not react to Escape before its slot
    // is reached.
    panel.setActive(false);
    hf::progression::buildLeaderboardPanel(root);
}

void registerTemplates(engine::Engine& e) {
    const std::pair<const char*, const SlotList*> all[] = {
        {ResultsSelector::resultsNormal, &kNormalSlots},
        {ResultsSelector::resultsDC, &kDCSlots},
        {ResultsSelector::resultsAndroidTV, &kTVSlots},
        {ResultsSelector::resultsAndroidTVDC, &kTVDCSlots}};
    for (const auto& [path, slots] : all) {
        // A path that already has a template keeps it, which lets CreateNewResults call this every
        // time.
        if (e.hasTemplate(path)) continue;
        const SlotList* list = slots;
        // The closure keeps a pointer to a slot list. The lists have static storage, so the
        // pointer outlives this function and its local table.
        e.registerTemplate(path, [list](engine::GameObject& r) { buildFlow(r, *list); });
    }
}

// A missing popup manager counts as idle; otherwise a popup slot would wait for ever in a scene
// without one.
bool popupsIdle() {
    return !script_popupManager::Find() || !script_popupManager::PopupsActive();
}

ResultsManager* liveFlow() {
    return s_results ? s_results.get() : nullptr;
}
}  // namespace

// The flow reference, the step log and the device flag are cleared together, so a later flow
// starts from the normal templates with an empty log.
HF_STATIC_RESET(resultsFlow) {
    s_results.reset();
    ResultsLog::steps.clear();
    ResultsSelector::tvDevice = false;
}

// ---- slot

ResultsSlot::ResultsSlot() {
    // Maps each kind to its launcher. A launcher returns true when it started something to wait
    // for, and false to let the next kind or slot have its turn.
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
    // The stored functions capture this, so they act on this very slot; copied into another slot
    // they would still drive this one.
    for (const auto& [kind, fn] : launch) launchDefinitions[kind] = [this, fn] { return (this->*fn)(); };
    const auto popup = [this] { return PopupFinished(); };
    const auto trigger = [this] { return WaitForOutsideTrigger(); };
    for (K k : {K::DC_REWARD, K::DC_PROGRESS, K::BRAND_UPSELL, K::CONNECT_TO_FACEBOOK, K::FRIENDS_SELECTOR,
                K::NEW_HIGH_SCORE, K::RATE_GAME, K::FIRST_WEAPON_UNLOCK})
        finishedDefinitions[k] = popup;
    // These screens stay open until the player leaves them, so they need an explicit signal and
    // not the popup check.
    for (K k : {K::SOCIAL_UPSELL, K::LEADERBOARDS, K::SCORE}) finishedDefinitions[k] = trigger;
    finishedDefinitions[K::INTERSTITAL] = [this] { return IsInterstitalFinished(); };
    finishedDefinitions[K::KIIP] = [this] { return IsKiipFinished(); };
}

// Reading the signal clears it, so one TaskFinished call ends one task and cannot end a later task
// of the same slot.
bool ResultsSlot::WaitForOutsideTrigger() {
    const bool was = NextFlow;
    NextFlow = false;
    return was;
}

bool ResultsSlot::PopupFinished() {
    return popupsIdle();
}

bool ResultsSlot::IsDCActive() {
    const DailyChallengeManager* dc = DailyChallengeManager::instance();
    return dc && dc->GetCurrentDailyChallenge();
}

// IsDCActive must be tested first: it proves that both the manager and the challenge exist before
// the mode is read through them.
bool ResultsSlot::IsDCCurrent() {
    return IsDCActive() &&
           DailyChallengeManager::instance()->GetCurrentDailyChallenge()->mode == Hollowfield::CurrentMode();
}

int ResultsSlot::DCRewardStatus() {
    return PlayerProfile::GetInt(PlayerProfile::CloudId::DC_REWARD_STATS);
}

// The daily-challenge popups, the brand, social, ad, invite and rate prompts have no screens in
// this build: their kinds never launch and their slots fall through to the next kind.
bool ResultsSlot::DCReward() {
    return false;
}
bool ResultsSlot::DCProgress() {
    return false;
}
bool ResultsSlot::BrandUpsell() {
    return false;
}
bool ResultsSlot::SocialUpsell() {
    return false;
}
bool ResultsSlot::Interstitial() {
    return false;
}
bool ResultsSlot::IsInterstitalFinished() {
    return true;
}
bool ResultsSlot::ConnectToFacebook() {
    return false;
}
bool ResultsSlot::FriendsSelector() {
    return false;
}
bool ResultsSlot::NewHighScore() {
    return false;
}
bool ResultsSlot::Leaderboards() {
    // The screens are children of the flow's root, beside the slots, so the search starts at the
    // root and includes inactive objects.
    LeaderBoardMenu* screen = transform().root().getComponentInChildren<LeaderBoardMenu>(true);
    if (!screen) {
        engine::Log::error("[ResultsSlot] the results have no leaderboard screen");
        return false;
    }
    screen->gameObject().setActive(true);
    screen->Init();
    ResultsLog::steps.push_back({K::LEADERBOARDS, 0, 0});
    return true;
}
bool ResultsSlot::RateGame() {
    return false;
}

bool ResultsSlot::Missions() {
    const Hollowfield* root = Hollowfield::Instance();
    // The funnel event is sent only while playthroughs is at most 1; the mission menu opens either
    // way.
    if (root && root->playthroughs <= 1) FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 12);
    MissionSetMenu::Open(true);
    ResultsLog::steps.push_back({K::MISSIONS, 0, 0});
    return true;
}

// Returns true whether or not the check opened a popup. With none open, the slot counts as
// finished the next time it is asked.
bool ResultsSlot::FirstUnlock() {
    script_unlockManager* unlocks = script_unlockManager::instance();
    if (!unlocks) return false;
    unlocks->CheckFirstWeaponUnlock();
    ResultsLog::steps.push_back({K::FIRST_WEAPON_UNLOCK, 0, 0});
    return true;
}

bool ResultsSlot::ScoreAnim() {
    PostGameScoreAnim* screen = transform().root().getComponentInChildren<PostGameScoreAnim>(true);
    if (!screen) {
        engine::Log::error("[ResultsSlot] the results have no score screen");
        return false;
    }
    screen->gameObject().setActive(true);
    // Init must run before the log entry is made, because the entry copies coinsShown. Coins paid
    // starts at 0 and is filled in by the screen's AddTokens, which looks for this entry at the
    // end of the log.
    screen->Init();
    ResultsLog::steps.push_back({K::SCORE, screen->coinsShown, 0});
    return true;
}

bool ResultsSlot::GooglePlayService() {
    using L = PlayerProfile::LocalId;
    if (PlayerProfile::GetLocalInt(L::GOOGLE_PLAY_NUF) == 1) return false;
    Hollowfield* root = Hollowfield::Instance();
    SocialManager* social = root ? root->socialManager.get() : nullptr;
    // A signed-in player leaves before the flag is stored, so the prompt can still come later if
    // they are signed out by then.
    if (social && social->Authenticated()) return false;
    // Set first: the prompt comes once per device, whatever the sign-in does.
    PlayerProfile::SetLocalInt(L::GOOGLE_PLAY_NUF, 1);
    if (social) social->Login();
    ResultsLog::steps.push_back({K::GOOGLE_PLAY_SERVICE, 0, 0});
    return true;
}

// ---- manager

bool ResultsManager::StartResultsFlow() {
    ControllerInputManager::SwitchInputMode(INPUT_MODE::MENU);
    ControllerInputManager::AllowInputProcessing(true);
    ++flowsStarted;
    ResultsLog::steps.clear();
    currentIndex = -1;
    return PlayNextSlot();
}

ResultsSlot* ResultsManager::CurrentSlot() const {
    if (currentIndex < 0 || currentIndex >= int(resultsSlots.size())) return nullptr;
    return resultsSlots[std::size_t(currentIndex)].get();
}

// Steps forward past slots that do not launch. With six slots and index 5, the index becomes 6,
// CurrentSlot gives null, the loop ends and the index returns to -1. The increment comes first,
// which is why a start from -1 tries slot 0.
bool ResultsManager::PlayNextSlot() {
    while (currentIndex < int(resultsSlots.size())) {
        ++currentIndex;
        if (PlayCurrentSlot()) return true;
    }
    currentIndex = -1;
    return false;
}

bool ResultsManager::PlayCurrentSlot() {
    ResultsSlot* slot = CurrentSlot();
    return slot && slot->DoTask();
}

bool ResultsManager::IsSlotFinished() const {
    const ResultsSlot* slot = CurrentSlot();
    return slot && slot->IsTaskComplete();
}

// Only marks the current slot; the move to the next one happens in update, so a screen can call
// this from its own update without the flow changing under it. A call after the flow has ended is
// ignored.
void ResultsManager::TaskFinished() {
    if (currentIndex == -1) return;
    if (ResultsSlot* slot = CurrentSlot()) slot->NextFlow = true;
}

// The index test keeps an ended flow from starting again, since PlayNextSlot would take -1 as the
// start of the list.
void ResultsManager::update() {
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
    // The challenge flow needs an active challenge in the mode just played and a reward status
    // other than kRewarded; with status 2 the regular flow plays.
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

ResultsManager* ResultsSelector::Results() {
    if (ResultsManager* live = liveFlow()) return live;
    return CreateNewResults();
}

// Asks liveFlow and not Results(), because the latter would create a flow just to answer the
// question.
bool ResultsSelector::IsResultsActive() {
    const ResultsManager* r = liveFlow();
    return r && r->currentIndex != -1;
}
