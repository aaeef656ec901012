// Interstitial pacing, rewarded-video rewards, banners, ads off and offer-wall coins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdData.h"
#include "engagement/AdManager.h"
#include "engagement/AdPopups.h"
#include "engagement/InterstitialManager.h"
#include "engine/Animator.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "platform/AdvertisingNetwork.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "store/WatchVideoHelpers.h"
#include "support/AdStandIn.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using IM = InterstitialManager;
using Id = PlayerProfile::CloudId;
using hf::platform::AdNetwork;
using Tavlin::Advertising::Interstitial;

// Drives the static ad facades over an in-process ad network and judges them by coins, pending
// tokens and what that network recorded. A test sets one gate, such as mission level, clock,
// profile or video availability, asks the facade to act, then ends the ad through the network as a
// player would. Flags such as videoCancelled, LastAdTimeStamp and currentInterstitial are static
// and shared by these calls, so a test that needs a clean start resets the flag itself or runs
// SetUp again for a table row.
class AdPacingTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
        goals = &engine::GameObject::create("goals").addComponent<script_microgoalManager>();
        // The tokens go into the profile before LoadMoney runs. Tests compare with a balance they
        // read beforehand, so none of them depends on the 100.
        PlayerProfile::SetInt(Id::PERK_TOKENS, 100);
        Money::LoadMoney();
        network = &startAds();
        // Together these mean mission level 2 or higher, then 3 minutes or 2 games between two
        // interstitials. The pacing and level tests are written against these numbers.
        data().numMissionsBeforeInterstitials = 2;
        data().timeBetweenInterstitials = 3;
        data().gamesBetweenInterstitials = 2;
        engine::GameObject::create("stats").addComponent<script_trackables>();
        runFrames(1);  // the managers' start
        // Set after the start frame, so whatever the managers do on starting, a test begins at
        // level 2, which just meets the interstitial threshold above.
        goals->microgoalLevel = 2;
    }
    static AdData& data() { return AdData::Get(); }
    // Adds to the stored count instead of replacing it, so games played in an earlier table row
    // stay counted and a later row only adds its own.
    static void playGames(int n) {
        PlayerProfile::SetInt(Id::timesPlayed, PlayerProfile::GetInt(Id::timesPlayed) + n);
    }
    // Shows the slot's interstitial and closes it as the player would.
    bool showAndClose(const std::string& slot) {
        // No frame runs between Cache and Show, so this works only with a network that answers the
        // load at once.
        IM::Cache(slot);
        // A refused show leaves nothing open, so the helper returns before it asks the network to
        // close anything.
        if (!IM::Show(slot)) return false;
        network->closeInterstitial();
        return true;
    }

    // SetUp fills these three again on each call. A test that calls SetUp in a loop must read them
    // afterwards and not keep an older copy.
    script_perkManager* perks = nullptr;
    script_microgoalManager* goals = nullptr;
    AdNetwork* network = nullptr;
};

// Each refusing row differs from the first row in exactly one condition, so a failure points at
// that gate. For the mission level, 2 meets the threshold of 2 and 1 falls short of it.
TEST_F(AdPacingTest, AnInterstitialShowsOnlyWhenEveryConditionHolds) {
    const struct {
        const char* name;
        bool offline, adsOff, tv, freemiumOff;
        int level;
        bool shown;
    } cases[] = {
        {"all conditions hold", false, false, false, false, 2, true},
        {"offline", true, false, false, false, 2, false},
        {"freemium features off", false, false, false, true, 2, false},
        {"a television", false, false, true, false, 2, false},
        {"mission level too low", false, false, false, false, 1, false},
        // Last: buying ads off is saved in the profile the next case would read.
        {"ads bought off", false, true, false, false, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second SetUp gives the row new managers and a new start for the network, which lets
        // the count of shown ads be compared with exactly 1 or 0.
        SetUp();
        if (c.freemiumOff)
            engine::GameObject::create("root").addComponent<Hollowfield>().deactivateFreemiumFeatures = true;
        // The online rows use a mobile carrier, so an interstitial must not require a local
        // network.
        engine::AppInfo::current().internetReachability =
            c.offline ? engine::NetworkReachability::NotReachable : engine::NetworkReachability::ViaCarrier;
        engine::AppInfo::current().isTV = c.tv;
        if (c.adsOff) AdManager::DisableAdsPurchased();
        goals->microgoalLevel = c.level;
        IM::Cache("level_complete");
        EXPECT_EQ(IM::Show("level_complete"), c.shown);
        EXPECT_EQ(IM::IsShowingAd(), c.shown);
        // The network's own record is checked as well as the return value, so a Show that answers
        // false but still opens an ad would fail.
        EXPECT_EQ(network->shown.size(), c.shown ? 1u : 0u);
    }
}

// Either limit alone is enough, and both include their boundary. Exactly 3.0 minutes with no game
// passes, and 2 games after half a minute pass. Neither 2.0 nor 2.99 minutes passes with a single
// game, as both limits are then missed.
TEST_F(AdPacingTest, PacingAllowsEnoughMinutesOrEnoughGames) {
    const struct {
        double minutes;
        int games;
        bool allowed;
    } cases[] = {{2.0, 1, false}, {3.0, 0, true}, {0.5, 2, true}, {2.99, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minutes) + " min, " + std::to_string(c.games) + " games");
        data().timeBetweenInterstitials = 3;
        data().gamesBetweenInterstitials = 2;
        ASSERT_TRUE(showAndClose("level_complete")) << "the first one waits for no pacing";
        // The clock takes seconds, so the 3.0 minute row moves it by 180. Only UTC time moves here
        // and no frames run, so the pacing has to be measured on that clock.
        eng().advanceUtc(c.minutes * 60.0);
        playGames(c.games);
        EXPECT_EQ(showAndClose("level_complete"), c.allowed);
        // Without this, the next row's first interstitial would be paced against the one just
        // shown, and the assertion at the top of the loop could fail.
        IM::LastAdTimeStamp.reset();  // as a fresh application start
    }
    // Never shown is its own state, even against the largest pacing values.
    data().timeBetweenInterstitials = 2147483647;
    data().gamesBetweenInterstitials = 2147483647;
    EXPECT_TRUE(IM::ShouldShowAdd());
}

// IsAdFinished consumes its answer. The first call after the close returns true and drops the
// interstitial, so the second returns false and the state falls back to Invalid. A caller must act
// on the first true, while asking during the show changes nothing.
TEST_F(AdPacingTest, AFinishedInterstitialIsReportedOnceAndTheStatesAreNamed) {
    EXPECT_EQ(IM::GetInterState(), "Invalid") << "no interstitial yet";
    EXPECT_FALSE(IM::IsAdFinished());
    IM::Cache("level_complete");
    ASSERT_TRUE(IM::Show("level_complete"));
    EXPECT_EQ(IM::GetInterState(), "Showing");
    EXPECT_FALSE(IM::IsAdFinished());
    network->closeInterstitial();
    EXPECT_EQ(IM::GetInterState(), "Finished");
    EXPECT_TRUE(IM::IsAdFinished());
    EXPECT_FALSE(IM::IsAdFinished());
    EXPECT_EQ(IM::GetInterState(), "Invalid");
}

TEST_F(AdPacingTest, WithoutAVideoOrAfterACancelNoVideoStarts) {
    network->setVideoAvailable(false);
    EXPECT_FALSE(IM::ShowVideo(IM::IVIOrigin::RESULTS, IM::Reward::MULTIPLIER));
    network->setVideoAvailable(true);
    // The flag blocks a video even though one is available again. It is static, so the test clears
    // it by hand before the show that has to succeed.
    IM::videoCancelled = true;
    EXPECT_FALSE(IM::ShowVideo(IM::IVIOrigin::RESULTS, IM::Reward::MULTIPLIER));
    IM::videoCancelled = false;
    ASSERT_TRUE(IM::ShowVideo(IM::IVIOrigin::Perks_Screen, IM::Reward::PERKBOOST));
    EXPECT_EQ(network->openVideo, "Perks_Screen") << "the origin's name is the placement";
    int watched = 0;
    IM::OnVideoWatched().add([&] { ++watched; });
    // Ending the video without a reward still raises OnVideoWatched once, so that event means the
    // video is over and not that something was earned.
    network->finishVideo(false);
    EXPECT_EQ(watched, 1);
}

// The reward name selects the payment. CASH pays the 25 set below. PERKS pays 40 and makes perks
// free only outside a run. MULTIPLIER leaves the coins alone and turns 150 pending tokens into
// 300. PERKS_BOOST and an unknown name pay nothing, yet are still reported as rewarded once.
TEST_F(AdPacingTest, RewardsArePaidByTheirNameThroughTheCoinFacade) {
    const struct {
        const char* reward;
        bool duringRun;
        int pendingRun;
        int paid, pendingAfter;
        bool perksFree;
    } cases[] = {
        {"CASH", false, 0, 25, 0, false},       {"PERKS", false, 0, 40, 0, true},
        {"PERKS", true, 0, 40, 0, false},       {"MULTIPLIER", false, 150, 0, 300, false},
        {"PERKS_BOOST", false, 0, 0, 0, false}, {"SOMETHING_ELSE", false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reward) + (c.duringRun ? " during a run" : ""));
        SetUp();
        data().watchVideoReward = 25;
        data().watchVideoPerkReward = 40;
        data().runVideoRewardMultiplier = 2;
        auto* move = &engine::GameObject::create("move").addComponent<script_moveAction>();
        move->currentState =
            c.duringRun ? script_moveAction::GameState::GAME : script_moveAction::GameState::INACTIVE;
        if (c.pendingRun) perks->AddTokensEarned(c.pendingRun, Money::Origin::Single_Run_Award);
        int rewarded = 0;
        IM::OnVideoRewarded().add([&] { ++rewarded; });
        // Read after the pending tokens were added, so that award cannot be mistaken for a payment
        // by the video.
        const int before = Money::GetAmount();
        // Raising the facade's event directly bypasses the network, so any name can be tried, even
        // an unknown one. The 1 passed along does not set the payment: CASH still pays 25.
        Tavlin::Advertising::Advertising::RewardedVideoRewarded().invoke("COINSTORE", c.reward, 1);
        EXPECT_EQ(Money::GetAmount(), before + c.paid);
        EXPECT_EQ(perks->PendingTokens(), c.pendingAfter);
        EXPECT_EQ(perks->perksFree, c.perksFree);
        EXPECT_EQ(rewarded, 1) << "one report, one reward";
    }
}

TEST_F(AdPacingTest, AWatchedVideoPaysOnceAndTheDoublerApplies) {
    for (bool doubler : {false, true}) {
        SCOPED_TRACE(doubler);
        SetUp();
        // With the doubler on, the configured 20 is paid as 40.
        perks->doubler = doubler;
        data().watchVideoReward = 20;
        const int before = Money::GetAmount();
        ASSERT_TRUE(IM::ShowVideo(IM::IVIOrigin::COINSTORE, IM::Reward::CASH));
        ASSERT_TRUE(network->finishVideo(true));
        // A second payment made in one of these frames would show in the balance read next.
        runFrames(2);
        EXPECT_EQ(Money::GetAmount(), before + (doubler ? 40 : 20));
        EXPECT_EQ(network->shown.back().reward, "CASH");
        EXPECT_FALSE(network->finishVideo(true)) << "the video is over";
    }
}

TEST_F(AdPacingTest, TheStoreVideosPayCashByTheNetworksRewardName) {
    data().watchVideoReward = 30;
    for (IM::IVIOrigin origin : {IM::IVIOrigin::COINSTORE, IM::IVIOrigin::NOCOINSPOPUP}) {
        SCOPED_TRACE(engine::name(origin));
        // Taken anew for each origin, because the first pass has already raised the balance by 30.
        const int before = Money::GetAmount();
        // The caller's reward does not decide: the network reports "CASH" for these placements.
        ASSERT_TRUE(WatchVideoHelpers::WatchVideo(origin, IM::Reward::PERKS));
        network->finishVideo(true);
        EXPECT_EQ(Money::GetAmount(), before + 30);
        // A PERKS reward outside a run would have set this, so false shows that the caller's
        // choice was not used.
        EXPECT_FALSE(perks->perksFree);
    }
    network->setVideoAvailable(false);
    EXPECT_FALSE(WatchVideoHelpers::WatchVideo(IM::IVIOrigin::COINSTORE, IM::Reward::CASH));
}

// ---- banners, ads off, offer wall

TEST_F(AdPacingTest, TheBannerWaitsForItsMissionLevel) {
    // The threshold includes its own level: at 2 the network is asked for nothing, at 3 one banner
    // is loaded.
    data().numMissionsBeforeBannerAds = 3;
    goals->microgoalLevel = 2;
    AdManager::ShowBannerAds();
    EXPECT_EQ(network->bannerLoads, 0);
    goals->microgoalLevel = 3;
    AdManager::ShowBannerAds();
    EXPECT_EQ(network->bannerLoads, 1);
    EXPECT_EQ(network->bannerPosition, AdNetwork::BannerPosition::BOTTOM);
    EXPECT_EQ(network->bannerSize, AdNetwork::BannerSize::BANNER);
    ASSERT_NE(AdManager::Manager()->currentbanner, nullptr);
    AdManager::RequestAndPreloadBanners();
    AdManager::StopPreloadingAds();
    EXPECT_NE(AdManager::Manager()->currentbanner, nullptr) << "the preload hooks leave the banner";
    // Hiding gives the banner up altogether. The manager's pointer becomes null and the network
    // counts one destroy, so showing again needs a new load.
    AdManager::HideBannerAds();
    EXPECT_EQ(AdManager::Manager()->currentbanner, nullptr);
    EXPECT_EQ(network->bannerDestroys, 1);
}

TEST_F(AdPacingTest, OneRealMoneyPurchaseTurnsAdsOff) {
    EXPECT_FALSE(AdManager::AdsDisabled());
    PlayerProfile::SetInt(Id::RealMoneyPurchases, 1);
    // Held at 0 so that the purchase count alone has to turn ads off.
    PlayerProfile::SetInt(Id::IAP_DISABLE_ADS, 0);
    // Runs after both profile writes so that it finds them.
    AdManager::Manager()->LoadProfileData();
    EXPECT_TRUE(AdManager::AdsDisabled());
}

TEST_F(AdPacingTest, BuyingAdsOffRemovesTheBannerAndIsKept) {
    data().numMissionsBeforeBannerAds = 0;
    AdManager::ShowBannerAds();
    ASSERT_NE(AdManager::Manager()->currentbanner, nullptr);
    // One call has three effects, checked below: the banner on screen is destroyed, ads count as
    // disabled from now on, and the choice is written to the profile as 1.
    AdManager::DisableAdsPurchased();
    EXPECT_EQ(AdManager::Manager()->currentbanner, nullptr);
    EXPECT_EQ(network->bannerDestroys, 1);
    EXPECT_TRUE(AdManager::AdsDisabled());
    EXPECT_EQ(PlayerProfile::GetInt(Id::IAP_DISABLE_ADS), 1);
    AdManager::ShowBannerAds();
    EXPECT_EQ(network->bannerLoads, 1) << "no banner once ads are off";
}

// Each report adds its own credits and not the running total: 50 and then 30 give 80, where adding
// the totals would give 130.
TEST_F(AdPacingTest, OfferWallCreditsBecomeCoinsAndBadOnesCreditNothing) {
    const int before = Money::GetAmount();
    network->credit({{"credits", "50"}, {"totalCredits", "50"}});
    network->credit({{"credits", "30"}, {"totalCredits", "80"}});
    EXPECT_EQ(Money::GetAmount(), before + 80);
    // Refused in turn as not a number, negative, zero, not whole, and too large for a 32-bit
    // integer. The balance must stay at 80 after each.
    for (const char* bad : {"abc", "-5", "0", "12.5", "99999999999"}) {
        SCOPED_TRACE(bad);
        network->credit({{"credits", bad}});
        EXPECT_EQ(Money::GetAmount(), before + 80);
    }
    EXPECT_TRUE(logContains("not a whole positive number: nothing credited"));
}

TEST_F(AdPacingTest, TheDarkenatorSpinsSixStepsASecondAndItsCancelStopsTheNextVideo) {
    auto& dark = engine::GameObject::create("Popup_DARKENATOR").addComponent<Darkenator>();
    auto& spinner = engine::GameObject::create("Spinner");
    dark.spinnerObject = &spinner;
    runSeconds(1.0);
    // Six steps making 180 degrees are 30 degrees each, so a half-degree tolerance still catches
    // one step too few or too many. Taking the absolute value accepts either direction of turning.
    EXPECT_NEAR(std::abs(spinner.transform().localEulerAngles().z), 180.0f, 0.5f);
    EXPECT_TRUE(logContains("Darkenator Launched."));
    dark.Cancel();
    EXPECT_TRUE(IM::videoCancelled);
    // A video is available here, so the refusal comes from the flag that Cancel left set.
    EXPECT_FALSE(IM::ShowVideo(IM::IVIOrigin::PERKS, IM::Reward::PERKS));
}

TEST_F(AdPacingTest, TheResultsVideoStateTriggersOnTheVideosEnd) {
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const char* t : {"video", "video_complete", "video_closed"}) controller->addTrigger(t);
    controller->addState("Idle", 1.0f, true);
    // The behaviour on this state does the work: entering it asks for the RESULTS video, and the
    // way the wait ends decides which of the two triggers fires.
    controller->addState("WaitingForVideo", 1.0f, true).withBehaviour<WaitingForVideoAnimBehavior>();
    controller->addState("Complete", 1.0f, true);
    controller->addState("Closed", 1.0f, true);
    controller->addTransition("Idle", "WaitingForVideo").onTrigger("video");
    controller->addTransition("WaitingForVideo", "Complete").onTrigger("video_complete");
    controller->addTransition("WaitingForVideo", "Closed").onTrigger("video_closed");
    // Builds a new animator on each call, so the second half starts from Idle again. One frame
    // runs before the trigger so the controller is already in Idle, and two after it so the
    // transition happens and the behaviour is entered.
    const auto enter = [&] {
        auto& animator = engine::GameObject::create("score").addComponent<engine::Animator>();
        animator.setController(controller);
        runFrames(1);
        animator.setTrigger("video");
        runFrames(2);
        return &animator;
    };

    // Watched: the multiplier is added and the state moves on.
    perks->AddTokensEarned(150, Money::Origin::Single_Run_Award);
    engine::Animator* a = enter();
    EXPECT_EQ(network->openVideo, "RESULTS");
    network->finishVideo(true);
    runFrames(2);
    EXPECT_EQ(a->currentState().name, "Complete");
    // 150 becoming 300 needs a reward multiplier of 2. This test does not set it and uses the
    // value AdData already holds.
    EXPECT_EQ(perks->PendingTokens(), 300);

    // Without a video, a finished interstitial closes the wait.
    network->setVideoAvailable(false);
    a = enter();
    // A missing video does not end the wait by itself, so the state must hold until something else
    // finishes.
    EXPECT_EQ(a->currentState().name, "WaitingForVideo");
    // Placed straight into the shared pointer, without Cache or Show, because the waiting state
    // only needs to find an interstitial that is Finished.
    IM::currentInterstitial = std::make_shared<Interstitial>();
    IM::currentInterstitial->State(Interstitial::AdState::Finished);
    runFrames(2);
    EXPECT_EQ(a->currentState().name, "Closed");
}

}  // namespace
}  // namespace hftest
