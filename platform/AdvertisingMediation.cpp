/*
 * Wraps the mediation SDK behind the provider interface. StartSession registers the SDK handlers
 * once and then initialises the SDK; from then on, the handlers move the interstitial request
 * state, the video map and the banner slot, while the Cache, Get and Load calls read or fill them.
 * Records start a show themselves through the SDK and learn its outcome from those handlers.
 * Because state changes can raise events whose listeners call back in, the provider's own fields
 * are generally settled before a record is told.
 */
#include "platform/AdvertisingMediation.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"

namespace Tavlin::Advertising {
namespace {

using hf::platform::AdNetwork;

// The cast matters: tolower is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

AdNetwork::BannerSize sdkSize(Banner::AdSize size) {
    switch (size) {
        case Banner::AdSize::Size_320x50:
            return AdNetwork::BannerSize::BANNER;
        case Banner::AdSize::Size_320x90:
            return AdNetwork::BannerSize::LARGE;
        case Banner::AdSize::Size_300x250:
            return AdNetwork::BannerSize::RECTANGLE;
        case Banner::AdSize::Size_Tablet:
            return AdNetwork::BannerSize::SMART;
    }
    // Reached only by a value outside the enum; such a size falls back to the plain banner.
    return AdNetwork::BannerSize::BANNER;
}

// A whole number in a text entry; 0 when the entry is missing, not a text or not a number.
int creditEntry(const nlohmann::json& credits, const char* key) {
    if (!credits.is_object()) return 0;
    auto it = credits.find(key);
    if (it == credits.end() || !it->is_string()) return 0;
    const std::string& text = it->get_ref<const std::string&>();
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        // Rejects trailing text and values beyond 32 bits: for "12abc" stoll reads 2 of 5
        // characters, so the result is 0, not 12.
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return 0;
        return int(v);
    } catch (...) {
        // stoll throws on text without a leading number and on values too large for long long;
        // both count as 0.
        return 0;
    }
}

}  // namespace

// ---- records ------------------------------------------------------------------------------------

AdMediationInterstitial::AdMediationInterstitial(std::string placementId) {
    // The record is born Ready because GetInterstitial creates it only when the SDK has already
    // reported a loaded ad.
    PlacementId = std::move(placementId);
    m_state = AdState::Ready;
}

bool AdMediationInterstitial::Show() {
    // A record can be shown once: after this call it is no longer Ready, so a second Show returns
    // false without reaching the SDK.
    if (State() != AdState::Ready) return false;
    AdNetwork::current().showInterstitial(PlacementId);
    State(AdState::Showing);
    return true;
}

// The close and the reward arrive as separate SDK events. A closed video reads as Shown until a
// reward decision is stored and as Finished from then on, so the stored state itself need not be
// Finished.
Video::AdState AdMediationVideo::State() const {
    if (m_state == AdState::Shown && RewardUserState != RewardState::Undetermined) return AdState::Finished;
    return m_state;
}

bool AdMediationVideo::Show() {
    if (State() != AdState::Ready) return false;
    // Set before the SDK call, because the failure and close handlers look for videos in Showing;
    // a callback arriving during the call must already find this one.
    State(AdState::Showing);
    AdNetwork::current().showRewardedVideo(PlacementId);
    return true;
}

AdMediationBanner::AdMediationBanner(AdPosition position, AdSize size, AdMediationProvider* owner)
    : Banner(position, size), m_owner(owner) {
    State = AdState::Loading;
}

void AdMediationBanner::Show() {
    engine::Log::error("Do not call SHOW. The mediation SDK supports loading & destroying banners only.");
}

void AdMediationBanner::Hide() {
    engine::Log::error("Do not call HIDE. The mediation SDK supports loading & destroying banners only.");
}

// Goes through the provider, which owns the banner slot and decides whether the banner can go now
// or must wait for its load to end.
void AdMediationBanner::Destroy() {
    if (m_owner) m_owner->DestroyBanner();
}

void AdMediationBanner::SetLoaded() {
    // Must precede the deferred Destroy below: DestroyBanner only postpones again while the state
    // is Loading.
    State = AdState::Showing;
    InvokeShown();
    if (DestroyPending) Destroy();
}

void AdMediationBanner::SetLoadFailed(const std::string& error) {
    // State and Error are written before the event so that listeners can read both from the banner
    // they receive.
    State = AdState::Invalid;
    Error = error;
    InvokeFailedToShow();
}

void AdMediationBanner::SetDestroyed() {
    State = AdState::Invalid;
    InvokeDestroyed();
}

// ---- the provider -------------------------------------------------------------------------------

bool AdMediationProvider::HasFormat(AdUnit unit) const {
    return std::find(m_adFormatsToInitialise.begin(), m_adFormatsToInitialise.end(), unit) !=
           m_adFormatsToInitialise.end();
}

void AdMediationProvider::StartSession() {
    InitialiseIfNecessary();
    AdNetwork::current().onApplicationPause(false);
}

// Only pauses the SDK. The handlers and m_initialised stay, so the next StartSession merely
// resumes.
void AdMediationProvider::EndSession() {
    AdNetwork::current().onApplicationPause(true);
}

void AdMediationProvider::InitialiseIfNecessary() {
    if (m_initialised) return;
    // Set before any work, so the handlers are added once per provider; a second registration
    // would run each of them twice per event.
    m_initialised = true;
    AdNetwork& sdk = AdNetwork::current();
    std::vector<std::string> units;
    for (AdUnit unit : m_adFormatsToInitialise) {
        // Formats mapped to the same name are sent once. The lookup inserts an empty name for a
        // format without a mapping.
        const std::string& name = m_adUnitMappings[unit];
        if (std::find(units.begin(), units.end(), name) == units.end()) units.push_back(name);
    }
    if (HasFormat(AdUnit::OfferWall)) sdk.setClientSideCallbacks(true);

    // The callbacks reach this provider while it lives.
    const std::weak_ptr<AdMediationProvider> weak = weak_from_this();
    // Wraps a handler so that it runs only if the provider still exists, and holds a strong
    // reference while it runs. The handlers are not removed here; after the provider is gone they
    // do nothing.
    const auto with = [weak](auto f) {
        return [weak, f](auto&&... args) {
            if (auto self = weak.lock()) f(*self, args...);
        };
    };
    using P = AdMediationProvider;
    using Err = const AdNetwork::Error&;
    sdk.onRewardedVideoAvailabilityChanged.add(
        with([](P& p, bool a) { p.OnRewardedVideoAvailabilityChanged(a); }));
    sdk.onRewardedVideoAdShowFailed.add(with([](P& p, Err e) { p.OnRewardedVideoAdShowFailed(e); }));
    sdk.onRewardedVideoAdRewarded.add(
        with([](P& p, const AdNetwork::Placement& pl) { p.OnRewardedVideoAdRewarded(pl); }));
    sdk.onRewardedVideoAdClosed.add(with([](P& p) { p.OnRewardedVideoAdClosed(); }));
    sdk.onInterstitialAdClicked.add(with([](P& p) {
        if (p.m_cachedInterstitial) p.m_cachedInterstitial->OnClicked();
    }));
    // Back to NoAdRequested, the one state from which CacheInterstitial sends a new request.
    sdk.onInterstitialAdLoadFailed.add(
        with([](P& p, Err) { p.m_interstitialstate = InterstitialRequestState::NoAdRequested; }));
    // The state changes first, so a listener of InterstitialReady can fetch the ad straight away.
    sdk.onInterstitialAdReady.add(with([](P& p) {
        p.m_interstitialstate = InterstitialRequestState::Ready;
        if (!p.InterstitialReady.empty()) p.InterstitialReady.invoke();
    }));
    // Used for both the opened and the show-succeeded event; whichever comes second just writes
    // the same state again.
    const auto showing = [](P& p) { p.m_interstitialstate = InterstitialRequestState::Showing; };
    sdk.onInterstitialAdOpened.add(with(showing));
    sdk.onInterstitialAdShowSucceeded.add(with(showing));
    sdk.onInterstitialAdShowFailed.add(with([](P& p, Err) {
        p.m_interstitialstate = InterstitialRequestState::NoAdRequested;
        if (auto i = std::move(p.m_cachedInterstitial)) i->State(Interstitial::AdState::Invalid);
    }));
    // The slot is emptied and the request state reset before Finished is raised, so a listener can
    // cache the next interstitial from inside the event.
    sdk.onInterstitialAdClosed.add(with([](P& p) {
        p.m_interstitialstate = InterstitialRequestState::NoAdRequested;
        if (auto i = std::move(p.m_cachedInterstitial)) i->State(Interstitial::AdState::Finished);
    }));
    // The copied pointer keeps the banner alive through SetLoaded, which may carry out a pending
    // destroy and so empty m_currentBanner.
    sdk.onBannerAdLoaded.add(with([](P& p) {
        if (auto b = p.m_currentBanner) b->SetLoaded();
    }));
    // Moving the banner out frees the slot first, so a listener of the failure may call LoadBanner
    // again and get a new banner.
    sdk.onBannerAdLoadFailed.add(with([](P& p, Err e) {
        if (auto b = std::move(p.m_currentBanner)) b->SetLoadFailed(e.description);
    }));
    sdk.onBannerAdClicked.add(with([](P& p) {
        if (p.m_currentBanner) p.m_currentBanner->OnClicked();
    }));
    sdk.onOfferwallAdCredited.add(with([](P& p, const nlohmann::json& c) { p.OnOfferwallAdCredited(c); }));
    sdk.onOfferwallAvailable.add(with([](P& p, bool a) { p.m_offerwallAvailable = a; }));
    const auto closed = [](P& p) {
        if (!p.OfferwallClosed.empty()) p.OfferwallClosed.invoke();
    };
    sdk.onOfferwallClosed.add(with(closed));
    sdk.onOfferwallOpened.add(with([](P& p) {
        if (!p.OfferwallOpened.empty()) p.OfferwallOpened.invoke();
    }));
    // A failed show also raises OfferwallClosed, so listeners waiting for the wall to close are
    // released.
    sdk.onOfferwallShowFailed.add(with([closed](P& p, Err e) {
        closed(p);
        engine::Log::error("Offer wall failed to show - " + std::to_string(e.code) + ": " + e.description);
    }));

    // Comes after the registrations, so events raised during init already reach the handlers.
    sdk.init(m_appKey, units);
    sdk.shouldTrackNetworkState(true);
}

// ---- interstitials

CacheAdResponse AdMediationProvider::CacheInterstitial(const std::string& placementId) {
    using S = InterstitialRequestState;
    // The order of checks decides the answer. A loaded ad whose placement is capped fails this
    // test but is not NoAdRequested either, so it yields RequestStillInProgress and no second
    // load.
    if (IsInterstitialReady(placementId) || m_interstitialstate == S::Showing)
        return CacheAdResponse::AdAlreadyCached;
    if (!HasFormat(AdUnit::Interstitial)) return CacheAdResponse::NotSupported;
    if (m_interstitialstate != S::NoAdRequested) return CacheAdResponse::RequestStillInProgress;
    // Set before the load call, so a callback that arrives within it is not overwritten.
    m_interstitialstate = S::Requesting;
    AdNetwork::current().loadInterstitial();
    return CacheAdResponse::SendingRequest;
}

// Only one ad is tracked for all placements; the placement id matters just for the cap.
bool AdMediationProvider::IsInterstitialReady(const std::string& placementId) {
    return m_interstitialstate == InterstitialRequestState::Ready &&
           !AdNetwork::current().isInterstitialPlacementCapped(placementId);
}

std::shared_ptr<Interstitial> AdMediationProvider::GetInterstitial(const std::string& placementId) {
    if (!IsInterstitialReady(placementId)) return nullptr;
    // One record serves the loaded ad, and repeated calls return it with the placement it was
    // created for. Once its Show has run it is no longer Ready, so null is returned even if the
    // SDK has not yet reported the opening.
    if (m_cachedInterstitial)
        return m_cachedInterstitial->State() == Interstitial::AdState::Ready ? m_cachedInterstitial : nullptr;
    m_cachedInterstitial = std::make_shared<AdMediationInterstitial>(placementId);
    return m_cachedInterstitial;
}

// ---- rewarded videos

CacheAdResponse AdMediationProvider::CacheVideo(const std::string& placementId) {
    // Sends no request; the answer only reflects availability, so a capped placement also gives
    // RequestStillInProgress.
    return IsVideoAvailable(placementId) ? CacheAdResponse::AdAlreadyCached
                                         : CacheAdResponse::RequestStillInProgress;
}

bool AdMediationProvider::IsVideoAvailable(const std::string& placementId) {
    if (!m_videoAvailable.value_or(false)) return false;
    return !AdNetwork::current().isRewardedVideoPlacementCapped(placementId);
}

std::shared_ptr<Video> AdMediationProvider::GetVideo(const std::string& placementId) {
    // "Bonus" and "bonus" share one entry, while the record keeps the spelling of the call that
    // created it.
    const std::string key = lower(placementId);
    if (auto it = m_activeVideos.find(key);
        it != m_activeVideos.end() && it->second->State() == Video::AdState::Ready)
        return it->second;
    if (!IsVideoAvailable(placementId)) return nullptr;
    auto video = std::make_shared<AdMediationVideo>();
    video->PlacementId = placementId;
    video->State(Video::AdState::Ready);
    // Replaces an entry that was shown or is showing; the old record lives on only through its
    // other holders.
    m_activeVideos[key] = video;
    return video;
}

void AdMediationProvider::OnRewardedVideoAvailabilityChanged(bool available) {
    m_videoAvailable = available;
    if (available) {
        if (!VideoReady.empty()) VideoReady.invoke();
        return;
    }
    // Only Ready videos are withdrawn. Those showing or shown stay in the map so that their close
    // and reward events still find them.
    for (auto it = m_activeVideos.begin(); it != m_activeVideos.end();) {
        if (it->second->State() == Video::AdState::Ready) {
            auto video = it->second;
            it = m_activeVideos.erase(it);
            video->State(Video::AdState::Invalid);
        } else {
            ++it;
        }
    }
}

void AdMediationProvider::OnRewardedVideoAdShowFailed(const AdNetwork::Error& error) {
    // With the default set, code 509 drops every video, ready ones included; a code outside the
    // set, such as 1, drops only those in Showing.
    const bool all = m_errorCodesForVideoInvalidation.count(error.code) > 0;
    std::vector<std::shared_ptr<AdMediationVideo>> dropped;
    for (auto it = m_activeVideos.begin(); it != m_activeVideos.end();) {
        if (all || it->second->State() == Video::AdState::Showing) {
            dropped.push_back(it->second);
            it = m_activeVideos.erase(it);
        } else {
            ++it;
        }
    }
    // After the map is settled: a state change raises events whose handlers may ask again.
    for (auto& v : dropped) v->State(Video::AdState::Invalid);
}

// Matches by name whatever the state, so a reward that arrives after the close still reaches its
// record. The provider's own event follows even when no record matches.
void AdMediationProvider::OnRewardedVideoAdRewarded(const AdNetwork::Placement& placement) {
    std::vector<std::shared_ptr<AdMediationVideo>> matching;
    for (auto& [key, video] : m_activeVideos)
        if (lower(video->PlacementId) == lower(placement.name)) matching.push_back(video);
    for (auto& v : matching) v->Skipped(false);
    if (!RewardedVideoRewarded.empty())
        RewardedVideoRewarded.invoke(placement.name, placement.rewardName, placement.rewardAmount);
}

void AdMediationProvider::OnRewardedVideoAdClosed() {
    // Collected first, because leaving Showing raises VideoNoLongerShowing and a listener may call
    // GetVideo, which changes the map.
    std::vector<std::shared_ptr<AdMediationVideo>> showing;
    for (auto& [key, video] : m_activeVideos)
        if (video->State() == Video::AdState::Showing) showing.push_back(video);
    for (auto& v : showing) v->State(Video::AdState::Shown);
}

// ---- banner

std::shared_ptr<Banner> AdMediationProvider::LoadBanner(Banner::AdPosition position, Banner::AdSize size,
                                                        const std::string& placementId) {
    AdNetwork& sdk = AdNetwork::current();
    // An existing banner is returned as it is, whatever position and size are asked for. With
    // none, a capped placement gives null; an empty id skips the cap check.
    if (!m_currentBanner && (placementId.empty() || !sdk.isBannerPlacementCapped(placementId))) {
        // Stored before the load starts, so an SDK callback during loadBanner finds it.
        m_currentBanner = std::make_shared<AdMediationBanner>(position, size, this);
        sdk.loadBanner(sdkSize(size),
                       position == Banner::AdPosition::Top ? AdNetwork::BannerPosition::TOP
                                                           : AdNetwork::BannerPosition::BOTTOM,
                       placementId);
        return m_currentBanner;
    }
    return m_currentBanner;
}

void AdMediationProvider::DestroyBanner() {
    if (!m_currentBanner) return;
    // A banner still loading is only marked; SetLoaded finishes the destroy when the load
    // succeeds.
    if (m_currentBanner->State == Banner::AdState::Loading) {
        m_currentBanner->SetDestroyOnShow();
        return;
    }
    AdNetwork::current().destroyBanner();
    // Empties the slot before OnDestroyed is raised, so a listener can load a new banner, and
    // keeps the old one alive until SetDestroyed returns.
    auto banner = std::move(m_currentBanner);
    banner->SetDestroyed();
}

// ---- offer wall and user

bool AdMediationProvider::ShowOfferwall(const std::string& placementId) {
    AdNetwork& sdk = AdNetwork::current();
    if (sdk.isOfferwallAvailable()) sdk.showOfferwall(placementId);
    // The result is the availability asked again after the call, not a report that the wall was
    // shown.
    return sdk.isOfferwallAvailable();
}

void AdMediationProvider::LoadOfferCredits() {
    AdNetwork::current().getOfferwallCredits();
}

// The amounts must be texts: {"credits":"25","totalCredits":"100"} raises (25, 100), while a JSON
// number 25 would be passed on as 0.
void AdMediationProvider::OnOfferwallAdCredited(const nlohmann::json& credits) {
    if (OfferwallAdCredited.empty()) return;
    OfferwallAdCredited.invoke(creditEntry(credits, "credits"), creditEntry(credits, "totalCredits"));
}

void AdMediationProvider::SetUserId(const std::string& userId) {
    AdNetwork& sdk = AdNetwork::current();
    sdk.setUserId(userId);
    sdk.setDynamicUserId(userId);
}

}  // namespace Tavlin::Advertising
