#pragma once
// The ad-mediation SDK stand-in: what the provider passes to it (app key, ad units, placements,
// banner size and position, user ids, pause state) is recorded, and its callbacks come as the
// script says: whether requests are filled, failures, how a shown video ends, offer-wall credits.
// One per engine (an engine service); its callbacks run on the main thread.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Event.h"

namespace hf::platform {

// Which requests the network fills: none, every one, or every second one of each kind.
HF_ENUM(AdFill, int, None, Always, Sometimes)

class AdNetwork : public engine::Service {
  public:
    static AdNetwork& current();
    static AdNetwork* find();

    HF_NESTED_ENUM(BannerSize, int, BANNER, LARGE, RECTANGLE, SMART)
    HF_NESTED_ENUM(BannerPosition, int, TOP, BOTTOM)
    struct Error {
        int code = 0;
        std::string description;
    };
    struct Placement {
        std::string name, rewardName;
        int rewardAmount = 0;
    };

    // ---- the callbacks the provider subscribes to
    engine::Event<bool> onRewardedVideoAvailabilityChanged;
    engine::Event<const Error&> onRewardedVideoAdShowFailed;
    engine::Event<const Placement&> onRewardedVideoAdRewarded;
    engine::Event<> onRewardedVideoAdClosed;
    engine::Event<> onInterstitialAdClicked, onInterstitialAdReady, onInterstitialAdOpened,
        onInterstitialAdClosed, onInterstitialAdShowSucceeded;
    engine::Event<const Error&> onInterstitialAdLoadFailed, onInterstitialAdShowFailed;
    engine::Event<> onBannerAdLoaded, onBannerAdClicked;
    engine::Event<const Error&> onBannerAdLoadFailed;
    engine::Event<const nlohmann::json&> onOfferwallAdCredited;
    engine::Event<bool> onOfferwallAvailable;
    engine::Event<> onOfferwallClosed, onOfferwallOpened;
    engine::Event<const Error&> onOfferwallShowFailed;

    // ---- the SDK's calls
    void init(const std::string& appKey, const std::vector<std::string>& adUnits);
    void setClientSideCallbacks(bool on) { clientSideCallbacks = on; }
    void shouldTrackNetworkState(bool on) { trackNetworkState = on; }
    void onApplicationPause(bool paused) { this->paused = paused; }
    void validateIntegration() { ++integrationChecks; }
    void loadInterstitial();
    bool isInterstitialPlacementCapped(const std::string& placement) const;
    void showInterstitial(const std::string& placement);
    bool isRewardedVideoPlacementCapped(const std::string& placement) const;
    void showRewardedVideo(const std::string& placement);
    void loadBanner(BannerSize size, BannerPosition position, const std::string& placement);
    void destroyBanner();
    bool isBannerPlacementCapped(const std::string& placement) const;
    bool isOfferwallAvailable() const { return offerwallAvailable; }
    void showOfferwall(const std::string& placement);
    void getOfferwallCredits();
    void setUserId(const std::string& id) { userId = id; }
    void setDynamicUserId(const std::string& id) { dynamicUserId = id; }

    // ---- the script
    AdFill fill = AdFill::None;
    // Load requests are answered at once; otherwise they wait for answerLoads().
    bool answerAtOnce = true;
    // A shown ad ends by itself on the next frame (a video watched to its end, the offer wall
    // with no credits); otherwise it stays open until the script ends it.
    bool endShownAdsByThemselves = false;
    std::vector<std::string> cappedPlacements;
    // The reward name and amount the network reports per video placement.
    std::map<std::string, Placement> rewards;

    void setVideoAvailable(bool available);
    void setOfferwallAvailable(bool available);
    void answerLoads();
    // Ends the open video: a watched one is rewarded, then it closes.
    bool finishVideo(bool watched);
    // The video on screen fails with the error.
    bool failVideo(int code, const std::string& description);
    bool closeInterstitial();
    bool failInterstitialShow(int code, const std::string& description);
    void failBannerLoad(int code, const std::string& description);
    void credit(const nlohmann::json& credits);
    bool closeOfferwall();

    // ---- what was passed and shown
    struct Shown {
        std::string kind;  // "interstitial", "rewarded video", "banner", "offer wall"
        std::string placement;
        std::string reward;  // the video's reward name when it was rewarded; empty otherwise
    };
    std::vector<Shown> shown;
    bool initialised = false, clientSideCallbacks = false, trackNetworkState = false, paused = false;
    std::string appKey, userId, dynamicUserId;
    std::vector<std::string> adUnits;
    int integrationChecks = 0, interstitialLoads = 0, bannerLoads = 0, bannerDestroys = 0, creditRequests = 0;
    BannerSize bannerSize = BannerSize::BANNER;
    BannerPosition bannerPosition = BannerPosition::BOTTOM;
    std::string openVideo, openInterstitial;
    bool offerwallOpen = false, bannerLoaded = false;

    void platformPhase() override;

  private:
    // Each kind (0 video, 1 interstitial, 2 banner) keeps its own count for Sometimes.
    bool filled(int kind);
    int decisions_[3] = {};
    bool offerwallAvailable = false;
    int pendingInterstitialLoads_ = 0;
    bool pendingBannerLoad_ = false;
    bool videoAvailable_ = false;
    std::size_t shownIndexOfVideo_ = 0;
};

}  // namespace hf::platform
