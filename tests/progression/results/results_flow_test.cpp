/*
 * Tests what follows a run on three levels: the walk through the slots with replaced launch
 * functions, the real launch condition of single kinds, and the score screen with its payment. A
 * flow asks its slots in order, a slot asks its kinds in order, and the first kind that launches
 * holds the flow until it is finished. Earned coins stay pending in the perk manager until the
 * score screen pays them; an ending flow or the next game start pays what is left. Profile values
 * and managers must be in place before a flow starts, and frames must run before a payment shows.
 */
#include <gtest/gtest.h>

#include "core/Hollowfield.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdData.h"
#include "engagement/InterstitialManager.h"
#include "engine/Audio.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/NumberCounterAnimator.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/PostGameScoreAnim.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsPopups.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "support/AdStandIn.h"
#include "support/DailyChallengeToday.h"
#include "support/EngineFixture.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {
namespace {

using K = ResultsKind;
using Id = PlayerProfile::CloudId;

// The launch functions are replaced here, so these tests pin the walking order and the waiting,
// not the conditions of the kinds.
class ResultsFlowTest : public EngineFixture {
  protected:
    // A flow whose slots launch the kinds marked in `launches` and count the launch calls.
    ResultsManager& makeFlow(const std::vector<std::vector<K>>& slots) {
        auto& flow = engine::GameObject::create("flow").addComponent<ResultsManager>();
        for (const auto& kinds : slots) {
            auto& slot = engine::GameObject::create("slot").addComponent<ResultsSlot>();
            slot.priotySystem = kinds;
            // Covers all kinds, so no real launch condition runs. The set is read at the moment of
            // the call, and a refused launch is counted as well.
            for (K k : engine::members<K>()) {
                slot.launchDefinitions[k] = [this, k] {
                    ++calls[k];
                    return launches.count(k) > 0;
                };
            }
            flow.resultsSlots.emplace_back(&slot);
        }
        return flow;
    }
    std::set<K> launches;
    // Counts add up over all flows made in one test.
    std::map<K, int> calls;
};

TEST_F(ResultsFlowTest, SlotsThatCannotLaunchAreSkippedAndAnEmptyFlowEndsAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::vector<K>> slots;
        bool started;
        int index;
    };
    launches = {K::SCORE, K::MISSIONS};
    // In the last case KIIP and RATE_GAME refuse, then the third slot tries NEW_HIGH_SCORE in vain
    // and launches SCORE, which leaves index 2.
    const Case cases[] = {
        {"empty", {}, false, -1},
        {"only kiip", {{K::KIIP}, {K::KIIP}}, false, -1},
        {"nothing can launch", {{K::RATE_GAME, K::DC_REWARD}}, false, -1},
        {"skips to the first that launches",
         {{K::KIIP}, {K::RATE_GAME}, {K::NEW_HIGH_SCORE, K::SCORE}},
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsManager& flow = makeFlow(c.slots);
        // When no slot launches, the walk reaches its end inside this call, so the index is
        // already -1 before a frame has run.
        EXPECT_EQ(flow.StartResultsFlow(), c.started);
        EXPECT_EQ(flow.currentIndex, c.index);
    }
}

TEST_F(ResultsFlowTest, TheFirstLaunchingKindEndsTheWalkAndATriggerEndsOneWait) {
    launches = {K::SCORE, K::LEADERBOARDS};
    ResultsManager& flow = makeFlow({{K::RATE_GAME, K::SCORE, K::LEADERBOARDS}, {K::LEADERBOARDS}});
    ASSERT_TRUE(flow.StartResultsFlow());
    EXPECT_EQ(flow.CurrentSlot()->currentTask, K::SCORE);
    EXPECT_EQ(calls[K::RATE_GAME], 1);
    EXPECT_EQ(calls[K::LEADERBOARDS], 0);  // never asked once SCORE launched
    runFrames(3);
    EXPECT_EQ(flow.currentIndex, 0);  // SCORE waits for its screen
    // This sets a flag that the flow reads on its next frame, so the index does not move until
    // runFrames().
    flow.TaskFinished();
    flow.TaskFinished();  // one flag: the second call ends nothing more
    runFrames(1);
    EXPECT_EQ(flow.currentIndex, 1);
    // Two more frames without a move prove that the doubled call above left no finish behind for
    // the second slot.
    runFrames(2);
    EXPECT_EQ(flow.currentIndex, 1);
    flow.TaskFinished();
    runFrames(1);
    EXPECT_EQ(flow.currentIndex, -1);
    EXPECT_FALSE(ResultsSelector::IsResultsActive());
    flow.TaskFinished();  // idle: nothing happens
    EXPECT_EQ(flow.currentIndex, -1);
}

// TaskFinished() is never called here. The index goes from 0 to 1 to 2 with one frame each and
// then stays, since SCORE has a finish check and waits.
TEST_F(ResultsFlowTest, KindsWithoutAFinishCheckHandOverOnTheNextFrame) {
    launches = {K::MISSIONS, K::GOOGLE_PLAY_SERVICE, K::SCORE};
    ResultsManager& flow = makeFlow({{K::MISSIONS}, {K::GOOGLE_PLAY_SERVICE}, {K::SCORE}});
    ASSERT_TRUE(flow.StartResultsFlow());
    EXPECT_EQ(flow.currentIndex, 0);
    runFrames(1);
    EXPECT_EQ(flow.currentIndex, 1);
    runFrames(1);
    EXPECT_EQ(flow.currentIndex, 2);
    runFrames(1);
    EXPECT_EQ(flow.currentIndex, 2);
}

// A challenge changes the template just when it is for the mode being played and its reward status
// is below 2 in these cases. The TV choice is independent of that, so the two combine in the path.
TEST_F(ResultsFlowTest, TheTemplateFollowsTheChallengeItsRewardAndTheDevice) {
    struct Case {
        bool challenge;
        Hollowfield::GAME_MODE challengeMode;
        int rewardStatus;
        bool tv;
        const char* path;
    };
    using M = Hollowfield::GAME_MODE;
    const Case cases[] = {
        {false, M::CLASSIC, 0, false, "ResultsFlow/ResultsFlow"},
        {true, M::CLASSIC, 0, false, "ResultsFlow/ResultsFlowDC"},
        {true, M::CLASSIC, 1, true, "ResultsFlow/ResultsFlowAndroidTVDC"},
        {true, M::CLASSIC, 2, false, "ResultsFlow/ResultsFlow"},   // already rewarded
        {true, M::MASSACRE, 0, false, "ResultsFlow/ResultsFlow"},  // another mode's challenge
        {false, M::CLASSIC, 0, true, "ResultsFlow/ResultsFlowAndroidTV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The template is chosen once per scene, so without a new engine the second case would get
        // the flow of the first.
        makeEngine();
        auto& dc = engine::GameObject::create("dc").addComponent<DailyChallengeManager>();
        if (c.challenge) setTodaysChallenge(dc, DailyChallengeManager::ContentType::WEAPON, c.challengeMode);
        PlayerProfile::SetInt(Id::DC_REWARD_STATS, c.rewardStatus);
        // Static, so it outlives the scene; each case writes it, and does so before Results()
        // makes its choice.
        ResultsSelector::tvDevice = c.tv;
        ResultsManager* flow = ResultsSelector::Results();
        ASSERT_NE(flow, nullptr);
        const std::string path = c.path;
        // The instance is named after the last part of the path: "ResultsFlow/ResultsFlowDC" gives
        // "ResultsFlowDC(Clone)".
        EXPECT_EQ(flow->gameObject().name(), path.substr(path.find('/') + 1) + "(Clone)");
        EXPECT_EQ(ResultsSelector::Results(), flow);  // chosen once per scene
        EXPECT_FALSE(ResultsSelector::IsResultsActive());
    }
}

// The real launch conditions of the kinds, played through a slot of the kind alone.
class ResultsKindTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hf::ui::registerContent(eng());
        stats = &engine::GameObject::create("stats").addComponent<script_trackables>();
    }
    // The slot gets no launch functions from the test, so the kind's own condition decides. A
    // launch has its real effects, such as opening a popup or writing the profile, so a second
    // call can answer differently.
    bool launches(K kind) {
        auto& slot = engine::GameObject::create("slot").addComponent<ResultsSlot>();
        slot.priotySystem = {kind};
        return slot.DoTask();
    }
    static bool popupUp(script_popupManager::POPUPS kind) {
        // The popup manager may not exist when nothing was opened; that counts as no popup.
        const script_popupManager* popups = script_popupManager::Find();
        return popups && popups->IsPopupActive(kind);
    }
    script_trackables* stats = nullptr;
};

// The run count has its edge between 2 and 3, and the last case shows that enough runs alone do
// not bring the popup.
TEST_F(ResultsKindTest, TheNewBestPopupComesFromTheThirdRunOnWhenTheBestWasBeaten) {
    struct Case {
        bool beaten;
        int timesPlayed;
        bool shown;
    };
    const Case cases[] = {{true, 2, false}, {true, 3, true}, {false, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.beaten) + " " + std::to_string(c.timesPlayed));
        // The second case leaves its popup open, which would make the third case fail in the same
        // scene. Content and trackables go with the old scene and are set up again.
        makeEngine();
        hf::ui::registerContent(eng());
        stats = &engine::GameObject::create("stats").addComponent<script_trackables>();
        stats->BeatOwnHighScore = c.beaten;
        stats->timesPlayed = c.timesPlayed;
        stats->currentDistance = 2345;
        EXPECT_EQ(launches(K::NEW_HIGH_SCORE), c.shown);
        EXPECT_EQ(popupUp(script_popupManager::POPUPS::NEW_HIGH_SCORE), c.shown);
        if (!c.shown) continue;
        auto* popup = dynamic_cast<NewHighScorePopup*>(
            script_popupManager::Find()->GetPopupOfType(script_popupManager::POPUPS::NEW_HIGH_SCORE));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->distanceAnimator->maxValue, 2345);
        // Zero because this run's kills were never set.
        EXPECT_EQ(popup->killsAnimator->maxValue, 0);
        EXPECT_EQ(popup->modeImage->StateName(), "CLASSIC");
        runSeconds(0.5);  // the clip's sound event
        EXPECT_EQ(engine::AudioListener::current().count("sfx_new_high_score"), 1u);
    }
}

// The launch itself writes the flag that refuses the next one. It is kept among the profile's
// local values, which makes the offer count per device.
TEST_F(ResultsKindTest, GameServicesSignInIsOfferedOncePerDevice) {
    EXPECT_TRUE(launches(K::GOOGLE_PLAY_SERVICE));
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::GOOGLE_PLAY_NUF), 1);
    EXPECT_FALSE(launches(K::GOOGLE_PLAY_SERVICE));
}

TEST_F(ResultsKindTest, TheFirstUnlockStepRunsOnlyUntilTheLadderTookAStep) {
    auto& unlocks = engine::GameObject::create("unlocks").addComponent<script_unlockManager>();
    unlocks.numWeaponsUnlocked = 0;
    EXPECT_TRUE(launches(K::FIRST_WEAPON_UNLOCK));
    unlocks.numWeaponsUnlocked = 1;
    EXPECT_FALSE(launches(K::FIRST_WEAPON_UNLOCK));
}

TEST_F(ResultsKindTest, TheDailyChallengeRewardPopupComesOnlyForAnAchievedChallenge) {
    using S = DailyChallengeManager::DCRewardStatus;
    // The achieved status comes last so that its popup is still there for the checks after the
    // loop. The status is read from the profile at each launch, so one scene serves all three.
    for (S status : {S::IN_PROGRESS, S::REWARDED, S::ACHIEVED}) {
        SCOPED_TRACE(engine::name(status));
        PlayerProfile::SetInt(Id::DC_REWARD_STATS, int(status));
        EXPECT_EQ(launches(K::DC_REWARD), status == S::ACHIEVED);
    }
    auto* popup = dynamic_cast<DailyChallengeCollectPopup*>(
        script_popupManager::Find()->GetPopupOfType(script_popupManager::POPUPS::DC_COIN_REWARD_POPUP));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->launchedFromResults);
}

class ScoreScreenTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
        stats = &engine::GameObject::create("stats").addComponent<script_trackables>();
        goals = &engine::GameObject::create("goals").addComponent<script_microgoalManager>();
        // The balance is written to the profile before LoadMoney() takes it over; the tests then
        // compare against the amount at hand, not against 1000.
        PlayerProfile::SetInt(Id::PERK_TOKENS, 1000);
        Money::LoadMoney();
    }
    // Plays the normal flow's score step to its end, pressing multiply when asked.
    PostGameScoreAnim& showScore() {
        // Returns with the score screen open and nothing paid. The caller presses continue or
        // multiply and runs the frames in which the payment happens.
        ResultsManager* flow = ResultsSelector::Results();
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not
        // compile in a function that returns a reference.
        EXPECT_TRUE(flow->StartResultsFlow());
        EXPECT_EQ(flow->CurrentSlot()->currentTask, K::SCORE);
        return *flow->transform().getComponentInChildren<PostGameScoreAnim>(true);
    }
    // These point into the current scene, so a test that calls makeEngine() has to create the
    // managers again and reassign them.
    script_perkManager* perks = nullptr;
    script_trackables* stats = nullptr;
    script_microgoalManager* goals = nullptr;
};

TEST_F(ScoreScreenTest, PaysTheRunCoinsOnceDoubledByTheDoubler) {
    for (bool doubler : {false, true}) {
        SCOPED_TRACE(doubler);
        // The doubler is set in the profile and in the live manager, so that both agree. With it
        // 120 earned coins show and pay 240.
        PlayerProfile::SetInt(Id::TOKEN_DOUBLER, doubler ? 1 : 0);
        perks->doubler = doubler;
        const int before = Money::GetAmount();
        perks->AddTokensEarned(120, Money::Origin::Single_Run_Award);
        ResultsSelector::Results();
        PostGameScoreAnim& screen = showScore();
        const int expected = doubler ? 240 : 120;
        EXPECT_EQ(screen.coinsShown, expected);
        ASSERT_EQ(screen.currencyTextNodes.size(), 1u);
        EXPECT_EQ(screen.currencyTextNodes[0]->text(), "+" + std::to_string(expected));
        // The total still shows the balance from before the payment; the run's coins stand apart
        // as "+120" or "+240".
        EXPECT_EQ(screen.totalTokenNodes[0]->text(), std::to_string(before));
        runFrames(5);
        EXPECT_EQ(Money::GetAmount(), before);  // nothing before the player continues
        screen.OnContinueClick();
        // A double press before the payment frame must not pay twice.
        screen.OnContinueClick();
        runFrames(3);
        EXPECT_EQ(Money::GetAmount(), before + expected);
        EXPECT_EQ(perks->PendingTokens(), 0);
        EXPECT_EQ(screen.coinsPaid, expected);
        screen.AddTokens();  // a second pay event in the same showing pays nothing
        EXPECT_EQ(Money::GetAmount(), before + expected);
        ASSERT_FALSE(ResultsLog::steps.empty());
        // The log has to start anew with each flow: in the second round its first step must carry
        // 240, not the 120 of the first round.
        EXPECT_EQ(ResultsLog::steps.front().coinsPaid, expected);
    }
}

TEST_F(ScoreScreenTest, TheMultiplierVideoRaisesThePendingCoinsOnlyWhenWatched) {
    struct Case {
        bool watched;
        bool doubler;
        int shownBefore, shownAfter, paid;
    };
    // The video doubles what the doubler has already doubled: 120 becomes 240, then 480. A video
    // broken off leaves the amount as it was.
    const Case cases[] = {
        {true, false, 120, 240, 240}, {false, false, 120, 120, 120}, {true, true, 240, 480, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.watched) + std::to_string(c.doubler));
        PlayerProfile::SetInt(Id::TOKEN_DOUBLER, c.doubler ? 1 : 0);
        perks->doubler = c.doubler;
        startAds();
        // The level has to lie above the start level of the video offer; being equal is not
        // enough, as the test with level 5 shows.
        goals->microgoalLevel = 3;
        const int before = Money::GetAmount();
        perks->AddTokensEarned(120, Money::Origin::Single_Run_Award);
        PostGameScoreAnim& screen = showScore();
        ASSERT_TRUE(screen.videosAvailable);
        EXPECT_EQ(screen.multiplier->text(), "x 2");
        screen.OnMultiplyClick();
        ASSERT_TRUE(videoShowing());
        runFrames(3);
        EXPECT_EQ(Money::GetAmount(), before);  // the video holds the screen
        // The screen takes the result at once, so the counter is checked without running a frame.
        hf::platform::AdNetwork::current().finishVideo(c.watched);
        const auto* counter = screen.currencyTextNodes[0]->gameObject().getComponent<NumberCounterAnimator>();
        ASSERT_NE(counter, nullptr);
        // The counter runs from the old to the new amount. After an unwatched video both ends are
        // 120, so the number stands still.
        EXPECT_EQ(counter->minValue, c.shownBefore);
        EXPECT_EQ(counter->maxValue, c.shownAfter);
        EXPECT_EQ(screen.coinsShown, c.shownAfter);
        // The offer is used up whether or not the video was watched to its end.
        EXPECT_FALSE(screen.videosAvailable);
        screen.OnContinueClick();
        runFrames(2);
        EXPECT_EQ(Money::GetAmount(), before + c.paid);
        EXPECT_EQ(perks->PendingTokens(), 0);
    }
}

TEST_F(ScoreScreenTest, NoVideoOfferBelowTheStartLevelAndAPressThenContinues) {
    startAds();
    AdData::Get().IVIMultiplierStartLevel = 5;
    // Exactly at the start level, the edge at which there is still no offer. The multiply press
    // then acts as continue: no video opens and the 30 coins are paid.
    goals->microgoalLevel = 5;
    perks->AddTokensEarned(30, Money::Origin::Single_Run_Award);
    const int before = Money::GetAmount();
    PostGameScoreAnim& screen = showScore();
    EXPECT_FALSE(screen.videosAvailable);
    screen.OnMultiplyClick();
    EXPECT_FALSE(videoShowing());
    runFrames(2);
    EXPECT_EQ(Money::GetAmount(), before + 30);
}

TEST_F(ScoreScreenTest, TheFirstRunBonusComesWithTheFirstFinishedRunOnly) {
    auto& root = engine::GameObject::create("root").addComponent<Hollowfield>();
    for (int playthroughs : {1, 2}) {
        SCOPED_TRACE(playthroughs);
        root.playthroughs = playthroughs;
        const int before = Money::GetAmount();
        perks->AddTokensEarned(10, Money::Origin::Single_Run_Award);
        PostGameScoreAnim& screen = showScore();
        // On the first finished run the 500 bonus is in the total as soon as the screen opens,
        // while the run's 10 coins follow after continue. The balance thus grows by 510, and by 10
        // on the second run.
        EXPECT_EQ(screen.totalTokensText, std::to_string(before + (playthroughs == 1 ? 500 : 0)));
        screen.OnContinueClick();
        runFrames(2);
        EXPECT_EQ(Money::GetAmount(), before + 10 + (playthroughs == 1 ? 500 : 0));
    }
}

// Both values are set in both showings, so the text depends on the mode alone. The mode is
// switched before the screen opens, as the text is filled in then.
TEST_F(ScoreScreenTest, TheScoreShowsKillsInMassacreAndDistanceElsewhere) {
    auto& root = engine::GameObject::create("root").addComponent<Hollowfield>();
    stats->currentDistance = 1234;
    stats->currentKills = 17;
    root.SetMode(Hollowfield::GAME_MODE::MASSACRE);
    EXPECT_EQ(showScore().scoreTextNodes[0]->text(), "17");
    root.SetMode(Hollowfield::GAME_MODE::HARDCORE);
    EXPECT_EQ(showScore().scoreTextNodes[0]->text(), StringExtensions::FormatInterger(1234) + "m");
}

// Pending coins must survive a restart, be paid when the perk manager comes up, and be gone at the
// start after that.
TEST_F(ScoreScreenTest, CoinsLeftPendingWhenTheGameStopsArePaidOnceAtTheNextStart) {
    struct Case {
        const char* name;
        bool continued;  // the player went on from the score screen before the game stopped
        bool doubler;
        int paidAtStart;
    };
    const Case cases[] = {{"quit on the score screen", false, false, 120},
                          {"quit on the score screen with the doubler", false, true, 240},
                          {"quit after the score screen paid", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerProfile::SetInt(Id::TOKEN_DOUBLER, c.doubler ? 1 : 0);
        perks->doubler = c.doubler;
        perks->AddTokensEarned(120, Money::Origin::Single_Run_Award);
        PostGameScoreAnim& screen = showScore();
        if (c.continued) {
            screen.OnContinueClick();
            runFrames(2);
        }
        // Taken after a possible payment, so the case that continued expects nothing more at the
        // restart.
        const int before = Money::GetAmount();
        // The game stops without a pause report and starts again on the same data, twice.
        for (int start = 1; start <= 2; ++start) {
            makeEngine();
            // Creating the manager is what pays the leftover. The test does not set the doubler on
            // this new object, so the 240 has to come from the saved data.
            perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
            EXPECT_EQ(Money::GetAmount(), before + c.paidAtStart) << "start " << start;
            EXPECT_EQ(perks->PendingTokens(), 0);
            EXPECT_EQ(perks->tokensLeftPendingPaid, start == 1 ? c.paidAtStart : 0);
        }
        // The restarts dropped the old scene, and the next case needs these two again for its
        // score screen.
        stats = &engine::GameObject::create("stats").addComponent<script_trackables>();
        goals = &engine::GameObject::create("goals").addComponent<script_microgoalManager>();
    }
}

TEST_F(ScoreScreenTest, AFlowThatEndsWithoutPayingPaysWhatIsPending) {
    perks->AddTokensEarned(75, Money::Origin::Single_Run_Award);
    // Earning alone does not touch the balance, so the amount read here is still the one without
    // the 75.
    const int before = Money::GetAmount();
    auto& flow = engine::GameObject::create("flow").addComponent<ResultsManager>();
    auto& slot = engine::GameObject::create("slot").addComponent<ResultsSlot>();
    slot.priotySystem = {K::KIIP};
    flow.resultsSlots.emplace_back(&slot);
    // The only slot holds a kind that does not launch, so the flow ends within this call and pays
    // there; no frame is run before the balance is checked.
    EXPECT_FALSE(flow.StartResultsFlow());
    EXPECT_EQ(Money::GetAmount(), before + 75);
    EXPECT_EQ(perks->PendingTokens(), 0);
}

}  // namespace
}  // namespace hftest
