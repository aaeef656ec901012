/*
 * Declares the provider and the records it hands out. Callers ask the provider for a record and
 * call Show on it, or LoadBanner for a banner, which shows itself once loaded. The provider keeps
 * its own reference to each current record so that SDK events can update it, and a banner points
 * back to the provider to be destroyed. The settings must be in place before the first
 * StartSession, which reads them once.
 */
#pragma once
// The one ad-network provider: the facade's interface over the ad-mediation SDK (its stand-in,
// AdvertisingNetwork.h). It tracks the interstitial request, keeps one rewarded video per
// placement and at most one banner, and forwards offer-wall credits.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Advertising.h"
#include "platform/AdvertisingNetwork.h"

namespace Tavlin::Advertising {

class AdMediationProvider;

class AdMediationInterstitial : public Interstitial {
  public:
    explicit AdMediationInterstitial(std::string placementId);
    bool Show() override;
};

class AdMediationVideo : public Video {
  public:
    using Video::State;
    // Finished once a shown video's reward is decided.
    AdState State() const override;
    // The base does the work of clearing the reward decision and raising events, and it reads the
    // state back through the override above.
    void State(AdState state) override { Video::State(state); }
    bool Show() override;
};

class AdMediationBanner : public Banner {
  public:
    AdMediationBanner(AdPosition position, AdSize size, AdMediationProvider* owner);
    void Show() override;
    void Hide() override;
    void Destroy() override;
    void SetLoaded();
    void SetLoadFailed(const std::string& error);
    void SetDestroyed();
    void SetDestroyOnShow() { DestroyPending = true; }

    // Set when Destroy is called during loading; SetLoaded acts on it after raising OnShown.
    bool DestroyPending = false;
    // Not owned. Destroy calls through it, so it must be null or point to a live provider.
    AdMediationProvider* m_owner = nullptr;
};

// Must be owned by a shared_ptr before StartSession: the SDK handlers hold a weak reference to it,
// and without an owner they would do nothing.
class AdMediationProvider : public AdvertisingProvider,
                            public std::enable_shared_from_this<AdMediationProvider> {
  public:
    HF_NESTED_ENUM(AdUnit, int, Interstitial, RewardedVideo, OfferWall, Banner)
    HF_NESTED_ENUM(InterstitialRequestState, int, NoAdRequested, Requesting, Ready, Showing)
    // Settings of the deployment.
    std::string m_appKey;
    // With this default CacheInterstitial answers NotSupported; add Interstitial to enable it.
    std::vector<AdUnit> m_adFormatsToInitialise{AdUnit::RewardedVideo};

    bool m_initialised = false;
    InterstitialRequestState m_interstitialstate = InterstitialRequestState::NoAdRequested;
    // Empty until the SDK first reports availability, which counts as not available.
    std::optional<bool> m_videoAvailable;
    // Last value reported by the SDK event; ShowOfferwall asks the SDK directly instead.
    bool m_offerwallAvailable = false;
    // Show-failure codes that invalidate every active video instead of just the one showing.
    std::set<int> m_errorCodesForVideoInvalidation{509, 520};
    std::map<AdUnit, std::string> m_adUnitMappings{{AdUnit::Interstitial, "interstitial"},
                                                   {AdUnit::RewardedVideo, "rewardedvideo"},
                                                   {AdUnit::OfferWall, "offerwall"},
                                                   {AdUnit::Banner, "banner"}};
    // Keyed by the lower-case placement id.
    std::map<std::string, std::shared_ptr<AdMediationVideo>> m_activeVideos;
    // Created by GetInterstitial, not by the load, and released when the ad closes or fails to
    // show.
    std::shared_ptr<AdMediationInterstitial> m_cachedInterstitial;
    // While this is set, LoadBanner starts no new load; a failed load or a completed destroy
    // clears it.
    std::shared_ptr<AdMediationBanner> m_currentBanner;

    void StartSession() override;
    void EndSession() override;
    std::string GetVersion() override { return "7.1.12.1-r"; }
    std::shared_ptr<Tavlin::Advertising::Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size,
                                                            const std::string& placementId) override;
    std::shared_ptr<Tavlin::Advertising::Banner> GetExistingBanner() override { return m_currentBanner; }
    void DestroyBanner();
    CacheAdResponse CacheInterstitial(const std::string& placementId) override;
    bool IsInterstitialReady(const std::string& placementId) override;
    std::shared_ptr<Tavlin::Advertising::Interstitial> GetInterstitial(
        const std::string& placementId) override;
    bool CanRequestVideos() override { return true; }
    CacheAdResponse CacheVideo(const std::string& placementId) override;
    std::shared_ptr<Video> GetVideo(const std::string& placementId) override;
    bool IsVideoAvailable(const std::string& placementId) override;
    bool ShowOfferwall(const std::string& placementId) override;
    void LoadOfferCredits() override;
    bool IsOfferwallAvailable() override { return m_offerwallAvailable; }
    void SetUserId(const std::string& userId) override;

    // The SDK's callbacks.
    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnRewardedVideoAdShowFailed(const hf::platform::AdNetwork::Error& error);
    void OnRewardedVideoAdRewarded(const hf::platform::AdNetwork::Placement& placement);
    void OnRewardedVideoAdClosed();
    void OnOfferwallAdCredited(const nlohmann::json& credits);

  private:
    void InitialiseIfNecessary();
    bool HasFormat(AdUnit unit) const;
};

}  // namespace Tavlin::Advertising
