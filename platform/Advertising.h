#pragma once
// The advertising facade in front of a list of ad-network providers, the provider interface and
// the three ad records the providers hand out (interstitial, rewarded video, banner) with their
// state rules. The facade is a scene singleton; its operations are static and act on the live
// instance's providers (none without one, and none on a TV device).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace Tavlin::Advertising {

HF_ENUM(CacheAdResponse, int, SendingRequest, RequestStillInProgress, AdAlreadyCached, NotSupported)

class Interstitial {
  public:
    HF_NESTED_ENUM(AdState, int, Invalid, Loading, Ready, Showing, Shown, Finished)
    virtual ~Interstitial() = default;

    engine::Event<Interstitial*> Finished;
    std::string PlacementId, Provider, Error;
    bool Clicked = false, TestAd = false;

    AdState State() const { return m_state; }
    // Every write of Finished raises Finished, even a repeated one.
    void State(AdState state);

    virtual bool Show() { return false; }
    virtual void OnClicked() { Clicked = true; }
    virtual void Destroy() {}

  protected:
    AdState m_state = AdState::Invalid;
};

class Video {
  public:
    using AdState = Interstitial::AdState;
    HF_NESTED_ENUM(RewardState, int, Undetermined, Skipped, Reward)
    Video() { State(AdState::Invalid); }
    virtual ~Video() = default;

    engine::Event<Video*> Rewarded, VideoNoLongerShowing;
    std::string PlacementId, Provider, Error;
    bool TestAd = false;
    RewardState RewardUserState = RewardState::Undetermined;
    bool AwardUser() const { return RewardUserState == RewardState::Reward; }

    virtual AdState State() const { return m_state; }
    // Stores the state; Invalid, Loading, Ready and Showing (as read back) clear the reward
    // decision, and leaving Showing raises VideoNoLongerShowing.
    virtual void State(AdState state);
    virtual bool Show() { return false; }
    virtual void Skipped(bool didSkip);
    virtual void Destroy() { State(AdState::Invalid); }

  protected:
    AdState m_state = AdState::Invalid;
};

class Banner {
  public:
    HF_NESTED_ENUM(AdState, int, Invalid, Loading, Ready, Showing, Hidden)
    HF_NESTED_ENUM(AdSize, int, Size_320x50, Size_300x250, Size_320x90, Size_Tablet)
    HF_NESTED_ENUM(AdPosition, int, Top, Bottom)
    Banner(AdPosition position, AdSize size) : Size(size), Position(position) {}
    virtual ~Banner() = default;

    engine::Event<Banner*> OnShown, OnFailedToShow, OnDestroyed;
    void InvokeShown() { OnShown.invoke(this); }
    void InvokeFailedToShow() { OnFailedToShow.invoke(this); }
    void InvokeDestroyed() { OnDestroyed.invoke(this); }

    std::string Provider, Error;
    bool Clicked = false;
    AdState State = AdState::Invalid;
    AdSize Size;
    AdPosition Position;

    virtual void Show() {}
    virtual void Hide() {}
    virtual void Refresh() {}
    virtual void OnClicked() { Clicked = true; }
    virtual void Destroy() {}
};

using PlacementEvent = engine::Event<>;
using RewardEvent = engine::Event<const std::string&, const std::string&, int>;
using CreditEvent = engine::Event<int, int>;

// One ad network. Its events are plain members: subscribing is adding to them.
class AdvertisingProvider {
  public:
    virtual ~AdvertisingProvider() = default;

    PlacementEvent InterstitialReady, VideoReady, OfferwallOpened, OfferwallClosed;
    RewardEvent RewardedVideoRewarded;  // placement id, reward name, amount
    CreditEvent OfferwallAdCredited;    // credits, total credits

    virtual void StartSession() = 0;
    virtual void EndSession() = 0;
    virtual std::string GetVersion() = 0;
    virtual std::shared_ptr<Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size,
                                               const std::string& placementId) = 0;
    virtual std::shared_ptr<Banner> GetExistingBanner() = 0;
    virtual CacheAdResponse CacheInterstitial(const std::string& placementId) = 0;
    virtual bool IsInterstitialReady(const std::string& placementId) = 0;
    virtual std::shared_ptr<Interstitial> GetInterstitial(const std::string& placementId) = 0;
    virtual bool CanRequestVideos() = 0;
    virtual CacheAdResponse CacheVideo(const std::string& placementId) = 0;
    virtual std::shared_ptr<Video> GetVideo(const std::string& placementId) = 0;
    virtual bool IsVideoAvailable(const std::string& placementId) = 0;
    virtual bool ShowOfferwall(const std::string& placementId) = 0;
    virtual void LoadOfferCredits() = 0;
    virtual bool IsOfferwallAvailable() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
};

using ProviderList = std::vector<std::shared_ptr<AdvertisingProvider>>;

struct SinglePlatformCollection_Providers {
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    ProviderList items;
};

struct PlatformSpecificCollection_Providers {
    std::vector<SinglePlatformCollection_Providers> platforms;
    // The list of that platform; empty when there is none.
    ProviderList For(engine::RuntimePlatform platform) const;
};

class Advertising : public engine::Behaviour {
    HF_BEHAVIOUR(Advertising, engine::Behaviour)

    static Advertising* Instance();

    PlatformSpecificCollection_Providers ProviderCollection;
    ProviderList Providers;
    static inline bool IsInitialised = false;
    // Whether the device is a television; the game installs its own test at start-up.
    static inline std::function<bool()> IsTVDevice;

    static PlacementEvent& InterstitialReady();
    static PlacementEvent& VideoReady();
    static RewardEvent& RewardedVideoRewarded();
    static PlacementEvent& OfferwallOpened();
    static PlacementEvent& OfferwallClosed();
    static CreditEvent& OfferwallAdCredited();

    // Takes the running platform's providers (none on a TV device) and forwards their events.
    void Initialise();

    static void StartSession();
    static void EndSession();
    static std::shared_ptr<Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size,
                                              const std::string& placementId = {});
    static std::shared_ptr<Banner> GetExistingBanner();
    static CacheAdResponse CacheInterstitial(const std::string& placementId = {});
    static CacheAdResponse CacheVideo(const std::string& placementId);
    static CacheAdResponse GetBestResponse(CacheAdResponse response1, CacheAdResponse response2);
    static bool IsInterstitialReady(const std::string& placementId);
    static bool IsVideoAvailable(const std::string& placementId);
    static bool IsOfferwallAvailable();
    static std::shared_ptr<Interstitial> GetInterstitial(const std::string& placementId);
    static std::shared_ptr<Video> GetVideo(const std::string& placementId);
    static bool CanRequestVideos();
    static bool ShowOfferwall(const std::string& placementId = {});
    static void LoadOfferCredits();
    static void SetUserId(const std::string& userId);

    template <typename P>
    static std::shared_ptr<P> GetProvider() {
        for (const auto& p : providers())
            if (auto typed = std::dynamic_pointer_cast<P>(p)) return typed;
        return nullptr;
    }

    void awake() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

  private:
    static const ProviderList& providers();
    void Unforward();
    struct Forwarders;
    std::vector<std::shared_ptr<Forwarders>> forwarders_;
};

}  // namespace Tavlin::Advertising

// The tracking-authorisation bridge. On this platform nobody is asked; the stand-in's answer and
// the moment its callback comes are scriptable.
namespace ATTManager {

HF_ENUM(AuthorizationTrackingStatus, int, NOT_DETERMINED, RESTRICTED, DENIED, AUTHORIZED)
using RequestAuthorizationTrackingCallback = std::function<void(AuthorizationTrackingStatus)>;

class ATTrackingManager {
  public:
    static AuthorizationTrackingStatus TrackingStatus() { return GetAuthorizationTrackingStatus(); }
    static AuthorizationTrackingStatus GetAuthorizationTrackingStatus();
    // Calls back with the answer: at once, or when the stand-in is told to answer (a late answer).
    static void RequestAuthorizationTracking(RequestAuthorizationTrackingCallback callback);
    static int GetMajorVersion() { return 0; }
    static void CtaImpression();
    static void CtaConversion();
    static void SetFBAdvertiserTrackingEnabled(bool) {}

    // ---- the stand-in's script
    // The status asked before the request, the answer the request gets, and whether it comes late.
    static void Script(AuthorizationTrackingStatus before, AuthorizationTrackingStatus answer, bool late);
    // Delivers a late answer; false when none is waiting.
    static bool AnswerNow();
    static int Impressions();
    static int Conversions();
};

}  // namespace ATTManager
