#include "engagement/InterstitialManager.h"

#include "engine/StaticRegistry.h"
#include "platform/Advertising.h"
#include "progression/script_perkManager.h"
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
    shown().push_back(placement);
}

const std::vector<std::string>& InterstitialManager::ShownPlacements() {
    return shown();
}

namespace {
using Ads = Tavlin::Advertising::Advertising;
struct VideoState {
    engine::Event<> watched, rewarded;
    bool subscribed = false;
    bool shownAd = false;
};
VideoState& video() {
    static VideoState v;
    return v;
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

bool InterstitialManager::ShowVideo(IVIOrigin origin, Reward reward) {
    VideoState& v = video();
    if (!v.subscribed) {
        v.subscribed = true;
        Ads::RewardedVideoRewarded().add(&InterstitialManager::OnRewardedVideoRewarded);
        Ads::VideoClosed().add([] { video().watched.invoke(); });
    }
    const int quantity = reward == Reward::CASH || reward == Reward::PERKS ? watchVideoReward : 0;
    if (!Ads::ShowRewardedVideo(engine::name(origin), RewardName(reward), quantity)) return false;
    v.shownAd = true;
    return true;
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
    if (reward == "CASH" || reward == "PERKS") {
        if (script_perkManager* perks = script_perkManager::instance()) {
            if (quantity > 0) {
                perks->AddTokensEarned(quantity, Money::Origin::Incentivised_Ad);
                perks->AwardTokens();
            }
            if (reward == "PERKS") perks->perksFree = true;
        }
    }
    video().rewarded.invoke();
}
