/*
 * Plays the ad network's part for the game: requests change a little state and are answered
 * through events, as the script fields decide. A load waits as pending until answerLoads takes it,
 * at once or when called, and filled picks success or failure. A shown ad is added to the shown
 * log and marked open until a finish, fail or close method, or platformPhase, ends it. The ending
 * methods clear the open mark before they raise events, so handlers see the ad as gone.
 */
#include "platform/AdvertisingNetwork.h"

#include <algorithm>
#include <cctype>

namespace hf::platform {
namespace {
// The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can be.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

AdNetwork& AdNetwork::current() {
    AdNetwork& n = engine::Engine::current().service<AdNetwork>();
    // Seeding happens whenever the map is empty, so a script that clears rewards gets these
    // defaults back at the next current(); one that wants no match must leave some other entry in.
    if (n.rewards.empty()) {
        // The network's side: the reward each video placement reports.
        for (const auto& [placement, reward] :
             {std::pair{"COINSTORE", "CASH"}, std::pair{"NOCOINSPOPUP", "CASH"}, std::pair{"PERKS", "PERKS"},
              std::pair{"Perks_Screen", "PERKS_BOOST"}, std::pair{"RESULTS", "MULTIPLIER"}})
            n.rewards[placement] = {placement, reward, 1};
    }
    return n;
}

AdNetwork* AdNetwork::find() {
    return engine::Engine::hasCurrent() ? engine::Engine::current().findService<AdNetwork>() : nullptr;
}

bool AdNetwork::filled(int kind) {
    switch (fill) {
        case AdFill::None:
            return false;
        case AdFill::Always:
            return true;
        case AdFill::Sometimes:
            // The count is read before it rises, so a kind's first request is filled, the second
            // refused, the third filled. It moves only in this mode.
            return decisions_[kind]++ % 2 == 0;
    }
    return false;
}

void AdNetwork::init(const std::string& key, const std::vector<std::string>& units) {
    initialised = true;
    appKey = key;
    adUnits = units;
    // Availability is announced from inside init, so handlers must be subscribed before it is
    // called.
    const bool has = [&](const char* unit) {
        return std::find(units.begin(), units.end(), unit) != units.end();
    }("rewardedvideo");
    if (has) setVideoAvailable(fill != AdFill::None);
    if (std::find(units.begin(), units.end(), "offerwall") != units.end())
        setOfferwallAvailable(fill != AdFill::None);
}

void AdNetwork::loadInterstitial() {
    ++interstitialLoads;
    ++pendingInterstitialLoads_;
    if (answerAtOnce) answerLoads();
}

bool AdNetwork::isInterstitialPlacementCapped(const std::string& placement) const {
    return std::find(cappedPlacements.begin(), cappedPlacements.end(), placement) != cappedPlacements.end();
}

bool AdNetwork::isRewardedVideoPlacementCapped(const std::string& placement) const {
    return isInterstitialPlacementCapped(placement);
}

bool AdNetwork::isBannerPlacementCapped(const std::string& placement) const {
    return isInterstitialPlacementCapped(placement);
}

void AdNetwork::showInterstitial(const std::string& placement) {
    // An empty name means that no interstitial is open, so an unnamed one needs this default for
    // closeInterstitial to find it.
    openInterstitial = placement.empty() ? "DefaultInterstitial" : placement;
    shown.push_back({"interstitial", openInterstitial, ""});
    onInterstitialAdOpened.invoke();
    onInterstitialAdShowSucceeded.invoke();
}

void AdNetwork::showRewardedVideo(const std::string& placement) {
    // Sometimes: every second video fails to show for want of a fill.
    if (!videoAvailable_ || (fill == AdFill::Sometimes && !filled(0))) {
        onRewardedVideoAdShowFailed.invoke({509, "No ads to show"});
        return;
    }
    openVideo = placement;
    // Taken before the push, this is the new entry's index; unlike a pointer it survives the
    // vector's growth.
    shownIndexOfVideo_ = shown.size();
    shown.push_back({"rewarded video", placement, ""});
}

void AdNetwork::loadBanner(BannerSize size, BannerPosition position, const std::string& placement) {
    (void)placement;
    ++bannerLoads;
    bannerSize = size;
    bannerPosition = position;
    // A flag, not a count: two banner loads before answerLoads get one answer.
    pendingBannerLoad_ = true;
    if (answerAtOnce) answerLoads();
}

void AdNetwork::destroyBanner() {
    ++bannerDestroys;
    bannerLoaded = false;
    pendingBannerLoad_ = false;
}

void AdNetwork::showOfferwall(const std::string& placement) {
    if (!offerwallAvailable) return;
    offerwallOpen = true;
    shown.push_back({"offer wall", placement.empty() ? "DefaultOfferWall" : placement, ""});
    onOfferwallOpened.invoke();
}

void AdNetwork::getOfferwallCredits() {
    ++creditRequests;
}

void AdNetwork::setVideoAvailable(bool available) {
    videoAvailable_ = available;
    onRewardedVideoAvailabilityChanged.invoke(available);
}

void AdNetwork::setOfferwallAvailable(bool available) {
    offerwallAvailable = available;
    onOfferwallAvailable.invoke(available);
}

void AdNetwork::answerLoads() {
    while (pendingInterstitialLoads_ > 0) {
        // Counted down before the event, so a handler may ask for another load without upsetting
        // the loop.
        --pendingInterstitialLoads_;
        if (filled(1))
            onInterstitialAdReady.invoke();
        else
            onInterstitialAdLoadFailed.invoke({509, "No fill"});
    }
    if (pendingBannerLoad_) {
        pendingBannerLoad_ = false;
        if (filled(2)) {
            bannerLoaded = true;
            shown.push_back({"banner", "DefaultBanner", ""});
            onBannerAdLoaded.invoke();
        } else {
            onBannerAdLoadFailed.invoke({606, "No fill"});
        }
    }
}

bool AdNetwork::finishVideo(bool watched) {
    if (openVideo.empty()) return false;
    const std::string placement = openVideo;
    openVideo.clear();
    if (watched) {
        // The fallback for a placement without a reward: still reported, with an empty reward name
        // and amount 0. Matching ignores case, so "perks_screen" finds "Perks_Screen" and earns
        // PERKS_BOOST, while the caller's spelling is put back as the name.
        Placement p{placement, "", 0};
        for (const auto& [name, reward] : rewards)
            if (lower(name) == lower(placement)) p = reward;
        p.name = placement;
        // The bound check covers a shown log that was emptied while the video was open.
        if (shownIndexOfVideo_ < shown.size()) shown[shownIndexOfVideo_].reward = p.rewardName;
        onRewardedVideoAdRewarded.invoke(p);
    }
    onRewardedVideoAdClosed.invoke();
    return true;
}

// Raises neither the reward nor the closed event; returns false when no video is open.
bool AdNetwork::failVideo(int code, const std::string& description) {
    if (openVideo.empty()) return false;
    openVideo.clear();
    onRewardedVideoAdShowFailed.invoke({code, description});
    return true;
}

bool AdNetwork::closeInterstitial() {
    if (openInterstitial.empty()) return false;
    openInterstitial.clear();
    onInterstitialAdClosed.invoke();
    return true;
}

bool AdNetwork::failInterstitialShow(int code, const std::string& description) {
    if (openInterstitial.empty()) return false;
    openInterstitial.clear();
    onInterstitialAdShowFailed.invoke({code, description});
    return true;
}

void AdNetwork::failBannerLoad(int code, const std::string& description) {
    pendingBannerLoad_ = false;
    onBannerAdLoadFailed.invoke({code, description});
}

void AdNetwork::credit(const nlohmann::json& credits) {
    onOfferwallAdCredited.invoke(credits);
}

bool AdNetwork::closeOfferwall() {
    if (!offerwallOpen) return false;
    offerwallOpen = false;
    onOfferwallClosed.invoke();
    return true;
}

void AdNetwork::platformPhase() {
    if (!endShownAdsByThemselves) return;
    // The checks run in turn, so an interstitial opened by a handler of the video's closing is
    // itself closed in this same phase.
    if (!openVideo.empty()) finishVideo(true);
    if (!openInterstitial.empty()) closeInterstitial();
    if (offerwallOpen) closeOfferwall();
}

}  // namespace hf::platform
