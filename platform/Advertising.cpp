#include "platform/Advertising.h"

#include <optional>

#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Advertising {
namespace {

// Kept outside the component, so subscribers can register before one exists and stay registered
// after it is destroyed.
struct Events {
    PlacementEvent interstitialReady, videoReady, offerwallOpened, offerwallClosed;
    RewardEvent rewarded;
    CreditEvent credited;
};

Events& events() {
    static Events e;
    return e;
}

engine::Ref<Advertising>& instance() {
    static engine::Ref<Advertising> s;
    return s;
}

}  // namespace

// Drops every subscriber. Forwarders still attached to providers stay valid, because they look up
// events() at each call and hold no reference to the old listeners.
HF_STATIC_RESET(advertisingFacade) {
    events() = Events{};
    Advertising::IsInitialised = false;
}

// ---- records ------------------------------------------------------------------------------------

void Interstitial::State(AdState state) {
    m_state = state;
    // The state is stored first, so a listener already finds Finished. Setting Finished again
    // raises the event again.
    if (state == AdState::Finished) Finished.invoke(this);
}

void Video::State(AdState state) {
    // The old state is kept to detect the moment of leaving Showing: Showing to Finished raises
    // VideoNoLongerShowing, Showing to Showing does not.
    const AdState before = m_state;
    m_state = state;
    switch (State()) {
        case AdState::Invalid:
        case AdState::Loading:
        case AdState::Ready:
        case AdState::Showing:
            // These states clear the verdict of an earlier showing. The remaining states leave it
            // alone, so it can still be read after the video ends.
            RewardUserState = RewardState::Undetermined;
            break;
        default:
            break;
    }
    if (before == AdState::Showing && state != AdState::Showing) VideoNoLongerShowing.invoke(this);
}

void Video::Skipped(bool didSkip) {
    // The event is raised for a skipped video too, so a listener must look at RewardUserState
    // before granting anything.
    RewardUserState = didSkip ? RewardState::Skipped : RewardState::Reward;
    Rewarded.invoke(this);
}

// ---- the facade ---------------------------------------------------------------------------------

ProviderList PlatformSpecificCollection_Providers::For(engine::RuntimePlatform platform) const {
    // The first entry for the platform wins; a platform without an entry gets an empty list.
    for (const auto& single : platforms)
        if (single.platform == platform) return single.items;
    return {};
}

// The six forwarders of one provider, so they can be taken off again.
struct Advertising::Forwarders {
    // Weak, so that a forwarder does not keep its provider alive; Unforward skips providers that
    // are already gone.
    std::weak_ptr<AdvertisingProvider> provider;
    engine::EventToken interstitial = 0, video = 0, reward = 0, opened = 0, closed = 0, credited = 0;
};

Advertising* Advertising::Instance() {
    return instance().get();
}

const ProviderList& Advertising::providers() {
    // Without an instance the callers loop over this empty list and return their defaults. It is
    // static because a reference to it is returned.
    static const ProviderList none;
    Advertising* a = Instance();
    return a ? a->Providers : none;
}

PlacementEvent& Advertising::InterstitialReady() {
    return events().interstitialReady;
}
PlacementEvent& Advertising::VideoReady() {
    return events().videoReady;
}
RewardEvent& Advertising::RewardedVideoRewarded() {
    return events().rewarded;
}
PlacementEvent& Advertising::OfferwallOpened() {
    return events().offerwallOpened;
}
PlacementEvent& Advertising::OfferwallClosed() {
    return events().offerwallClosed;
}
CreditEvent& Advertising::OfferwallAdCredited() {
    return events().credited;
}

void Advertising::awake() {
    // The first component to awake stays the instance; a later one does not replace it.
    if (!instance()) instance() = this;
}

void Advertising::onDestroy() {
    Unforward();
    // Only the registered component clears the slot, so destroying a duplicate leaves the facade
    // working.
    if (instance().get() == this) instance() = nullptr;
}

void Advertising::Unforward() {
    for (const auto& f : forwarders_) {
        auto p = f->provider.lock();
        if (!p) continue;
        p->InterstitialReady.remove(f->interstitial);
        p->VideoReady.remove(f->video);
        p->RewardedVideoRewarded.remove(f->reward);
        p->OfferwallOpened.remove(f->opened);
        p->OfferwallClosed.remove(f->closed);
        p->OfferwallAdCredited.remove(f->credited);
    }
    forwarders_.clear();
}

void Advertising::Initialise() {
    Unforward();  // a second start-up forwards each event once still
    // The IsTVDevice hook, when set, overrides what the app info says.
    const bool tv = IsTVDevice ? IsTVDevice() : engine::AppInfo::current().isTV;
    const engine::RuntimePlatform platform = engine::AppInfo::current().platform();
    // On a TV the list is left as it was instead of being filled for the platform.
    if (!tv) Providers = ProviderCollection.For(platform);
    engine::Log::info(std::string("Platform is ") + engine::RuntimePlatformName(platform) +
                      ", num providers = " + std::to_string(Providers.size()));
    for (const auto& p : Providers) {
        auto f = std::make_shared<Forwarders>();
        f->provider = p;
        // The forwarders capture nothing, neither this component nor the provider, so a late event
        // cannot reach a destroyed object through them.
        f->interstitial = p->InterstitialReady.add([] {
            if (!events().interstitialReady.empty()) events().interstitialReady.invoke();
        });
        f->video = p->VideoReady.add([] {
            if (!events().videoReady.empty()) events().videoReady.invoke();
        });
        f->reward = p->RewardedVideoRewarded.add(
            [](const std::string& placementId, const std::string& rewardId, int amount) {
                engine::Log::info("Advertising: Reward Generated - Placement " + placementId + ", Reward " +
                                  rewardId + ", Count " + std::to_string(amount));
                if (!events().rewarded.empty()) events().rewarded.invoke(placementId, rewardId, amount);
            });
        f->opened = p->OfferwallOpened.add([] {
            if (!events().offerwallOpened.empty()) events().offerwallOpened.invoke();
        });
        f->closed = p->OfferwallClosed.add([] {
            if (!events().offerwallClosed.empty()) events().offerwallClosed.invoke();
        });
        f->credited = p->OfferwallAdCredited.add([](int credits, int total) {
            if (!events().credited.empty()) events().credited.invoke(credits, total);
        });
        forwarders_.push_back(std::move(f));
    }
}

void Advertising::onApplicationPause(bool paused) {
    if (!IsInitialised) return;
    if (paused)
        EndSession();
    else
        StartSession();
}

void Advertising::StartSession() {
    for (const auto& p : providers()) p->StartSession();
}

void Advertising::EndSession() {
    for (const auto& p : providers()) p->EndSession();
}

std::shared_ptr<Banner> Advertising::LoadBanner(Banner::AdPosition position, Banner::AdSize size,
                                                const std::string& placementId) {
    // Providers are asked in list order and the first banner ends the search, so later providers
    // are not asked to load one.
    for (const auto& p : providers())
        if (auto banner = p->LoadBanner(position, size, placementId)) return banner;
    return nullptr;
}

std::shared_ptr<Banner> Advertising::GetExistingBanner() {
    for (const auto& p : providers())
        if (auto banner = p->GetExistingBanner()) return banner;
    return nullptr;
}

// Ranks two answers: SendingRequest, then AdAlreadyCached, then RequestStillInProgress, with
// NotSupported for what remains. The order of the arguments does not matter: NotSupported and
// AdAlreadyCached give AdAlreadyCached either way.
CacheAdResponse Advertising::GetBestResponse(CacheAdResponse response1, CacheAdResponse response2) {
    using R = CacheAdResponse;
    if (response1 == response2) return response1;
    const auto either = [&](R r) { return response1 == r || response2 == r; };
    if (either(R::SendingRequest)) return R::SendingRequest;
    if (either(R::AdAlreadyCached)) return R::AdAlreadyCached;
    if (either(R::RequestStillInProgress)) return R::RequestStillInProgress;
    return R::NotSupported;
}

namespace {
// Asks every provider, even once the best answer is in, since each call is also that provider's
// request to cache. NotSupported followed by RequestStillInProgress merges to
// RequestStillInProgress. An empty list yields SendingRequest.
template <typename F>
CacheAdResponse merged(const ProviderList& list, F ask) {
    std::optional<CacheAdResponse> kept;
    for (const auto& p : list) {
        const CacheAdResponse answer = ask(*p);
        kept = kept ? Advertising::GetBestResponse(answer, *kept) : answer;
    }
    return kept.value_or(CacheAdResponse::SendingRequest);
}
}  // namespace

CacheAdResponse Advertising::CacheInterstitial(const std::string& placementId) {
    return merged(providers(), [&](AdvertisingProvider& p) { return p.CacheInterstitial(placementId); });
}

CacheAdResponse Advertising::CacheVideo(const std::string& placementId) {
    return merged(providers(), [&](AdvertisingProvider& p) { return p.CacheVideo(placementId); });
}

bool Advertising::IsInterstitialReady(const std::string& placementId) {
    for (const auto& p : providers())
        if (p->IsInterstitialReady(placementId)) return true;
    return false;
}

bool Advertising::IsVideoAvailable(const std::string& placementId) {
    for (const auto& p : providers())
        if (p->IsVideoAvailable(placementId)) return true;
    return false;
}

bool Advertising::IsOfferwallAvailable() {
    for (const auto& p : providers())
        if (p->IsOfferwallAvailable()) return true;
    return false;
}

// Returns the first ready ad, or else whatever the last provider gave, which may be null or not
// ready. Callers must check both.
std::shared_ptr<Interstitial> Advertising::GetInterstitial(const std::string& placementId) {
    std::shared_ptr<Interstitial> last;
    for (const auto& p : providers()) {
        last = p->GetInterstitial(placementId);
        if (last && last->State() == Interstitial::AdState::Ready) break;
    }
    return last;
}

std::shared_ptr<Video> Advertising::GetVideo(const std::string& placementId) {
    std::shared_ptr<Video> last;
    for (const auto& p : providers()) {
        last = p->GetVideo(placementId);
        if (last && last->State() == Video::AdState::Ready) break;
    }
    return last;
}

bool Advertising::CanRequestVideos() {
    bool any = false;
    // The call stands left of the || so that every provider is asked; the other way round, the
    // first true would cut off the rest.
    for (const auto& p : providers()) any = p->CanRequestVideos() || any;
    return any;
}

bool Advertising::ShowOfferwall(const std::string& placementId) {
    // Stops at the first provider that shows one, so a single call does not open two offerwalls.
    for (const auto& p : providers())
        if (p->ShowOfferwall(placementId)) return true;
    return false;
}

void Advertising::LoadOfferCredits() {
    for (const auto& p : providers()) p->LoadOfferCredits();
}

void Advertising::SetUserId(const std::string& userId) {
    for (const auto& p : providers()) p->SetUserId(userId);
}

}  // namespace Tavlin::Advertising

// ---- the tracking-authorisation stand-in ------------------------------------------------------

namespace ATTManager {
namespace {
// The status reported now is current; answer is what a request will turn it into. With late set,
// the callback is parked in waiting until AnswerNow.
struct Consent {
    AuthorizationTrackingStatus before = AuthorizationTrackingStatus::AUTHORIZED;
    AuthorizationTrackingStatus answer = AuthorizationTrackingStatus::AUTHORIZED;
    AuthorizationTrackingStatus current = AuthorizationTrackingStatus::AUTHORIZED;
    bool late = false;
    RequestAuthorizationTrackingCallback waiting;
    int impressions = 0, conversions = 0;
};
Consent& consent() {
    static Consent c;
    return c;
}
}  // namespace

HF_STATIC_RESET(trackingConsent) {
    consent() = Consent{};
}

AuthorizationTrackingStatus ATTrackingManager::GetAuthorizationTrackingStatus() {
    return consent().current;
}

void ATTrackingManager::RequestAuthorizationTracking(RequestAuthorizationTrackingCallback callback) {
    // A request without a callback changes nothing, not even the status.
    if (!callback) return;
    Consent& c = consent();
    if (c.late) {
        // There is room for one waiting callback, so a second late request replaces the first.
        c.waiting = std::move(callback);
        return;
    }
    // Updated before the callback runs, so a callback that queries the status gets the new answer.
    c.current = c.answer;
    callback(c.answer);
}

void ATTrackingManager::CtaImpression() {
    ++consent().impressions;
}

void ATTrackingManager::CtaConversion() {
    ++consent().conversions;
}

void ATTrackingManager::Script(AuthorizationTrackingStatus before, AuthorizationTrackingStatus answer,
                               bool late) {
    Consent& c = consent();
    // Sets up the next prompt only: a waiting callback and both counters keep their values.
    c.before = c.current = before;
    c.answer = answer;
    c.late = late;
}

bool ATTrackingManager::AnswerNow() {
    Consent& c = consent();
    if (!c.waiting) return false;
    // Taken out and cleared before it is called, so a callback that makes another late request can
    // park a new one without it being wiped afterwards.
    auto callback = std::move(c.waiting);
    c.waiting = nullptr;
    c.current = c.answer;
    callback(c.answer);
    return true;
}

int ATTrackingManager::Impressions() {
    return consent().impressions;
}

int ATTrackingManager::Conversions() {
    return consent().conversions;
}

}  // namespace ATTManager
