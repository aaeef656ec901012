// The mission screen after a run: goal bars filling from the last save, skips, the completion
// road with its one after-mission popup paying the reward, and the back key.
#include <gtest/gtest.h>

#include "core/Content.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/dailychallenge/DailyChallengeFixture.h"
#include "progression/missions/MicroGoalData.h"
#include "progression/missions/MissionDisplay.h"
#include "progression/missions/MissionScreenDriver.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "store/Money.h"
#include "ui/Content.h"
#include "ui/Driver.h"
#include "ui/hud/script_pauseMenu.h"

namespace {

using hftest::DailyChallengeFixture;
using Id = PlayerProfile::CloudId;
using POPUPS = script_popupManager::POPUPS;
using K = MissionCompletePopupType;

// Every test runs against a loaded run scene and the mission screen found in it. The helpers write
// goals, level and coins straight into the managers and the profile, so a test sets its state
// first and then calls MissionSetMenu::Open, which starts the bars and the completion road from
// that state.
class MissionScreenTest : public DailyChallengeFixture {
  protected:
    void SetUp() override {
        DailyChallengeFixture::SetUp();
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        popups = script_popupManager::Instance();
        makeReturningPlayer();
        loadRunScene();
        screen = engine::Engine::current().findObjectOfType<MissionSetMenu>(true);
        ASSERT_NE(screen, nullptr);
        // 1000 coins is the balance that the later payment checks count from, as in 1000 + reward
        // or 1000 - cost.
        setCoins(1000);
        // No after-mission popup but the plain one unless a test asks: the ladder's weapons are
        // owned and today's challenge has been introduced.
        for (auto& w : hf::core::manager<script_unlockManager>(*root)->weaponUnlockData)
            w.weaponUnlocked = true;
        if (hf::core::manager<DailyChallengeManager>(*root))
            hf::core::manager<DailyChallengeManager>(*root)->HasSeenIntro(true);
    }

    script_microgoalManager& missions() { return *hf::core::manager<script_microgoalManager>(*root); }
    // The slot's goal with that target, the progress saved before the run and the progress now.
    script_microgoals& setGoal(int slot, int target, int previous, int progress) {
        // This is a reference to the manager's own goal, not a copy, so a test that keeps it sees
        // what the screen writes later.
        script_microgoals& g = *missions().GetActiveGoal(slot);
        g.target = target;
        g.previous = previous;
        g.progress = progress;
        // Both flags follow from the numbers, so they cannot disagree with them: target 50,
        // previous 45 and progress 50 give previouslyAchieved false and achieved true, a goal
        // finished during this run.
        g.previouslyAchieved = previous >= target;
        g.achieved = progress >= target;
        return g;
    }
    // Every goal achieved before this run: nothing to fill.
    void allDoneBefore() {
        for (int i = 0; i < 3; ++i) setGoal(i, 10, 10, 10);
    }
    // Sets the level both through the base fixture and in the profile, so that the running level
    // and the saved one start equal.
    void level(int l) {
        setLevel(l);
        PlayerProfile::SetInt(Id::MICROGOAL_LEVEL, l);
    }
    // LoadMoney must follow the profile write, since Money::GetAmount is what the tests read and
    // it has to start from the new balance.
    static void setCoins(int coins) {
        PlayerProfile::SetInt(Id::PERK_TOKENS, coins);
        Money::LoadMoney();
    }
    // Expected texts come from the same formatter as the screen, so these checks compare numbers
    // and do not depend on wording.
    static std::string toGo(int n) { return MicroGoalToGoText(n); }
    MicroGoalBar& bar(int i) { return *screen->bars[std::size_t(i)]; }
    POPUPS topKind() const { return popups->KindOf(popups->GetActivePopup()); }
    std::string layerState() const { return screen->animator->currentState(0).name; }
    // Steps frames until the animator's first layer is in the named state. It returns false when
    // the frames run out, so callers wrap it in an assertion.
    bool runUntilState(const char* state, int frames = 400) {
        return runUntil([&] { return layerState() == state; }, frames);
    }
    // The after-mission popup shown, its intro run to its end.
    MissionCompletePopup* shownPopup() {
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a pointer.
        EXPECT_TRUE(runUntil([&] { return popups->GetActivePopup() != nullptr; }, 400));
        // The cast gives null both when no popup came and when one of another class is on top, so
        // callers check the result before using it.
        auto* p = dynamic_cast<MissionCompletePopup*>(popups->GetActivePopup());
        return p;
    }
    // Waits for Ready before cancelling, then until no popup at all is active. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void closeTopPopup() {
        script_popup* top = popups->GetActivePopup();
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(runUntil([&] { return top->Ready(); }, 200));
        top->Cancel();
        ASSERT_TRUE(runUntil([&] { return popups->GetActivePopup() == nullptr; }, 200));
    }

    script_popupManager* popups = nullptr;
    MissionSetMenu* screen = nullptr;
};

// The bar starts at 40 of 50, which is 0.8 with 10 to go, and ends at 47 of 50, which is 0.94 with
// 3 to go.
TEST_F(MissionScreenTest, ABarFillsInOneSecondFromTheLastSaveToNow) {
    // Slots 0 and 2 filled already; slot 1 goes from 10 to 3 to go.
    setGoal(0, 20, 5, 5);
    script_microgoals& g = setGoal(1, 50, 40, 47);
    setGoal(2, 20, 5, 5);
    MissionSetMenu::Open(true);
    EXPECT_EQ(bar(1).valueToGoText->text(), toGo(10));
    EXPECT_EQ(bar(1).progressBar->Value(), 0.8f);
    // Open has already moved previous from 40 to 47 while the bar still shows 40. The fill
    // therefore needs its starting point taken before the save; read afterwards, it would have
    // nothing to animate.
    EXPECT_EQ(g.previous, 47) << "the screen saved the goals";
    // Bar 0 has equal previous and progress values, so its state passes quickly and 20 frames are
    // enough to reach bar 1.
    ASSERT_TRUE(runUntilState("Bar1", 20));
    EXPECT_TRUE(bar(1).highlightState->activeSelf());
    // Halfway through, only a change from the starting text is checked, which leaves the exact
    // pace of the counter open.
    runSeconds(0.5);
    EXPECT_NE(bar(1).valueToGoText->text(), toGo(10));
    ASSERT_TRUE(runUntilState("Idle", 60));
    EXPECT_EQ(bar(1).valueToGoText->text(), toGo(3));
    EXPECT_EQ(bar(1).progressBar->Value(), 0.94f);
    EXPECT_FALSE(bar(1).highlightState->activeSelf());
    EXPECT_TRUE(bar(1).skipButton->activeSelf()) << "an open goal keeps its skip button";
    EXPECT_EQ(bar(1).skipCost->text(), StringExtensions::FormatCurrency(missions().GetSkipCost()));
}

// With 45 saved and 50 now, the goal is already achieved when the screen opens, yet the bar must
// look open until its fill has caught up.
TEST_F(MissionScreenTest, AGoalCompletedSinceTheSaveKeepsItsSkipButtonUntilTheFillEnds) {
    setGoal(0, 20, 5, 5);
    setGoal(1, 50, 45, 50);
    setGoal(2, 20, 5, 5);
    MissionSetMenu::Open(true);
    EXPECT_TRUE(bar(1).skipButton->activeSelf());
    EXPECT_FALSE(bar(1).completeTick->activeSelf());
    ASSERT_TRUE(runUntilState("Bar1", 20));
    // 0.9 seconds stops just short of the one-second fill, the last moment at which the button
    // must still be untouched.
    runSeconds(0.9);
    EXPECT_TRUE(bar(1).skipButton->activeSelf());
    // The fill ends, the skip button's exit clip plays, then the state ends.
    ASSERT_TRUE(runUntil([&] { return bar(1).SkipAnimPlaying(); }, 20));
    // The layer has to stay in Bar1 while the exit clip plays. If the end of the fill alone moved
    // it on, the button would still be leaving during the next state.
    EXPECT_EQ(layerState(), "Bar1");
    ASSERT_TRUE(runUntilState("Idle", 60));
    EXPECT_FALSE(bar(1).valueToGoText->gameObject().activeSelf()) << "0 to go is not shown";
    EXPECT_FALSE(bar(1).skipButton->activeSelf());
    EXPECT_TRUE(bar(1).completeTick->activeSelf());
}

TEST_F(MissionScreenTest, AFilledBarEndsAtOnceAndWithSoundOffTheFillIsSilent) {
    // The stored number runs opposite to what the constant's name suggests: with 1 the audio
    // source stays silent during the fill, and with 0 below it plays.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED, 1);
    setGoal(0, 20, 5, 5);
    setGoal(1, 20, 0, 10);
    setGoal(2, 20, 5, 5);
    auto* source = screen->gameObject().getComponent<engine::AudioSource>();
    MissionSetMenu::Open(true);
    // Bar 0 goes from 5 to 5, so there is nothing to fill and its highlight is off again by the
    // time bar 1 starts.
    ASSERT_TRUE(runUntilState("Bar1", 20)) << "bar 0 ended on entry";
    EXPECT_FALSE(bar(0).highlightState->activeSelf());
    EXPECT_FALSE(source->isPlaying());
    ASSERT_TRUE(runUntilState("Idle", 80));

    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED, 0);
    // The goal is set up again because the first Open saved it: previous would now equal progress,
    // and bar 1 would end without a fill or a sound.
    setGoal(1, 20, 0, 10);
    MissionSetMenu::Open(true);
    ASSERT_TRUE(runUntilState("Bar1", 20));
    EXPECT_TRUE(source->isPlaying());
}

// All three goals have 10 points of unfilled progress, so reaching Idle after one frame comes from
// the false passed to Open and not from empty work.
TEST_F(MissionScreenTest, OpenedWithoutAnimationTheScreenIsIdleAtOnce) {
    setGoal(0, 20, 0, 10);
    setGoal(1, 20, 0, 10);
    setGoal(2, 20, 0, 10);
    MissionSetMenu::Open(false);
    runFrames(1);
    EXPECT_EQ(layerState(), "Idle");
    EXPECT_TRUE(screen->animator->getBool("skip_animation"));
    EXPECT_EQ(root->GetCurrentMenu(), "MissionSetMenu");
}

// Runs one completion at level 1 without the doubler and one at level 2 with it. A mission worth r
// coins must pay r in the first case and 2r in the second, while the popup, not the road, moves
// the money.
TEST_F(MissionScreenTest, TheCompletionRoadBooksLevelsUpSavesAndItsPopupPaysTheRewardOnce) {
    struct Case {
        bool doubler;
        int factor;
        int level;
    };
    for (const Case c : {Case{false, 1, 1}, Case{true, 2, 2}}) {
        SCOPED_TRACE(c.doubler ? "with the doubler" : "without the doubler");
        hf::core::manager<script_perkManager>(*root)->doubler = c.doubler;
        level(c.level);
        setCoins(1000);
        allDoneBefore();
        // Read before Open, because the road raises the level and GetTokenValue then answers for
        // the next mission, as the rewardValue check below relies on.
        const int reward = missions().GetTokenValue();
        ASSERT_GT(reward, 0);
        // The counter keeps growing across both cases, so each case compares with the count at its
        // own start.
        const int roads = screen->completionRoads;
        MissionSetMenu::Open(true);
        MissionCompletePopup* p = shownPopup();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(topKind(), POPUPS::MISSION_COMPLETED);
        EXPECT_EQ(screen->completionRoads, roads + 1);
        // Booked, levelled up, new goals stored.
        EXPECT_EQ(missions().microgoalLevel, c.level + 1);
        EXPECT_EQ(PlayerProfile::GetInt(Id::MICROGOAL_LEVEL), c.level + 1);
        // The slot must already hold the goal of the next level, which is also why GoalsAchieved
        // turns false and the same mission cannot complete twice.
        EXPECT_EQ(missions().GetActiveGoal(0), missions().GetGoalByMission(0, c.level + 1));
        EXPECT_FALSE(missions().GoalsAchieved());
        EXPECT_EQ(p->rewardCoins[0]->text(), StringExtensions::FormatCurrency(c.factor * reward));
        EXPECT_EQ(p->totalCoinsPreReward[0]->text(), StringExtensions::FormatCurrency(1000));
        // The popup shows the balance before and after the reward while the wallet still holds
        // 1000, so the second text is computed ahead of the payment.
        EXPECT_EQ(p->totalCoins[0]->text(), StringExtensions::FormatCurrency(1000 + c.factor * reward));
        EXPECT_EQ(Money::GetAmount(), 1000) << "paid by the popup, not by the road";
        // The screen shows the new mission.
        EXPECT_EQ(screen->rewardValue->text(),
                  "+" + StringExtensions::FormatCurrency(missions().GetTokenValue()));

        // The wait ends on the first change of the balance, before the popup is closed, which
        // shows that closing is not what triggers the payment here.
        ASSERT_TRUE(runUntil([] { return Money::GetAmount() != 1000; }, 100)) << "the intro pays";
        closeTopPopup();
        // The extra frames give a second payment or a second road time to show up before the
        // totals are checked.
        runFrames(30);
        EXPECT_EQ(Money::GetAmount(), 1000 + c.factor * reward);
        // The popup is read after it was closed, so its object has to outlive its dismissal.
        EXPECT_EQ(p->coinsPaid, c.factor * reward);
        EXPECT_EQ(hf::core::manager<script_perkManager>(*root)->PendingTokens(), 0);
        EXPECT_EQ(screen->completionRoads, roads + 1) << "one road per completed mission";
        EXPECT_EQ(screen->missionCompletePopupManager->launched, roads + 1)
            << "one popup per completed mission";
        EXPECT_EQ(layerState(), "Idle");
    }
}

// Covers the other route to the payment: the popup is cancelled at once, so the reward cannot
// depend on the intro having run through.
TEST_F(MissionScreenTest, APopupClosedBeforeItsIntroEndsStillPaysOnce) {
    level(1);
    allDoneBefore();
    const int reward = missions().GetTokenValue();
    MissionSetMenu::Open(false);
    MissionCompletePopup* p = shownPopup();
    ASSERT_NE(p, nullptr);
    // Lifts the input delay so that the early Cancel calls below can take effect.
    p->DisableInputDelay();
    // Tapped again and again while it closes: it still closes, once.
    ASSERT_TRUE(runUntil(
        [&] {
            // Cancel is sent on each polled frame while this popup is on top and not yet being
            // dismissed.
            if (popups->GetActivePopup() == p && !p->isBeingDismissed) p->Cancel();
            return popups->GetActivePopup() == nullptr;
        },
        200));
    // A late payment from the interrupted intro would land within these frames and push the
    // balance above 1000 + reward.
    runFrames(60);
    EXPECT_EQ(Money::GetAmount(), 1000 + reward);
}

TEST_F(MissionScreenTest, TheAfterMissionPopupIsTheFirstKindOfTheOrderWhoseTestHolds) {
    // The test calls this chooser directly, without bars or a completion road, so only its order
    // list and the level and weapon state decide the popup.
    MissionCompletePopupManager& chooser = *screen->missionCompletePopupManager;
    auto& unlocks = *hf::core::manager<script_unlockManager>(*root);
    struct Case {
        const char* name;
        int levelAfter;  // the mission level after the level-up
        bool weapon;     // the last ladder check unlocked a weapon
        std::vector<K> order;
        POPUPS expected;
    };
    // A copy, since the loop overwrites the chooser's own list and the later cases still need the
    // original order.
    const std::vector<K> usual = chooser.priotySystem;
    const Case cases[] = {
        {"a plain mission", 2, false, usual, POPUPS::MISSION_COMPLETED},
        {"mission 10 is a milestone", 10, false, usual, POPUPS::MILESTONE_COMPLETED},
        {"the milestone after the plain popup is never reached",
         10,
         false,
         {K::MISSION_COMPLETE, K::MILESTONE_COMPLETE},
         POPUPS::MISSION_COMPLETED},
        {"a mode unlocks at 5", 5, false, usual, POPUPS::MODE_UNLOCK},
        {"a weapon unlocked", 2, true, usual, POPUPS::MISSION_WEAPON_COMPLETED},
        {"a weapon and a milestone, milestone first",
         10,
         true,
         {K::MILESTONE_COMPLETE, K::WEAPON_UNLOCK, K::MISSION_COMPLETE},
         POPUPS::MILESTONE_COMPLETED},
    };
    // The expectations rest on the mission data, so it is checked first: mission 10 must be a
    // milestone and mission 2 must not.
    ASSERT_TRUE(MicroGoalData::Instance().GetCoinData(10).milestone);
    ASSERT_FALSE(MicroGoalData::Instance().GetCoinData(2).milestone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.levelAfter);
        // A weapon index marks an unlock from the last ladder check, and -1 stands for none. It is
        // set in every case so that nothing carries over from the previous one.
        unlocks.unlockedWeapon = c.weapon ? 2 : -1;
        chooser.priotySystem = c.order;
        const int before = chooser.launched;
        ASSERT_TRUE(chooser.DoTask());
        EXPECT_EQ(chooser.launched, before + 1) << "one popup";
        EXPECT_EQ(topKind(), c.expected);
        EXPECT_EQ(popups->GetActivePopupCount(), 1);
        // The popup has to be gone before the next case, or the active count would be 2 and the
        // top kind could belong to the old one.
        popups->DismissTop();
        runFrames(30);
    }
}

TEST_F(MissionScreenTest, AModeUnlockedShowsTheModesPopupAndTheMissionIsStillPaid) {
    level(4);  // completing mission 5 unlocks the massacre mode
    allDoneBefore();
    const int reward = missions().GetTokenValue();
    MissionSetMenu::Open(true);
    ASSERT_TRUE(runUntil([&] { return popups->GetActivePopup() != nullptr; }, 400));
    ASSERT_EQ(topKind(), POPUPS::MODE_UNLOCK);
    auto* shown = dynamic_cast<ModeUnlockPopup*>(popups->GetActivePopup());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->modeName->text(), StringExtensions::Localize("TXT_MASSACRE"));
    EXPECT_TRUE(shown->massacre->gameObject().activeSelf());
    EXPECT_FALSE(shown->hardcore->gameObject().activeSelf());
    EXPECT_FALSE(shown->flashlight->gameObject().activeSelf());
    EXPECT_TRUE(shown->textTap->activeSelf()) << "the touch hint without a controller";
    // The money is already there when this popup appears, whereas the plain mission popup pays
    // during its intro.
    EXPECT_EQ(Money::GetAmount(), 1000 + reward) << "the mission is paid with this popup too";
    ASSERT_TRUE(runUntil([&] { return shown->Ready(); }, 200));
    // The mode's own button serves as the way out of the popup, after which the screen settles
    // into Idle.
    ASSERT_TRUE(ui::tap(*shown->massacre));
    ASSERT_TRUE(runUntilState("Idle"));
    EXPECT_EQ(hf::core::manager<script_perkManager>(*root)->PendingTokens(), 0);
    EXPECT_EQ(Money::GetAmount(), 1000 + reward) << "paid once";
    // The mode is the player's from this completion on, on disk, whatever screen comes next.
    EXPECT_TRUE(
        hf::core::manager<script_unlockManager>(*root)->ModeUnlocked(Hollowfield::GAME_MODE::MASSACRE));
    // Searches the stored text itself, so a flag that was set only in memory would fail. The match
    // is exact, including the absence of a space after the colon.
    EXPECT_NE(
        engine::Prefs::store().getString(PlayerProfile::CLOUD_DATA_KEY).find("\"MODE_UNLOCKED_MASSACRE\":1"),
        std::string::npos);
}

TEST_F(MissionScreenTest, TheDailyChallengeIntroLeavesForTheFrontEndWithTheRewardPaid) {
    DailyChallengeData::Rows rows = sevenRows();
    DC& dc = freshManager(rows);
    // The level goes from 2 to 3 on completion and so just reaches this threshold.
    dc.appearAfterMissionSet = 3;
    // Undoes the fixture's setting, which otherwise keeps this popup out of the way.
    dc.HasSeenIntro(false);
    level(2);
    allDoneBefore();
    const int reward = missions().GetTokenValue();
    MissionSetMenu::Open(false);
    ASSERT_TRUE(runUntil([&] { return popups->GetActivePopup() != nullptr; }, 200));
    EXPECT_EQ(topKind(), POPUPS::DAILY_CHALLENGE_INTRO);
    EXPECT_EQ(missions().microgoalLevel, 3);
    popups->DismissTop();
    // Either scene name counts, because the loading scene may still be active or may already have
    // given way to the front end when a frame is polled.
    ASSERT_TRUE(runUntil(
        [&] { return eng().activeSceneName() == "Loading" || eng().activeSceneName() == "UI"; }, 300));
    EXPECT_EQ(PlayerProfile::GetLocalString(PlayerProfile::LocalId::SHOW_PANEL), "DailyChallengeMenu");
    EXPECT_EQ(Money::GetAmount(), 1000 + reward);
}

// Two goals are done and one stands at 3 of 10, so a single paid skip finishes the mission and
// must lead into the completion road without reopening the screen.
TEST_F(MissionScreenTest, SkippingTheLastOpenGoalCompletesTheMissionFromTheBar) {
    level(1);
    setGoal(0, 10, 10, 10);
    setGoal(1, 10, 10, 10);
    script_microgoals& open = setGoal(2, 10, 3, 3);
    // Taken before the skip, because the completion that follows changes the mission level.
    const int cost = missions().GetSkipCost();
    MissionSetMenu::Open(false);
    runFrames(2);
    ASSERT_EQ(layerState(), "Idle");
    int skips = 0;
    bar(2).goalSkipped.add([&] { ++skips; });
    ASSERT_TRUE(ui::tap(eng(), "GUICamera/UIRoot/MissionSets/bars/bar2/ButtonSkip"));
    EXPECT_EQ(skips, 1);
    // On an ordinary completion the exit clip plays first; here the road takes over directly.
    EXPECT_FALSE(bar(2).SkipAnimPlaying()) << "no exit clip on the last open goal";
    EXPECT_EQ(Money::GetAmount(), 1000 - cost);
    EXPECT_TRUE(open.achieved);
    ASSERT_NE(shownPopup(), nullptr);
    EXPECT_EQ(missions().microgoalLevel, 2);
}

// With no coins, the skip must neither raise goalSkipped nor mark the goal achieved; the coin
// popup opens in its place.
TEST_F(MissionScreenTest, ASkipTheWalletCannotPayChangesNothing) {
    setCoins(0);
    setGoal(0, 10, 3, 3);
    setGoal(1, 10, 3, 3);
    script_microgoals& g = setGoal(2, 10, 3, 3);
    MissionSetMenu::Open(false);
    runFrames(2);
    int skips = 0;
    bar(2).goalSkipped.add([&] { ++skips; });
    // Called directly and not through a tap, so the refusal is shown to come from the skip itself
    // and not from a disabled button.
    bar(2).SkipGoal();
    EXPECT_EQ(skips, 0);
    EXPECT_FALSE(g.achieved);
    EXPECT_EQ(topKind(), POPUPS::PERK_TOKENS);
}

// Leaving takes two parts: the panel to show is stored in the profile and the next scene is set to
// the front end, which can then open on that panel.
TEST_F(MissionScreenTest, TheBackKeyAfterARunLeavesForTheFrontEndsModeSelect) {
    setGoal(0, 10, 3, 3);
    MissionSetMenu::Open(false);
    runFrames(2);
    engine::Input::state().press(engine::KeyCode::Escape);
    runFrames(3);
    EXPECT_EQ(PlayerProfile::GetLocalString(PlayerProfile::LocalId::SHOW_PANEL), "DailyChallengeMenu");
    EXPECT_EQ(root->GetNextScene(), "UI");
}

TEST_F(MissionScreenTest, NextCannotLeaveAFinishedMissionBeforeItIsPaid) {
    // Goals finished by this run: the bars fill, then the completion road pays the mission.
    level(1);
    // 5 of 10 before and 10 now leaves all three bars with something to fill, so there is a long
    // stretch of frames in which Next could wrongly be accepted.
    for (int i = 0; i < 3; ++i) setGoal(i, 10, 5, 10);
    const char* next = "GUICamera/UIRoot/MissionSets/buttons/ButtonNext";
    MissionSetMenu::Open(true);
    // Next is tried on every frame until the level changes. The limit of 400 keeps the loop
    // finite, and the assertion after it catches a road that never came.
    for (int frame = 0; frame < 400 && missions().microgoalLevel == 1; ++frame) {
        // A player pressing on as soon as anything takes it.
        EXPECT_FALSE(ui::tap(eng(), next)) << "Next took a press at frame " << frame;
        ASSERT_TRUE(screen->gameObject().activeSelf()) << "left unpaid at frame " << frame;
        runFrames(1);
    }
    ASSERT_EQ(missions().microgoalLevel, 2);
    // The raised level alone does not free the button, because the reward is still tied to the
    // open popup.
    EXPECT_FALSE(ui::tap(eng(), next));
    EXPECT_TRUE(screen->gameObject().activeSelf()) << "left while the after-mission popup is up";
    closeTopPopup();
    // Only after the popup has closed and the layer is back in Idle may the same tap succeed.
    ASSERT_TRUE(runUntilState("Idle"));
    runFrames(2);
    ASSERT_TRUE(ui::tap(eng(), next));
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(MissionScreenTest, NextHandsOverToThePerksPanel) {
    // One goal at 3 of 10 keeps the mission open, so no completion road stands between the screen
    // and Next.
    setGoal(0, 10, 3, 3);
    MissionSetMenu::Open(false);
    runFrames(2);
    ASSERT_TRUE(ui::tap(eng(), "GUICamera/UIRoot/MissionSets/buttons/ButtonNext"));
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(MissionScreenTest, ThePauseMenuShowsTheGoalsFilledWithTheirCompleteState) {
    // Slot 0 is open at 12 of 20, slot 1 was done before the run and slot 2 was finished in it,
    // which covers the three ways a goal can be shown.
    setGoal(0, 20, 5, 12);
    setGoal(1, 20, 20, 20);
    setGoal(2, 20, 0, 20);
    auto* pause = engine::Engine::current().findObjectOfType<script_pauseMenu>(true);
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->bars.size(), 3u);
    // The pause menu is filled without being opened, so its goal manager has to be assigned by
    // hand before PopulateMicrogoals reads it.
    pause->microgoals = &missions();
    pause->PopulateMicrogoals();
    const auto& bars = pause->bars;
    // 20 - 12 gives 8 to go; the saved progress of 5 would have given 15.
    EXPECT_EQ(bars[0]->valueToGoText->text(), toGo(8)) << "shown as now, not as saved";
    EXPECT_TRUE(bars[0]->skipButton->activeSelf());
    EXPECT_TRUE(bars[1]->completeTick->activeSelf());
    EXPECT_TRUE(bars[2]->completeTick->activeSelf()) << "done in this run";
    EXPECT_FALSE(bars[2]->skipButton->activeSelf());
    EXPECT_EQ(bars[0]->decriptionText->text(), missions().GetActiveGoal(0)->GetDisplayName());
    // The compact lines beside them tell the same.
    ASSERT_EQ(pause->goalLines.size(), 3u);
    // The lines are held as plain objects, so the display component is looked up on each use and
    // can be null when an object lacks it.
    auto line = [&](int i) {
        return pause->goalLines[std::size_t(i)]->getComponent<script_microgoalDisplay>();
    };
    ASSERT_NE(line(0), nullptr);
    EXPECT_EQ(line(0)->descriptionBefore->text(), missions().GetActiveGoal(0)->GetDisplayName());
    // The number is reached by position, as the first child of the counter group, so reordering
    // those children breaks this check.
    EXPECT_EQ(
        line(0)->counterGroup->transform().child(0)->gameObject().getComponent<engine::SpriteText>()->text(),
        toGo(8));
    EXPECT_TRUE(line(0)->completedTxt->IsHidden());
    EXPECT_FALSE(line(1)->completedTxt->IsHidden()) << "a goal done shows as done";
    EXPECT_FALSE(line(1)->counterGroup->activeSelf());
}

TEST_F(MissionScreenTest, APlayerSettlesTheScreenByClosingThePopupThroughItsButton) {
    level(1);
    allDoneBefore();
    const int reward = missions().GetTokenValue();
    MissionSetMenu::Open(true);
    // The driver plays the player's part: it waits for the screen, closes the popup and reports
    // what it saw and how many coins were paid.
    const hf::progression::MissionScreenVisit v = hf::progression::SettleMissionScreen(eng());
    ASSERT_TRUE(v.ok) << v.error << " / " << v.shown;
    EXPECT_TRUE(v.missionCompleted);
    EXPECT_EQ(v.popup, "MISSION_COMPLETED");
    EXPECT_EQ(v.coinsPaid, reward);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // lets more text follow. Completing from level 1 gives level 2, which is displayed as mission
    // 3.
    EXPECT_EQ(v.shown.rfind(
                  "mission 3, reward +" + StringExtensions::FormatCurrency(missions().GetTokenValue()), 0),
              0u)
        << v.shown;

    // Nothing more to complete: it settles at once, paying nothing.
    const hf::progression::MissionScreenVisit again = hf::progression::SettleMissionScreen(eng());
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_FALSE(again.missionCompleted);
    EXPECT_EQ(again.coinsPaid, 0);
    EXPECT_TRUE(again.popup.empty());

    ASSERT_TRUE(ui::tap(eng(), "GUICamera/UIRoot/MissionSets/buttons/ButtonNext"));
    // Once Next has hidden the screen, the driver must report failure and not wait on something
    // that is no longer shown.
    EXPECT_EQ(hf::progression::DescribeMissionScreen(), "mission screen not shown");
    EXPECT_FALSE(hf::progression::SettleMissionScreen(eng()).ok);
}

// ---- the older goal line

class MicroGoalDisplayTest : public MissionScreenTest {};

TEST_F(MicroGoalDisplayTest, TheLineFillsFromThePreviousFractionWithItsDelays) {
    // 2 of 10 saved and 7 now: the line should start at 0.2 with 8 to go and end at 0.7 with 3 to
    // go.
    script_microgoals& g = setGoal(0, 10, 2, 7);
    engine::GameObject& line = engine::GameObject::create("line");
    auto& d = line.addComponent<script_microgoalDisplay>();
    // The line is assembled by hand, and each part has to be wired before Populate and Animate use
    // it. The number sits in the counter's first child, as in the pause menu.
    d.progress = &engine::createChild(line, "progress").addComponent<engine::SpriteSlider>();
    engine::GameObject& counter = engine::createChild(line, "counter");
    auto& text = engine::createChild(counter, "value").addComponent<engine::SpriteText>();
    d.counterGroup = &counter;
    d.descriptionBefore = &engine::createChild(line, "before").addComponent<engine::SpriteText>();
    d.descriptionAfter = &engine::createChild(line, "after").addComponent<engine::SpriteText>();
    // Makes Populate start from the saved progress; the 0.2 expected below depends on it.
    d.displayPrevious = true;
    d.Populate(&g);
    EXPECT_EQ(d.progress->Value(), 0.2f);
    EXPECT_EQ(text.text(), toGo(8));
    EXPECT_TRUE(d.descriptionAfter->IsHidden());
    const float length = d.Animate();
    // The bar gains 0.7 - 0.2 = 0.5, which at half a bar per second takes 1 second. With 0.3
    // seconds of delays the length is 1.3.
    EXPECT_EQ(length, 0.3f + 0.5f / 0.5f);
    runSeconds(0.1);
    EXPECT_EQ(d.progress->Value(), 0.2f) << "the first delay";
    // Together with the first 0.1 this makes 1.4 seconds, just past the announced 1.3, so the end
    // values must be in place.
    runSeconds(1.3);
    EXPECT_EQ(d.progress->Value(), 0.7f);
    EXPECT_EQ(text.text(), toGo(3));

    // A goal that was done before has nothing to fill, so only the delay remains as the length.
    g.previouslyAchieved = true;
    EXPECT_EQ(d.Animate(), script_microgoalDisplay::animDelay);
    // Skip jumps to the finished look without running further frames: the counter goes and the
    // second description appears.
    d.Skip();
    EXPECT_FALSE(counter.activeSelf());
    EXPECT_FALSE(d.descriptionAfter->IsHidden());
}

}  // namespace
