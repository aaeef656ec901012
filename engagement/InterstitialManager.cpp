#include "engagement/InterstitialManager.h"

#include "engine/Recorded.h"
#include "engine/StaticRegistry.h"
#include "platform/Advertising.h"
#include "progression/perks/script_perkManager.h"
#include "store/Money.h"

namespace {
std::vector<std::string>& cached() {
    static std::vector<std::string> slots;
    return slots;
}
std::vector<std::string>& shown() {
    static std::vector<std::string> placements;
    return placements;
}
bool s_showing = false;
int s_initCalls = 0;
}  // namespace

HF_STATIC_RESET(interstitialSlots) {
    cached().clear();
    shown().clear();
    s_showing = false;
    s_initCalls = 0;
    InterstitialManager::runVideoRewardMultiplier = 2;
    InterstitialManager::IVIMultiplierStartLevel = 0;
}

void InterstitialManager::Cache(const std::string& slot) {
    cached().push_back(slot);
}

const std::vector<std::string>& InterstitialManager::CachedSlots() {
    return cached();
}

bool InterstitialManager::IsShowingAd() {
    return s_showing;
}

void InterstitialManager::SetShowingAd(bool showing) {
    s_showing = showing;
}

void InterstitialManager::Init() {
    ++s_initCalls;
}

int InterstitialManager::InitCalls() {
    return s_initCalls;
}

void InterstitialManager::Show(const std::string& placement) {
    engine::keepRecord(shown(), std::string(placement));
}

const std::vector<std::string>& InterstitialManager::ShownPlacements() {
    return shown();
}

namespace {
using Ads = Tavlin::Advertising::Advertising;
struct VideoState {
    engine::Event<> watched, rewarded;
    bool subscribed = false;
    bool rewardedThisVideo = false;
    std::function<void(bool)> done;
};
VideoState& video() {
    static VideoState v;
    return v;
}

void onVideoClosed() {
    VideoState& v = video();
    auto done = std::move(v.done);
    v.done = nullptr;
    if (done) done(v.rewardedThisVideo);
    v.watched.invoke();
}
}  // namespace

HF_STATIC_RESET(interstitialVideos) {
    video() = VideoState{};
    InterstitialManager::watchVideoReward = 20;
}

engine::Event<>& InterstitialManager::OnVideoWatched() {
    return video().watched;
}

engine::Event<>& InterstitialManager::OnVideoRewarded() {
    return video().rewarded;
}

std::string InterstitialManager::RewardName(Reward reward) {
    return reward == Reward::PERKBOOST ? "PERKS_BOOST" : engine::name(reward);
}

void InterstitialManager::SetRewardedVideoAvailable(bool available) {
    Ads::SetVideoAvailable(available);
}

bool InterstitialManager::IsRewardedVideoAvailable(const std::string& origin) {
    return Ads::IsVideoAvailable(origin);
}

bool InterstitialManager::ShowRewardedVideo(const std::string& origin, const std::string& reward,
                                            std::function<void(bool)> done) {
    VideoState& v = video();
    if (!v.subscribed) {
        v.subscribed = true;
        Ads::RewardedVideoRewarded().add(&InterstitialManager::OnRewardedVideoRewarded);
        Ads::VideoClosed().add(&onVideoClosed);
    }
    const int quantity = reward == "CASH" || reward == "PERKS" ? watchVideoReward : 0;
    if (!Ads::ShowRewardedVideo(origin, reward, quantity)) return false;
    v.rewardedThisVideo = false;
    v.done = std::move(done);
    return true;
}

bool InterstitialManager::ShowVideo(IVIOrigin origin, Reward reward) {
    return ShowRewardedVideo(engine::name(origin), RewardName(reward), {});
}

bool InterstitialManager::IsRewardedVideoOpen() {
    return Ads::IsShowingVideo();
}

void InterstitialManager::FinishRewardedVideo(bool watched) {
    Ads::FinishVideo(watched);
}

bool InterstitialManager::IsAdReady() {
    return Ads::IsShowingVideo();
}

bool InterstitialManager::HasShownAd() {
    return false;
}

void InterstitialManager::OnRewardedVideoRewarded(const std::string& placementId, const std::string& reward,
                                                  int quantity) {
    (void)placementId;
    video().rewardedThisVideo = true;
    script_perkManager* perks = script_perkManager::instance();
    if (perks && (reward == "CASH" || reward == "PERKS")) {
        if (quantity > 0) {
            perks->AddTokensEarned(quantity, Money::Origin::Incentivised_Ad);
            perks->AwardTokens();
        }
        if (reward == "PERKS") perks->perksFree = true;
    } else if (perks && reward == "MULTIPLIER") {
        const int share = perks->GetPerkTokensEarned(false) * (runVideoRewardMultiplier - 1);
        // The whole pending amount counts as the ad's from now on.
        perks->AddTokensEarned(share > 0 ? share : 0, Money::Origin::Incentivised_Ad);
    }
    video().rewarded.invoke();
}
