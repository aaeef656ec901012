// The session ledger: a sound session passes, and each broken invariant is named; the checker
// holds the save to the game at each scene change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/SessionChecker.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/perks/script_perkManager.h"
#include "run/PlayerInGameAttributes.h"
#include "run/script_trackables.h"
#include "weapons/TableFixture.h"

namespace {

using hf::app::SessionLedger;
// Tests the bookkeeping that holds a played session against its save, first on its own and then
// inside a running engine. Most ledger tests start from one sound session and a matching end
// state, change something, and read the list of problems that Check returns. The scene tests keep
// a real mission manager alive across scene loads, move a goal's progress with or without saving
// it, and read from the checker's ledger what was noted at each scene change. Payments are entered
// before the end of the run they belong to, because they are counted run by run.
constexpr const char* kRun = SessionLedger::kRunPayment;

// Two runs paid once each, a mission reward and a goal skip; the level goes 0 -> 1.
SessionLedger soundSession() {
    SessionLedger ledger;
    ledger.Start(500, 0, 0);
    // A run payment counts for the next RunEnded, so the 40 belongs to run 1 and the 60 to run 2.
    // Entered after RunEnded, it would leave its own run unpaid.
    ledger.Gained(40, kRun);
    ledger.RunEnded(1, true, true);
    ledger.Progress(0, 1, "after run 1");
    ledger.Gained(60, kRun);
    ledger.Spent(50);
    ledger.Gained(100, "Mission Accomplished");
    ledger.RunEnded(2, true, true);
    ledger.Progress(1, 3, "after run 2");
    return ledger;
}

// The state that soundSession must lead to: 500 + 40 + 60 + 100 - 50 = 650 coins in wallet and
// save alike, level 1 and two runs. A case that adds coins to the ledger has to raise both coin
// figures here, or the sum breaks as well.
SessionLedger::End soundEnd() {
    SessionLedger::End end;
    end.wallet = end.savedWallet = 500 + 40 + 60 + 100 - 50;
    end.savedLevel = 1;
    end.runsCounted = 2;
    return end;
}

bool mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems)
        if (p.find(part) != std::string::npos) return true;
    return false;
}

TEST(SessionLedger, ASoundSessionHasNoProblems) {
    EXPECT_EQ(soundSession().Check(soundEnd()), std::vector<std::string>{});
}

// Each case breaks one rule and brings every other figure into line with the change, because the
// loop below accepts exactly one problem. A new case must do the same.
TEST(SessionLedger, EachBrokenInvariantIsNamed) {
    struct Case {
        const char* what;
        std::function<void(SessionLedger&, SessionLedger::End&)> breakIt;
        const char* named;
    };
    const Case cases[] = {
        {"a run paid twice",
         [](SessionLedger& l, SessionLedger::End& e) {
             // Two payments before a single RunEnded. Wallet and save rise by the same 60 to 710
             // and the summary counts the third run, so the double payment is all that is left to
             // report.
             l.Gained(30, kRun);
             l.Gained(30, kRun);
             l.RunEnded(3, true, true);
             e.wallet = e.savedWallet = e.wallet + 60;
             e.runsCounted = 3;
         },
         "run 3 was paid 2 times"},
        {"a run never paid",
         [](SessionLedger& l, SessionLedger::End& e) {
             l.RunEnded(3, true, true);
             e.runsCounted = 3;
         },
         "run 3 was paid 0 times"},
        {"coins paid for a run that never reached its results",
         [](SessionLedger& l, SessionLedger::End& e) {
             l.Gained(30, kRun);
             l.RunEnded(3, false, false);
             e.wallet = e.savedWallet = e.wallet + 30;
         },
         "run 3 was paid without reaching its results"},
        {"coins that no analytics event reported",
         [](SessionLedger&, SessionLedger::End& e) { e.wallet = e.savedWallet = e.wallet + 25; },
         "the wallet holds 675 coins, but 500 at the start + 200 gained - 50 spent make 650"},
        {"the save behind the wallet", [](SessionLedger&, SessionLedger::End& e) { e.savedWallet -= 10; },
         "the save holds 640 coins"},
        {"the level going back",
         [](SessionLedger& l, SessionLedger::End& e) {
             // The goals done fall from 3 to 0 along with the level, yet only the level may be
             // reported. The saved level follows the game down, so the two still agree.
             l.Progress(0, 0, "after run 3");
             e.savedLevel = 0;
         },
         "the mission level went back from 1 to 0 (after run 3)"},
        {"goals going back within a level",
         [](SessionLedger& l, SessionLedger::End&) { l.Progress(1, 2, "at the end"); },
         "the goals done went back from 3 to 2"},
        {"the level not saved", [](SessionLedger&, SessionLedger::End& e) { e.savedLevel = 0; },
         "the save holds mission level 0, the game 1"},
        {"a summary counting a run that never started",
         [](SessionLedger& l, SessionLedger::End& e) {
             l.RunEnded(3, false, false);
             e.runsCounted = 3;
         },
         "the summary counts 3 runs, 2 started"},
        {"error lines", [](SessionLedger&, SessionLedger::End& e) { e.errorLines = 2; },
         "2 error lines were written"},
        {"a mission paid twice",
         [](SessionLedger& l, SessionLedger::End& e) {
             l.Gained(100, "Mission Accomplished");
             e.wallet = e.savedWallet = e.wallet + 100;
         },
         "1 mission completed, 2 rewards paid"},
        {"a mission completed and never paid",
         [](SessionLedger& l, SessionLedger::End& e) {
             // Level 2 makes two missions completed against the one reward of 100 in soundSession.
             // The wallet stays at 650, since no coins came in.
             l.Progress(2, 6, "after run 3");
             e.savedLevel = 2;
         },
         "2 missions completed, 1 reward paid"},
        {"a reward said to be pending beside its payment",
         [](SessionLedger&, SessionLedger::End& e) { e.missionPaymentPending = true; },
         "1 mission completed, 1 reward paid and one pending"},
        {"a scene left before the goals were saved",
         [](SessionLedger& l, SessionLedger::End&) {
             l.SavedBehind("fenmarch_dynamic", "Loading", "goal 1 progress 3, the game 5");
         },
         "leaving \"fenmarch_dynamic\" for \"Loading\", the save holds goal 1 progress 3, the game 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionLedger ledger = soundSession();
        SessionLedger::End end = soundEnd();
        c.breakIt(ledger, end);
        const std::vector<std::string> problems = ledger.Check(end);
        EXPECT_TRUE(mentions(problems, c.named)) << ::testing::PrintToString(problems);
        // One entry in the whole list: a rule that also fires on another rule's fault fails here.
        EXPECT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    }
}

// Two missions completed, one reward paid and one pending, which adds up. The same progress
// without the pending flag is a problem in the cases above, and so is the flag when the one
// mission is already paid.
TEST(SessionLedger, AMissionRewardLeftPendingIsPaidByTheNextStart) {
    SessionLedger ledger = soundSession();
    ledger.Progress(2, 6, "after run 3");
    SessionLedger::End end = soundEnd();
    end.savedLevel = 2;
    end.missionPaymentPending = true;
    EXPECT_EQ(ledger.Check(end), std::vector<std::string>{});
}

TEST(SessionLedger, ErrorLinesCountOnlyWhenCounted) {
    SessionLedger::End end = soundEnd();
    end.errorLines = -1;
    EXPECT_TRUE(soundSession().Check(end).empty());
}

TEST(SessionLedger, AStartAgainstTheSaveCatchesALevelLostBetweenInvocations) {
    SessionLedger ledger;
    ledger.Start(0, 5, 0);  // the save the session started from was at level 5
    ledger.Progress(4, 12, "against the save at the start");
    // The default End is not matched to this ledger, so other problems may stand beside this one;
    // the test looks for its message and not for a list of one.
    EXPECT_TRUE(mentions(ledger.Check({}), "the mission level went back from 5 to 4"));
}

}  // namespace

namespace {

using hf::app::SessionChecker;

// The mission manager and what it needs, kept across scene loads, with its goals saved.
class SessionCheckerScenes : public hftest::TableFixture {
  protected:
    script_microgoalManager& start() {
        std::string rows;
        for (int g = 0; g < 3; ++g)
            rows += element("goal",
                            {{"Goal", engine::name(script_microgoals::MG_TYPE::SINGLE_RUN_KILLS)},
                             {"id", g == 0 ? "1" : ""},
                             {"Category", "KILLS"},
                             {"Name", "g" + std::to_string(g)},
                             {"Target", "5"},
                             {"Restriction", "0"},
                             {"Coin_Reward", "100"},
                             {"Skip_Cost", "25"}},
                            {});
        writeResource("micro_goals_data", table("goals", rows));
        restartOnResources();
        for (const char* scene : {"A", "B", "C"})
            eng().registerScene(scene, int(eng().sceneNames().size()), [] {});
        // The manager and what it needs must outlive loadSceneNow: the tests hold references to
        // the manager and to one of its goals across several scene changes.
        const auto kept = [](const char* name) -> engine::GameObject& {
            engine::GameObject& g = engine::GameObject::create(name);
            g.dontDestroyOnLoad();
            return g;
        };
        kept("player").addComponent<PlayerInGameAttributes>();
        kept("trackables").addComponent<script_trackables>();
        kept("perks").addComponent<script_perkManager>();
        auto& m = kept("missions").addComponent<script_microgoalManager>();
        runFrames(1);
        // Puts the starting state into the save, so that save and game agree, with goal 0 at
        // progress 0, before a test moves anything.
        m.SaveActiveGoals();
        return m;
    }
    // The scene changes the checker found the save behind on.
    static std::vector<std::string> behind(SessionChecker& checker) {
        std::vector<std::string> found;
        // Check gets a default End and may list problems that have nothing to do with scenes, so
        // only messages that begin with "leaving" are kept. rfind with position 0 matches at the
        // start of the text alone.
        for (const std::string& p : checker.ledger.Check({}))
            if (p.rfind("leaving", 0) == 0) found.push_back(p);
        return found;
    }
};

TEST_F(SessionCheckerScenes, OnlyWhatAQuitRunMovedMayWaitForTheNextMissionScreen) {
    script_microgoalManager& m = start();
    script_microgoals& goal = *m.GetActiveGoal(0);
    {
        // Moved and not saved, then the scene goes: caught.
        SessionChecker checker;
        checker.Start();
        checker.WatchSceneChanges(eng());
        goal.progress = 2;
        eng().loadSceneNow("A");
        EXPECT_EQ(
            behind(checker),
            std::vector<std::string>{"leaving \"\" for \"A\", the save holds goal 0 progress 0, the game 2"});
    }
    // Brings the save up to progress 2, the figure the next block's message reports as saved.
    m.SaveActiveGoals();
    {
        // A run quit from the pause menu: what it moved waits, over every scene change, until
        // it is saved; anything moved after the quit does not.
        SessionChecker checker;
        checker.Start();
        checker.WatchSceneChanges(eng());
        goal.progress = 3;
        goal.achieved = true;
        checker.RunQuit();
        eng().loadSceneNow("B");
        eng().loadSceneNow("C");
        // The message after << is evaluated only when the expectation fails, and then the list has
        // a first entry to show.
        EXPECT_TRUE(behind(checker).empty()) << behind(checker)[0];
        // The quit left progress at 3, so 4 was not moved by that run. The change from C to A is
        // reported against the saved 2, and the two changes before it still add nothing.
        goal.progress = 4;
        eng().loadSceneNow("A");
        EXPECT_EQ(behind(checker),
                  std::vector<std::string>{
                      "leaving \"C\" for \"A\", the save holds goal 0 progress 2, the game 4"});
    }
    {
        // Once the save has caught up, the quit's leave is over.
        SessionChecker checker;
        checker.Start();
        checker.WatchSceneChanges(eng());
        goal.progress = 3;
        checker.RunQuit();
        m.SaveActiveGoals();
        eng().loadSceneNow("B");
        goal.progress = 1;
        m.SaveActiveGoals();
        // Back to 3, the very value the quit left behind. Since the save had caught up before the
        // change to B, that value is no longer excused, and 3 against the saved 1 is reported.
        goal.progress = 3;
        eng().loadSceneNow("C");
        EXPECT_EQ(behind(checker),
                  std::vector<std::string>{
                      "leaving \"B\" for \"C\", the save holds goal 0 progress 1, the game 3"});
    }
}

}  // namespace
