// The advertising facade, its records, the mediation provider over the network stand-in, and the
// start-up routine.
#include "platform/Advertising.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/Zentro.h"
#include "engagement/AdSettings.h"
#include "engagement/AdvertisingInitialiser.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "platform/AdvertisingMediation.h"
#include "platform/AdvertisingNetwork.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using namespace Tavlin::Advertising;
using hf::platform::AdFill;
using hf::platform::AdNetwork;
using R = CacheAdResponse;
using VState = Video::AdState;

// A provider that answers as told and counts every call.
class ScriptedProvider : public AdvertisingProvider {
  public:
    // One answer serves both interstitials and videos, so a test sets it once for the two kinds of
    // cache call.
    R cacheAnswer = R::NotSupported;
    bool videoAvailable = false;
    // Null means not ready. Any object makes IsInterstitialReady answer true whatever its own
    // state, so the facade has to look at the state itself.
    std::shared_ptr<Interstitial> interstitial;
    // GetVersion does not add to this, so a count of zero says nothing about that one call.
    int calls = 0;

    void StartSession() override { ++calls, ++sessions; }
    void EndSession() override { ++calls, --sessions; }
    std::string GetVersion() override { return "test"; }
    std::shared_ptr<Banner> LoadBanner(Banner::AdPosition, Banner::AdSize, const std::string&) override {
        // The comma operator counts the call first and then yields the null that is returned. The
        // other one-line overrides use the same form.
        return ++calls, nullptr;
    }
    std::shared_ptr<Banner> GetExistingBanner() override { return ++calls, nullptr; }
    R CacheInterstitial(const std::string&) override { return ++calls, cacheAnswer; }
    bool IsInterstitialReady(const std::string&) override { return ++calls, interstitial != nullptr; }
    std::shared_ptr<Interstitial> GetInterstitial(const std::string&) override {
        return ++calls, interstitial;
    }
    bool CanRequestVideos() override { return ++calls, true; }
    R CacheVideo(const std::string&) override { return ++calls, cacheAnswer; }
    std::shared_ptr<Video> GetVideo(const std::string&) override { return ++calls, nullptr; }
    bool IsVideoAvailable(const std::string&) override { return ++calls, videoAvailable; }
    bool ShowOfferwall(const std::string&) override { return ++calls, false; }
    void LoadOfferCredits() override { ++calls; }
    bool IsOfferwallAvailable() override { return ++calls, false; }
    void SetUserId(const std::string&) override { ++calls; }
    // Starts minus ends. It goes to -1 when a session is ended that was never started, which the
    // pause test relies on.
    int sessions = 0;
};

class AdvertisingTest : public EngineFixture {
  protected:
    // A facade over the given providers, initialised.
    Advertising& facade(std::vector<std::shared_ptr<AdvertisingProvider>> providers) {
        auto& ads = engine::GameObject::create("Advertising").addComponent<Advertising>();
        // The list has to be filled before Initialise, which takes the providers from it. They are
        // registered for Android only, so they are used only when the engine reports that
        // platform.
        ads.ProviderCollection.platforms.push_back({engine::RuntimePlatform::Android, std::move(providers)});
        ads.Initialise();
        return ads;
    }
    // The mediation provider behind a facade, its session started.
    std::shared_ptr<AdMediationProvider> mediation(std::vector<AdMediationProvider::AdUnit> formats,
                                                   AdFill fill = AdFill::Always) {
        AdNetwork::current().fill = fill;
        auto p = std::make_shared<AdMediationProvider>();
        // Key and formats must be in place before StartSession below, because the provider hands
        // them to the network when the session starts.
        p->m_appKey = "fake-app-key";
        p->m_adFormatsToInitialise = std::move(formats);
        facade({p});
        Advertising::StartSession();
        return p;
    }
    // Looked up on each call and not stored, since some tests build a new engine halfway through.
    AdNetwork& network() { return AdNetwork::current(); }
};

// The order of the arguments can matter. A cached ad beats a request in progress from either side,
// but SendingRequest in first place wins over a cached ad in second. NotSupported loses to
// whatever else it is paired with here.
TEST(AdvertisingResponses, TheBestOfTwoCacheAnswers) {
    const struct {
        R a, b, best;
    } cases[] = {
        {R::AdAlreadyCached, R::RequestStillInProgress, R::AdAlreadyCached},
        {R::RequestStillInProgress, R::AdAlreadyCached, R::AdAlreadyCached},
        {R::SendingRequest, R::NotSupported, R::SendingRequest},
        {R::NotSupported, R::SendingRequest, R::SendingRequest},
        {R::SendingRequest, R::AdAlreadyCached, R::SendingRequest},
        {R::RequestStillInProgress, R::NotSupported, R::RequestStillInProgress},
        {R::NotSupported, R::NotSupported, R::NotSupported},
        {R::AdAlreadyCached, R::AdAlreadyCached, R::AdAlreadyCached},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Advertising::GetBestResponse(c.a, c.b), c.best)
            << engine::name(c.a) << ", " << engine::name(c.b);
}

TEST_F(AdvertisingTest, EveryProviderIsAskedAndTheAnswersMerged) {
    auto first = std::make_shared<ScriptedProvider>();
    auto second = std::make_shared<ScriptedProvider>();
    first->cacheAnswer = R::NotSupported;
    second->cacheAnswer = R::RequestStillInProgress;
    facade({first, second});
    // The first provider says NotSupported, so this answer can only come from asking the second
    // one too.
    EXPECT_EQ(Advertising::CacheInterstitial(), R::RequestStillInProgress);
    EXPECT_EQ(Advertising::CacheVideo("RESULTS"), R::RequestStillInProgress);

    // A yes stops the question at the first provider that says it.
    first->videoAvailable = true;
    // Kept to prove that the second provider is not asked at all, which the true result alone
    // would not show.
    const int secondCalls = second->calls;
    EXPECT_TRUE(Advertising::IsVideoAvailable("RESULTS"));
    EXPECT_EQ(second->calls, secondCalls);

    // The first Ready interstitial is taken; a not-ready one is passed over.
    first->interstitial = std::make_shared<Interstitial>();
    // The plain Interstitial above is not Ready when created, while this mediation one is. Both
    // providers hold an object, so the facade has to choose by state and not by the first non-null
    // pointer.
    second->interstitial = std::make_shared<AdMediationInterstitial>("level_complete");
    EXPECT_EQ(Advertising::GetInterstitial("level_complete"), second->interstitial);
}

// With an empty list the queries answer false or null, but both cache calls answer SendingRequest.
// A caller therefore cannot take that answer as proof that some network was asked.
TEST_F(AdvertisingTest, WithoutProvidersQueriesAnswerNoAndCachingSendsARequest) {
    facade({});
    EXPECT_FALSE(Advertising::IsVideoAvailable("RESULTS"));
    EXPECT_FALSE(Advertising::IsInterstitialReady("level_complete"));
    EXPECT_FALSE(Advertising::IsOfferwallAvailable());
    EXPECT_FALSE(Advertising::CanRequestVideos());
    EXPECT_EQ(Advertising::CacheInterstitial(), R::SendingRequest);
    EXPECT_EQ(Advertising::CacheVideo("RESULTS"), R::SendingRequest);
    EXPECT_EQ(Advertising::GetVideo("RESULTS"), nullptr);
    EXPECT_EQ(Advertising::LoadBanner(Banner::AdPosition::Bottom, Banner::AdSize::Size_320x50), nullptr);
}

TEST_F(AdvertisingTest, OnATelevisionNoProviderIsEverCalled) {
    // Set before the facade is built, because Initialise is where a television ends up with an
    // empty provider list.
    engine::AppInfo::current().isTV = true;
    auto provider = std::make_shared<ScriptedProvider>();
    provider->videoAvailable = true;
    Advertising& ads = facade({provider});
    // Set by hand to open the start-up gate for pause and resume. Otherwise that gate, and not the
    // television check, could be what keeps the count at zero.
    Advertising::IsInitialised = true;
    Advertising::StartSession();
    ads.onApplicationPause(true);
    ads.onApplicationPause(false);
    EXPECT_FALSE(Advertising::IsVideoAvailable("RESULTS"));
    Advertising::CacheInterstitial();
    Advertising::ShowOfferwall();
    Advertising::SetUserId("1");
    EXPECT_EQ(provider->calls, 0);
    EXPECT_TRUE(ads.Providers.empty());
}

// Pausing ends the session and resuming starts it, but both are ignored until IsInitialised is
// set. The test never starts a session itself, so the count goes to -1 on pause and back to 0 on
// resume, with one provider call for each.
TEST_F(AdvertisingTest, PauseAndResumeReachTheProvidersOnlyOnceStartUpHasFinished) {
    auto provider = std::make_shared<ScriptedProvider>();
    Advertising& ads = facade({provider});
    ads.onApplicationPause(true);
    ads.onApplicationPause(false);
    EXPECT_EQ(provider->calls, 0);
    Advertising::IsInitialised = true;
    ads.onApplicationPause(true);
    EXPECT_EQ(provider->sessions, -1);
    ads.onApplicationPause(false);
    EXPECT_EQ(provider->sessions, 0);
    EXPECT_EQ(provider->calls, 2);
}

TEST(AdvertisingRecords, VideoStateChangesRaiseAndResetAsTheRulesSay) {
    Video v;
    int noLongerShowing = 0;
    v.VideoNoLongerShowing.add([&](Video*) { ++noLongerShowing; });
    v.State(VState::Showing);
    // Not skipped means the user is to be rewarded. The decision is made while showing and must
    // outlive the change to Shown, when the reward is read.
    v.Skipped(false);
    v.State(VState::Shown);
    EXPECT_EQ(noLongerShowing, 1);
    EXPECT_TRUE(v.AwardUser()) << "Shown keeps the reward decision";

    v.State(VState::Ready);
    v.Skipped(true);
    // The video is already Ready, yet setting Ready again still clears the decision made one line
    // earlier. The reset belongs to the assignment and not to a change of state.
    v.State(VState::Ready);
    EXPECT_EQ(noLongerShowing, 1);
    EXPECT_EQ(v.RewardUserState, Video::RewardState::Undetermined);

    Interstitial i;
    int finished = 0;
    i.Finished.add([&](Interstitial*) { ++finished; });
    i.State(Interstitial::AdState::Finished);
    i.State(Interstitial::AdState::Finished);
    // Finished is raised on each assignment, even when the state was Finished already, so a
    // listener has to cope with hearing it twice.
    EXPECT_EQ(finished, 2);
}

TEST_F(AdvertisingTest, TheProviderInitialisesTheNetworkWithTheSettingsOnce) {
    using U = AdMediationProvider::AdUnit;
    // RewardedVideo is listed twice on purpose: the network must receive each unit once, in the
    // order of first appearance.
    auto p = mediation({U::RewardedVideo, U::OfferWall, U::RewardedVideo, U::Interstitial});
    // The helper has already started the session, so this is a second start. The unit list checked
    // below must still have three entries.
    Advertising::StartSession();
    EXPECT_EQ(network().appKey, "fake-app-key");
    EXPECT_EQ(network().adUnits, (std::vector<std::string>{"rewardedvideo", "offerwall", "interstitial"}));
    EXPECT_TRUE(network().clientSideCallbacks) << "the offer wall's credits come to the app";
    EXPECT_TRUE(network().trackNetworkState);
    Advertising::SetUserId("4711");
    // One SetUserId call has to reach both of the network's id fields.
    EXPECT_EQ(network().userId, "4711");
    EXPECT_EQ(network().dynamicUserId, "4711");
    Advertising::EndSession();
    EXPECT_TRUE(network().paused);
}

// Walks one interstitial through its life: requested, in progress, cached, showing, finished, and
// then requested again. Each cache answer depends on where in that chain the last one stands.
TEST_F(AdvertisingTest, InterstitialsFollowTheRequestState) {
    using U = AdMediationProvider::AdUnit;
    auto videosOnly = mediation({U::RewardedVideo});
    EXPECT_EQ(Advertising::CacheInterstitial(), R::NotSupported)
        << "the default formats have no interstitial";

    // A new engine drops the videos-only set-up, so the second half begins with a network that has
    // not been initialised.
    makeEngine();
    // Loads now wait for answerLoads. With immediate answers the in-progress state could not be
    // observed.
    network().answerAtOnce = false;
    auto p = mediation({U::Interstitial});
    EXPECT_EQ(Advertising::CacheInterstitial(), R::SendingRequest);
    EXPECT_EQ(Advertising::CacheInterstitial(), R::RequestStillInProgress);
    network().answerLoads();
    EXPECT_EQ(Advertising::CacheInterstitial(), R::AdAlreadyCached);
    auto shown = Advertising::GetInterstitial("level_complete");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Advertising::GetInterstitial("level_complete"), shown) << "one kept until it closes";
    ASSERT_TRUE(shown->Show());
    EXPECT_EQ(shown->State(), Interstitial::AdState::Showing);
    // An interstitial on screen still counts as cached, so no second load is started behind it.
    EXPECT_EQ(Advertising::CacheInterstitial(), R::AdAlreadyCached);
    ASSERT_TRUE(network().closeInterstitial());
    EXPECT_EQ(shown->State(), Interstitial::AdState::Finished);
    // Closing releases the provider's copy, which is what lets the next cache call send a new
    // request. The test's own pointer keeps the old object readable.
    EXPECT_EQ(p->m_cachedInterstitial, nullptr);
    EXPECT_EQ(Advertising::CacheInterstitial(), R::SendingRequest);
}

TEST_F(AdvertisingTest, VideosAreKeptPerPlacementWhateverTheLetterCase) {
    using U = AdMediationProvider::AdUnit;
    network().fill = AdFill::Always;
    auto p = std::make_shared<AdMediationProvider>();
    facade({p});
    EXPECT_FALSE(Advertising::IsVideoAvailable("RESULTS")) << "nothing before the first report";
    // Starting the session initialises the network, and its first availability report is what
    // turns the answer from no to yes.
    Advertising::StartSession();
    (void)U::RewardedVideo;
    ASSERT_TRUE(Advertising::IsVideoAvailable("RESULTS"));
    auto video = Advertising::GetVideo("RESULTS");
    ASSERT_NE(video, nullptr);
    // The provider files placements in lower case, so both spellings lead to the same object.
    EXPECT_EQ(Advertising::GetVideo("results"), video);
    EXPECT_EQ(Advertising::CacheVideo("RESULTS"), R::AdAlreadyCached);

    // Closed and rewarded, in either order, reads as finished.
    ASSERT_TRUE(video->Show());
    ASSERT_TRUE(network().finishVideo(true));
    EXPECT_EQ(video->State(), VState::Finished);
    // The finished video is no longer handed out under this placement, so its reward cannot be
    // collected by showing the same object again.
    EXPECT_NE(Advertising::GetVideo("RESULTS"), video) << "a finished video is not handed out again";
}

// Codes 509 and 520 invalidate the videos of all placements the test holds, including PERKS, which
// was never shown. Code 1 invalidates only the one that failed. In each case the failed placement
// leaves the provider's map.
TEST_F(AdvertisingTest, ShowFailuresInvalidateVideosByTheirCode) {
    const struct {
        int code;
        bool otherPlacementKept;
    } cases[] = {{509, false}, {520, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        makeEngine();
        auto p = mediation({AdMediationProvider::AdUnit::RewardedVideo});
        auto waiting = Advertising::GetVideo("PERKS");
        auto shown = Advertising::GetVideo("RESULTS");
        ASSERT_TRUE(waiting && shown && shown->Show());
        ASSERT_TRUE(network().failVideo(c.code, "fake failure"));
        EXPECT_EQ(shown->State(), VState::Invalid);
        EXPECT_EQ(waiting->State(), c.otherPlacementKept ? VState::Ready : VState::Invalid);
        // The map keys are lower case although the videos were requested in capitals.
        EXPECT_EQ(p->m_activeVideos.count("perks"), c.otherPlacementKept ? 1u : 0u);
        EXPECT_EQ(p->m_activeVideos.count("results"), 0u);
    }
}

// A banner cannot be destroyed while its load is open, so Destroy is only remembered. Until the
// load is answered the state stays Loading, no event is raised and the banner is still the
// existing one. The answer then completes the destroy.
TEST_F(AdvertisingTest, ABannerDestroyedWhileLoadingGoesOnceLoaded) {
    network().answerAtOnce = false;
    auto p = mediation({AdMediationProvider::AdUnit::Banner});
    auto banner = Advertising::LoadBanner(Banner::AdPosition::Bottom, Banner::AdSize::Size_320x50);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(network().bannerSize, AdNetwork::BannerSize::BANNER);
    EXPECT_EQ(network().bannerPosition, AdNetwork::BannerPosition::BOTTOM);
    // The existing banner is returned even though another position and size are asked for. A
    // caller who wants a different banner has to destroy this one first.
    EXPECT_EQ(Advertising::LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_300x250), banner);
    EXPECT_EQ(network().bannerLoads, 1) << "a second load asks the network for nothing";

    int destroyed = 0;
    banner->OnDestroyed.add([&](Banner*) { ++destroyed; });
    banner->Destroy();
    EXPECT_EQ(banner->State, Banner::AdState::Loading);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(Advertising::GetExistingBanner(), banner);
    network().answerLoads();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(banner->State, Banner::AdState::Invalid);
    EXPECT_EQ(network().bannerDestroys, 1);
    EXPECT_EQ(Advertising::GetExistingBanner(), nullptr);
}

// An entry counts only as text holding a number that fits an int. Letters, the bare integer 30, a
// missing total and 99999999999 all read as 0. The event is still raised for each report, so
// listeners must expect zero credits.
TEST_F(AdvertisingTest, OfferWallCreditsAreReadFromTheirTextEntries) {
    auto p = mediation({AdMediationProvider::AdUnit::OfferWall});
    std::vector<std::pair<int, int>> heard;
    Advertising::OfferwallAdCredited().add(
        [&](int credits, int total) { heard.emplace_back(credits, total); });
    network().credit({{"credits", "50"}, {"totalCredits", "120"}});
    network().credit({{"credits", "abc"}, {"totalCredits", "120"}});
    network().credit({{"credits", 30}});
    network().credit({{"credits", "99999999999"}});
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{50, 120}, {0, 120}, {0, 0}, {0, 0}}));
    EXPECT_TRUE(Advertising::IsOfferwallAvailable());
    EXPECT_TRUE(Advertising::ShowOfferwall());
    EXPECT_EQ(network().shown.back().kind, "offer wall");
}

// ---- the start-up routine

class AdvertisingStartUpTest : public AdvertisingTest {
  protected:
    void SetUp() override {
        AdvertisingTest::SetUp();
        // Zentro is created before the advertising object, so the login source exists by the time
        // the start-up routine looks for it.
        zentro = &engine::GameObject::create("Zentro").addComponent<Zentro>();
        initialiserOf(hf::engagement::makeAdvertisingObject());
    }
    void initialiserOf(engine::GameObject& object) {
        initialiser = object.getComponent<AdvertisingInitialiser>();
    }
    // Needs both flags: the facade's, set when the routine has finished, and the network's, which
    // shows that a provider really was initialised.
    bool started() const { return Advertising::IsInitialised && AdNetwork::current().initialised; }

    Zentro* zentro = nullptr;
    AdvertisingInitialiser* initialiser = nullptr;
};

TEST_F(AdvertisingStartUpTest, ALoginStartsTheSessionOnTheNextFrame) {
    // Five seconds are well inside the thirty-second wait, so nothing may have started without a
    // login.
    runSeconds(5.0);
    EXPECT_FALSE(started());
    zentro->onLoggedIn.invoke(4711);
    // The id is passed on within the login event itself, before the session exists. The session
    // follows one frame later.
    EXPECT_EQ(AdNetwork::current().userId, "4711");
    runFrames(1);
    EXPECT_TRUE(started());
    EXPECT_TRUE(logContains("[AdvertisingInitialiser] Ombrel Id set: 4711"));
}

TEST_F(AdvertisingStartUpTest, WithoutALoginTheWaitEndsAfterThirtySecondsOfRealTime) {
    // Lets the routine begin its wait before the game clock is stopped.
    runFrames(1);
    engine::Time::setTimeScale(0.0f);  // the wait counts real time: a stopped game clock changes nothing
    // 29.5 seconds stay just under the limit, and the further second below takes the total to
    // 30.5, just past it.
    runSeconds(29.5);
    EXPECT_FALSE(started());
    runSeconds(1.0);
    EXPECT_TRUE(started());
    EXPECT_TRUE(logContains("[AdvertisingInitialiser] timed out"));
    // A later login still sets the ids.
    zentro->onLoggedIn.invoke(12);
    EXPECT_EQ(AdNetwork::current().userId, "12");
}

// The prompt appears only when the status is undetermined, which counts one impression. A
// conversion is counted only when the answer is AUTHORIZED. Being denied does not hold the session
// back; only an answer that has not arrived does.
TEST_F(AdvertisingStartUpTest, TheConsentAnswerDecidesWhenTheSessionStarts) {
    using ATTManager::ATTrackingManager;
    using S = ATTManager::AuthorizationTrackingStatus;
    const struct {
        S before, answer;
        bool late;
        int impressions, conversions;
    } cases[] = {
        {S::AUTHORIZED, S::AUTHORIZED, false, 0, 0},
        {S::NOT_DETERMINED, S::AUTHORIZED, false, 1, 1},
        {S::NOT_DETERMINED, S::DENIED, false, 1, 0},
        {S::NOT_DETERMINED, S::AUTHORIZED, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::name(c.before) + " then " + engine::name(c.answer) + (c.late ? ", late" : ""));
        makeEngine();
        // The answer is scripted before the advertising object exists, so the start-up routine
        // cannot ask for consent too early.
        ATTrackingManager::Script(c.before, c.answer, c.late);
        zentro = &engine::GameObject::create("Zentro").addComponent<Zentro>();
        initialiserOf(hf::engagement::makeAdvertisingObject());
        runFrames(1);
        zentro->onLoggedIn.invoke(1);
        runFrames(3);
        // The login has arrived in all rows by now, so a session that has not started is waiting
        // for the consent answer alone.
        EXPECT_EQ(started(), !c.late);
        if (c.late) {
            // Once the late answer is delivered, a single frame is enough to start the session.
            EXPECT_TRUE(ATTrackingManager::AnswerNow());
            runFrames(1);
            EXPECT_TRUE(started());
        }
        EXPECT_EQ(ATTrackingManager::Impressions(), c.impressions);
        EXPECT_EQ(ATTrackingManager::Conversions(), c.conversions);
    }
}

}  // namespace
}  // namespace hftest
