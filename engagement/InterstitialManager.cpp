/*
 * Shows interstitials and rewarded videos through the ad SDK, paces the interstitials and pays out
 * video rewards. Show puts a request through its refusals, pauses the menu music and hooks the end
 * of the ad to resume it. A video reports back on two paths: OnVideoShown runs the caller's
 * callback when it closes, while OnRewardedVideoRewarded gives the tokens and works only after
 * Init has subscribed it. State sits in the class statics and in Records, and the static reset
 * clears both.
 */
#include "engagement/InterstitialManager.h"

#include "core/profile/PlayerProfile.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/AdData.h"
#include "engagement/AdManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Recorded.h"
#include "engine/StaticRegistry.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/input/ControllerInputManager.h"
#include "run/script_moveAction.h"
#include "store/Money.h"
#include "ui/UIHelpers.h"

namespace {
using Ads = Tavlin::Advertising::Advertising;
using State = Tavlin::Advertising::Interstitial::AdState;

struct Records {
    std::vector<std::string> cached, showRequests;
    int initCalls = 0;
    bool subscribed = false;
    engine::Event<> watched, rewarded;
    std::function<void(bool)> done;
    engine::EventToken videoToken = 0;
    const Tavlin::Advertising::Video* tokenVideo = nullptr;  // whose event holds videoToken
};
// A local static is built on first use, so code running during start-up can use it whatever the
// order of the source files.
Records& records() {
    static Records r;
    return r;
}

bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

// The source found by tag is cached in menuMusic; while none is found, the search is repeated at
// the next call.
engine::AudioSource* music() {
    using IM = InterstitialManager;
    if (!IM::menuMusic && engine::Engine::hasCurrent())
        if (engine::GameObject* tagged = engine::GameObject::findWithTag("MenuMusic"))
            IM::menuMusic = tagged->getComponent<engine::AudioSource>();
    return IM::menuMusic.get();
}
void pauseMusic() {
    if (engine::AudioSource* m = music()) m->pause();
}
void resumeMusic() {
    if (engine::AudioSource* m = music()) m->unPause();
}
}  // namespace

HF_STATIC_RESET(interstitialManager) {
    // Replacing the whole struct also covers fields added later; the class statics below need a
    // line each.
    records() = Records{};
    using IM = InterstitialManager;
    IM::LastAdTimeStamp.reset();
    IM::LastAdTimesPlayed = 0;
    IM::videoCancelled = false;
    IM::reward = IM::Reward::CASH;
    IM::currentVideo.reset();
    IM::currentInterstitial.reset();
    IM::interstitialReady = false;
    IM::menuMusic = nullptr;
    IM::interstitialSlotName.clear();
}

void InterstitialManager::Init() {
    Records& r = records();
    ++r.initCalls;
    // Init may be called again, and is counted, but a second subscription would pay a video reward
    // twice.
    if (r.subscribed) return;
    r.subscribed = true;
    Ads::InterstitialReady().add([] { interstitialReady = true; });
    Ads::RewardedVideoRewarded().add(&InterstitialManager::OnRewardedVideoRewarded);
}

int InterstitialManager::InitCalls() {
    return records().initCalls;
}

void InterstitialManager::Cache(const std::string& slot) {
    engine::keepRecord(records().cached, std::string(slot));
    Ads::CacheInterstitial();
    interstitialSlotName = slot;
}

const std::vector<std::string>& InterstitialManager::CachedSlots() {
    return records().cached;
}

const std::vector<std::string>& InterstitialManager::ShowRequests() {
    return records().showRequests;
}

bool InterstitialManager::Ready(const std::string&) {
    return interstitialReady;
}

// Either limit is enough. With settings of 3 minutes and 4 games, an ad 60 seconds ago and 4 games
// since then gives 1 minute, too few, but 4 games, so the next may show.
bool InterstitialManager::ShouldShowAdd() {
    // Never shown is its own state: the first interstitial needs no pacing.
    if (!LastAdTimeStamp) return true;
    const double minutes = (engine::Clock::utcSeconds() - *LastAdTimeStamp) / 60.0;
    const AdData& data = AdData::Get();
    const int games = PlayerProfile::GetInt(PlayerProfile::CloudId::timesPlayed) - LastAdTimesPlayed;
    return minutes >= double(data.timeBetweenInterstitials) || games >= data.gamesBetweenInterstitials;
}

bool InterstitialManager::Show(const std::string& slot) {
    engine::keepRecord(records().showRequests, std::string(slot));
    if (!online() || AdManager::AdsDisabled() || AndroidTVHelpers::IsAndroidTV()) return false;
    const script_microgoalManager* goals = script_microgoalManager::instance();
    if ((goals ? goals->microgoalLevel : 0) < AdData::Get().numMissionsBeforeInterstitials) return false;
    if (!ShouldShowAdd()) return false;
    if (Ads::IsInterstitialReady(slot)) {
        interstitialSlotName = slot;
        currentInterstitial = Ads::GetInterstitial(slot);
    }
    if (!currentInterstitial || !currentInterstitial->Show()) return false;
    // Both pacing marks move only after Show has succeeded, so a refused request does not restart
    // the wait.
    LastAdTimeStamp = engine::Clock::utcSeconds();
    LastAdTimesPlayed = PlayerProfile::GetInt(PlayerProfile::CloudId::timesPlayed);
    pauseMusic();
    // The handler sits inside the interstitial's own event; a strong pointer there would keep the
    // ad alive through itself.
    std::weak_ptr<Tavlin::Advertising::Interstitial> shown = currentInterstitial;
    // Shared because the handler is built before add returns the token it later removes itself
    // with.
    auto token = std::make_shared<engine::EventToken>(0);
    *token = currentInterstitial->Finished.add([shown, token](Tavlin::Advertising::Interstitial*) {
        OnInterstitialDismissed();
        if (auto i = shown.lock()) i->Finished.remove(*token);
    });
    return true;
}

bool InterstitialManager::ShowVideo(IVIOrigin origin, Reward _reward) {
    return ShowVideo(origin, _reward, {});
}

bool InterstitialManager::ShowVideo(IVIOrigin origin, Reward _reward, std::function<void(bool)> done) {
    const std::string placement = engine::name(origin);
    // A refusal does not call done; the caller learns of it from the return value.
    if (videoCancelled || !Ads::IsVideoAvailable(placement)) return false;
    currentVideo = Ads::GetVideo(placement);
    if (!currentVideo) {
        engine::Log::error("[InterstitialManager] no video for " + placement + " although one was available");
        return false;
    }
    // One handler per video, however often the same video is asked for.
    if (records().tokenVideo == currentVideo.get())
        currentVideo->VideoNoLongerShowing.remove(records().videoToken);
    records().videoToken = currentVideo->VideoNoLongerShowing.add(&InterstitialManager::OnVideoShown);
    records().tokenVideo = currentVideo.get();
    // Stored before Show, so a video that closes at once still finds its callback.
    records().done = std::move(done);
    pauseMusic();
    currentVideo->Show();
    AnalyticsHelper::SendIVIEvent(origin);
    reward = _reward;
    return true;
}

void InterstitialManager::OnVideoShown(Tavlin::Advertising::Video* vid) {
    resumeMusic();
    videoCancelled = false;
    // Taken out before it runs, so one showing's callback cannot be called again by the next.
    auto done = std::move(records().done);
    records().done = nullptr;
    // A video closed without earning the reward passes false to the callback; the watched event
    // fires either way.
    const bool rewarded = vid && vid->RewardUserState == Tavlin::Advertising::Video::RewardState::Reward;
    if (done) done(rewarded);
    records().watched.invoke();
    // The token belongs to one video's event, so it is removed only from that video.
    if (vid && vid == records().tokenVideo) {
        vid->VideoNoLongerShowing.remove(records().videoToken);
        records().tokenVideo = nullptr;
    }
}

engine::Event<>& InterstitialManager::OnVideoWatched() {
    return records().watched;
}

engine::Event<>& InterstitialManager::OnVideoRewarded() {
    return records().rewarded;
}

bool InterstitialManager::IsShowingAd() {
    return currentInterstitial && currentInterstitial->State() == State::Showing;
}

bool InterstitialManager::HasShownAd() {
    return currentInterstitial && currentInterstitial->State() == State::Shown;
}

bool InterstitialManager::IsAdReady() {
    return Ads::IsInterstitialReady(interstitialSlotName);
}

// Answers true once per finished ad, since a true answer also sets the state to Invalid.
bool InterstitialManager::IsAdFinished() {
    if (!currentInterstitial || currentInterstitial->State() != State::Finished) return false;
    currentInterstitial->State(State::Invalid);
    return true;
}

std::string InterstitialManager::GetInterState() {
    return currentInterstitial ? engine::name(currentInterstitial->State()) : engine::name(State::Invalid);
}

void InterstitialManager::OnInterstitialDismissed() {
    resumeMusic();
    ControllerInputManager::OnFocusReturned();
}

void InterstitialManager::OnRewardedVideoRewarded(const std::string& placementId,
                                                  const std::string& rewardName, int quantity) {
    (void)quantity;  // the amounts are the game's
    script_perkManager* perks = script_perkManager::instance();
    const AdData& data = AdData::Get();
    if (rewardName == "CASH" || rewardName == "PERKS") {
        const bool perk = rewardName == "PERKS";
        if (perks) {
            perks->AddTokensEarned(data.GetWatchVideoReward(perk), Money::Origin::Incentivised_Ad);
            perks->AwardTokens();
            UIHelpers::UpdateTokenCounter();
            // Free perks are given only outside a run and its start sequence; the counter is then
            // refreshed again for the new flag.
            if (perk && !script_moveAction::gameGoing() && !script_moveAction::playStartSequence()) {
                perks->perksFree = true;
                UIHelpers::UpdateTokenCounter();
            }
        }
    } else if (rewardName == "MULTIPLIER") {
        if (perks) {
            // Adds just the part beyond the tokens already earned: 120 tokens with a multiplier of
            // 3 add 240, making 360 in total.
            const int extra = perks->GetPerkTokensEarned(false) * (data.runVideoRewardMultiplier - 1);
            perks->AddToPendingTokens(extra, Money::Origin::Incentivised_Ad);
        }
    }
    // Reached for unknown reward names and without a perk manager too, so listeners and analytics
    // still hear of the reward.
    records().rewarded.invoke();
    auto e = AnalyticExtensions::CreateEvent("IVICompleted");
    e.Add("PlacementID", placementId);
    e.Send();
}
