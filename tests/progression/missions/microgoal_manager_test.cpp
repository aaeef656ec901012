/*
 * Drives the mission manager over small goal tables: timed goal checks, payment, skipping,
 * repeating the ladder, and restoring it after a restart. Each test writes its table first, then
 * calls start(), which restarts on the written resources and builds fresh statistics, perk and
 * mission objects. The profile carries the level, the slots and the done goals from one start() to
 * the next, so calling it again plays the part of closing and reopening the app. Pointers taken
 * from an earlier manager belong to the earlier run and are replaced after each restart.
 */
#include <gtest/gtest.h>

#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Engine.h"
#include "engine/ui/SpriteText.h"
#include "progression/missions/MicroGoalPopup.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/PlayerInGameAttributes.h"
#include "run/script_trackables.h"
#include "support/LogCapture.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

using Tavlin::Analytics::Analytics;
using T = script_microgoals::MG_TYPE;
using Id = PlayerProfile::CloudId;

// The tables are regular so that results can be worked out by hand: three goals to a mission, a
// reward of 100 times the mission number, and a skip price of 25.
class MissionLadderTest : public TableFixture {
  protected:
    // Missions of three goals "m<mission>g<slot>" of the kind, target 1 unless given.
    void writeMissions(int count, T kind = T::SINGLE_RUN_KILLS, int target = 1) {
        std::string rows;
        for (int m = 0; m < count; ++m)
            for (int g = 0; g < 3; ++g) {
                // Only a mission's first row carries the number, counted from 1, while the names
                // count from 0. Mission 0 is thus written with the ids "1", "", "" and the goals
                // m0g0, m0g1, m0g2.
                const std::string id = g == 0 ? std::to_string(m + 1) : "";
                Attrs a{{"Goal", engine::name(kind)},
                        {"id", id},
                        {"Category", "KILLS"},
                        {"Name", "m" + std::to_string(m) + "g" + std::to_string(g)},
                        {"Target", std::to_string(target)},
                        {"Restriction", "0"},
                        {"Coin_Reward", std::to_string(100 * (m + 1))},
                        {"Skip_Cost", "25"}};
                rows += element("goal", a, {});
            }
        writeResource("micro_goals_data", table("goals", rows));
    }
    // The app starts on the folder: statistics, the perk manager and the mission manager.
    script_microgoalManager& start() {
        // The components go in the order of their use: the statistics and the perk manager exist
        // before the mission manager. One frame is then run, and the events sent during the start
        // are cleared so that tests count only their own.
        restartOnResources();
        engine::GameObject::create("player").addComponent<PlayerInGameAttributes>();
        stats = &engine::GameObject::create("trackables").addComponent<script_trackables>();
        engine::GameObject::create("perks").addComponent<script_perkManager>();
        auto& m = engine::GameObject::create("missions").addComponent<script_microgoalManager>();
        runFrames(1);
        Analytics::ClearSent();
        return m;
    }
    // Lists the three slots by goal name, with "-" for an empty slot, so that one comparison
    // covers all of them.
    static std::vector<std::string> slots(const script_microgoalManager& m) {
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) names.push_back(m.GetActiveGoal(i) ? m.GetActiveGoal(i)->name : "-");
        return names;
    }
    // The comparison with npos gives true or false, which is added as 1 or 0.
    static int funnelEvents() {
        int n = 0;
        for (const std::string& e : Analytics::SentNames()) n += e.find("funnel") != std::string::npos;
        return n;
    }
    // Points to the statistics of the latest start(); each call replaces it.
    script_trackables* stats = nullptr;
};

// The checker waits three seconds, then tests one slot every third of a second in turn. The waits
// below are chosen to end just before or just after such a moment.
TEST_F(MissionLadderTest, TheCheckerTestsOneSlotEveryThirdOfASecondAfterThreeAndStopsWhilePaused) {
    writeMissions(2);
    script_microgoalManager& m = start();
    // One kill meets the target of all three goals from the beginning, so the order in which they
    // turn achieved shows nothing but the checker's timing.
    stats->currentKills = 1;
    m.StartMonitoringGoals();
    const auto achieved = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += m.GetActiveGoal(i)->achieved ? "x" : ".";
        return s;
    };
    runSeconds(3.30);
    EXPECT_EQ(achieved(), "...");
    // 3.30 + 0.10 = 3.40 seconds, just past the first test.
    runSeconds(0.10);  // the first test at 3.333 s
    EXPECT_EQ(achieved(), "x..");
    // With the time scale at zero five more seconds add no game time. If the checker ran on real
    // time, all three slots would be achieved by now.
    engine::Time::setTimeScale(0.0f);
    runSeconds(5.0);
    EXPECT_EQ(achieved(), "x..");
    engine::Time::setTimeScale(1.0f);
    runSeconds(0.20);  // 3.6 s of game time
    EXPECT_EQ(achieved(), "x..");
    runSeconds(0.16);  // the second slot at 3.667 s
    EXPECT_EQ(achieved(), "xx.");
    EXPECT_EQ(funnelEvents(), 2);
    // The third is found by the final check at death: no funnel event for it.
    m.StopMonitoringGoals(true);
    EXPECT_EQ(achieved(), "xxx");
    EXPECT_EQ(funnelEvents(), 2);
    EXPECT_TRUE(m.GoalsAchieved());
}

// Goals are achieved, saved and restored without being paid. Only CompleteMission() pays and moves
// the level on, and it does so once.
TEST_F(MissionLadderTest, AchievedGoalsSurviveARestartAndTheMissionIsPaidOnceWhenCompleted) {
    writeMissions(3);
    script_microgoalManager& m = start();
    EXPECT_EQ(slots(m), (std::vector<std::string>{"m0g0", "m0g1", "m0g2"}));
    for (int i = 0; i < 3; ++i) m.GetActiveGoal(i)->SetAchieved();
    m.SaveActiveGoals();

    // The restored mission must still be complete but unpaid; a level-up while loading would lose
    // the player the reward.
    script_microgoalManager& again = start();
    EXPECT_EQ(again.microgoalLevel, 0) << "restoring does not level up by itself";
    EXPECT_EQ(slots(again), (std::vector<std::string>{"m0g0", "m0g1", "m0g2"}));
    EXPECT_TRUE(again.GoalsAchieved());
    // Coins start at zero, so the 100 read afterwards is the mission's reward alone.
    PlayerProfile::SetInt(Id::PERK_TOKENS, 0);
    Money::LoadMoney();
    ASSERT_TRUE(again.CompleteMission());
    EXPECT_EQ(Money::GetAmount(), 100);  // mission number 1's reward
    EXPECT_EQ(again.microgoalLevel, 1);
    EXPECT_EQ(slots(again), (std::vector<std::string>{"m1g0", "m1g1", "m1g2"}));
    EXPECT_FALSE(again.CompleteMission()) << "the new goals are open";

    // The test did not save after CompleteMission(), so the new level and slots found here were
    // stored by that call.
    script_microgoalManager& third = start();
    EXPECT_EQ(third.microgoalLevel, 1);
    EXPECT_EQ(slots(third), (std::vector<std::string>{"m1g0", "m1g1", "m1g2"}));
    EXPECT_FALSE(third.GetActiveGoal(0)->achieved);

    // A stored name the table no longer has: the slot takes the mission's goal.
    PlayerProfile::SetIndexedString(Id::ACTIVE_GOAL, 1, "retired_goal");
    third.LoadActiveGoals();
    EXPECT_TRUE(logContains("Failed to find goal: retired_goal"));
    EXPECT_EQ(slots(third)[1], "m1g1");
}

// There are six goals in two missions. With four done, two are left, too few for three slots, so
// the loop count goes up and all six are open again. With three done, three are left and nothing
// is reset.
TEST_F(MissionLadderTest, ALevelUpWithAtMostTwoGoalsLeftResetsTheLoop) {
    writeMissions(2, T::TOTAL_KILLS, 10);
    struct Case {
        int achievedGoals;
        bool loops;
    };
    for (Case c : {Case{4, true}, Case{3, false}}) {
        SCOPED_TRACE(c.achievedGoals);
        script_microgoalManager& m = start();
        m.randomGenerationTypeExludes = {};
        int n = 0;
        for (auto& mission : m.missions)
            for (script_microgoals* g : {&mission.goal1, &mission.goal2, &mission.goal3})
                if (n++ < c.achievedGoals) g->SetAchieved();
        // The counter n runs over all goals in table order, so exactly the first achievedGoals of
        // them are marked.
        m.IncrementMicrogoalLevel();
        EXPECT_EQ(m.missionRepeatCount, c.loops ? 1 : 0);
        EXPECT_EQ(m.NumGoalsRemaining(), c.loops ? 6 : 3);
        EXPECT_EQ(Analytics::Sent().back().Name, "Level Up");
    }
}

// Which goals are done is saved with the slots, so a ladder restarted after every mission
// repeats where one process repeats it: once at most two goals are left, here every third
// mission past the first round.
TEST_F(MissionLadderTest, ARestartedLadderKeepsItsDoneGoalsAndRepeatsWhereOneProcessDoes) {
    writeMissions(3, T::TOTAL_KILLS, 10);
    struct Step {
        int loops, remaining;
        // Lets the whole trail be compared with the expected one in a single EXPECT_EQ.
        bool operator==(const Step&) const = default;
    };
    // Each entry is the state after one completed mission of three goals out of nine: 9 - 3 = 6,
    // then 3, then 0, which is too few and starts loop 1 with all 9 open again.
    const std::vector<Step> expected = {{0, 6}, {0, 3}, {1, 9}, {1, 6}, {1, 3}, {2, 9}, {2, 6}, {2, 3}};
    for (const bool restarts : {false, true}) {
        SCOPED_TRACE(restarts ? "restarted after each mission" : "one process");
        // Clears the profile so that the second pass, with restarts, starts from nothing as the
        // first one did.
        PlayerProfile::DeleteAll();
        script_microgoalManager* m = &start();
        std::vector<Step> trail;
        // Goals are remembered by name, since a restart makes new goal objects and pointers would
        // no longer match.
        std::vector<std::string> doneThisRound;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            for (int s = 0; s < 3; ++s) {
                ASSERT_NE(m->GetActiveGoal(s), nullptr);
                doneThisRound.push_back(m->GetActiveGoal(s)->name);
                m->GetActiveGoal(s)->SetAchieved();
            }
            const int loopsBefore = m->missionRepeatCount;
            ASSERT_TRUE(m->CompleteMission());
            trail.push_back({m->missionRepeatCount, m->NumGoalsRemaining()});
            // A higher repeat count means that a new round has begun, in which the same goals may
            // come up again.
            if (m->missionRepeatCount != loopsBefore) doneThisRound.clear();
            // The restart comes after the trail entry, so the slot check below looks at what was
            // restored, not at what was in memory.
            if (restarts) m = &start();
            // Past the ladder a slot never holds a goal done in this round.
            for (int s = 0; s < 3 && m->microgoalLevel >= 3; ++s)
                EXPECT_EQ(std::count(doneThisRound.begin(), doneThisRound.end(), m->GetActiveGoal(s)->name),
                          0)
                    << "level " << m->microgoalLevel << " slot " << s;
        }
        EXPECT_EQ(trail, expected);
    }
}

// A save from before the record has the missions below its level done on the first round,
// none on a later one; a record for another ladder is not read.
TEST_F(MissionLadderTest, ASaveWithoutItsDoneGoalsTakesThemFromTheLevel) {
    writeMissions(4, T::TOTAL_KILLS, 10);
    struct Case {
        int level, loops;
        std::string record;
        int remaining;
    };
    // Of 12 goals, level 3 on the first round means 9 done and 3 left; level 2 on a later round
    // means none done and 12 left. The record for 9 goals is refused, so level 2 counts: 12 - 6 =
    // 6. The record for 12 goals is used and leaves 4, where its loop count alone would have left
    // 12.
    for (const Case& c :
         {Case{3, 0, "", 3}, Case{2, 1, "", 12}, Case{2, 0, "9:fff", 6}, Case{1, 1, "12:f0f", 4}}) {
        SCOPED_TRACE(c.record.empty() ? "level " + std::to_string(c.level) : c.record);
        PlayerProfile::DeleteAll();
        PlayerProfile::SetInt(Id::MICROGOAL_LEVEL, c.level);
        PlayerProfile::SetInt(Id::missionLoopCount, c.loops);
        if (!c.record.empty()) PlayerProfile::SetString(Id::MISSION_GOALS_DONE, c.record);
        PlayerProfile::SaveToDevice();
        // Created before start(), because the message about a record that does not fit is logged
        // while the manager loads.
        LogCapture log;
        script_microgoalManager& m = start();
        EXPECT_EQ(m.NumGoalsRemaining(), c.remaining);
        EXPECT_EQ(log.contains("do not fit the 12 goals"), c.record == "9:fff");
    }
}

TEST_F(MissionLadderTest, SkippingCostsExactlyTheMissionPriceAndPastTheLadderSlotsFillAtRandom) {
    writeMissions(2, T::TOTAL_KILLS, 10);
    script_microgoalManager& m = start();
    // One coin below the price of 25: the skip is refused. With exactly 25 it goes through and
    // leaves 0.
    PlayerProfile::SetInt(Id::PERK_TOKENS, 24);
    Money::LoadMoney();
    EXPECT_FALSE(m.SkipGoal(0));
    EXPECT_TRUE(logContains("MICROGOAL: cant afford"));
    EXPECT_FALSE(m.GetActiveGoal(0)->achieved);
    PlayerProfile::SetInt(Id::PERK_TOKENS, 25);
    Money::LoadMoney();
    EXPECT_TRUE(m.SkipGoal(0));
    EXPECT_EQ(Money::GetAmount(), 0);
    EXPECT_TRUE(m.GetActiveGoal(0)->achieved);
    // A skipped goal is filled up to its target, so it shows as 10 of 10 and not as half done.
    EXPECT_EQ(m.GetActiveGoal(0)->progress, 10);
    EXPECT_FALSE(m.SkipGoal(0)) << "an achieved goal is not skipped";

    // Past the last mission every refill is an unachieved goal outside the slots, the same one
    // for the same seed; with none left the slot stays empty.
    PlayerProfile::SetInt(Id::MICROGOAL_LEVEL, 2);
    PlayerProfile::SaveToDevice();
    std::vector<std::vector<std::string>> picks;
    // Starting twice from the same profile must give the same picks, and within a start the three
    // slots must hold different goals.
    for (int i = 0; i < 2; ++i) {
        script_microgoalManager& past = start();
        picks.push_back(slots(past));
        for (int s = 0; s < 3; ++s) {
            ASSERT_NE(past.GetActiveGoal(s), nullptr);
            for (int o = 0; o < s; ++o) EXPECT_NE(past.GetActiveGoal(s), past.GetActiveGoal(o));
        }
    }
    EXPECT_EQ(picks[0], picks[1]);
    script_microgoalManager& full = *script_microgoalManager::instance();
    for (auto& mission : full.missions)
        for (script_microgoals* g : {&mission.goal1, &mission.goal2, &mission.goal3}) g->SetAchieved();
    full.ProcessAll();
    EXPECT_EQ(slots(full), (std::vector<std::string>{"-", "-", "-"}));
    // Six is the table's whole length, two missions of three goals.
    EXPECT_EQ(full.GetGoalIndex(), 6);
}

// Builds the popup chain by hand: the HUD points to the queue, the queue holds the goal popup, and
// the popup writes to the label under it.
TEST_F(MissionLadderTest, AchievedGoalsAreAnnouncedInOrderAndTheLadderCountsAtLeastAllGoals) {
    writeMissions(2);
    script_microgoalManager& m = start();
    auto& hud = engine::GameObject::create("hud").addComponent<script_HUDMenu>();
    auto& queue = engine::GameObject::create("popups").addComponent<InGamePopupManager>();
    engine::GameObject& popupObject = engine::GameObject::create("goalPopup");
    engine::GameObject& text = engine::GameObject::create("txt_desc_challenges");
    text.transform().setParent(&popupObject.transform());
    auto& label = text.addComponent<engine::SpriteText>();
    auto& popup = popupObject.addComponent<MicroGoalPopup>();
    queue.popups.push_back({InGamePopupManager::InGamePopupType::MICRO_GOAL, &popup});
    hud.inGamePopupMgr = &queue;
    m.SetHUD(&hud);
    stats->currentKills = 1;
    // Slot 1 is checked before slot 0 on purpose. The popup must keep the order in which goals
    // were achieved, so m0g0 is the one still waiting after the first launch.
    m.CheckGoal(m.GetActiveGoal(1), stats);
    m.CheckGoal(m.GetActiveGoal(0), stats);
    ASSERT_EQ(popup.goals.size(), 2u);
    popup.LaunchPopup();
    EXPECT_EQ(label.text(), "MG_SINGLE_RUN_KILLS");
    EXPECT_EQ(popup.goals.size(), 1u);
    EXPECT_EQ(popup.goals.front().name, "m0g0");

    EXPECT_FALSE(m.AllGoalsAchieved());
    // Level 3 stands for three finished missions, 3 x 3 = 9, more than the six that exist, so the
    // test has to be "at least" and not "equal".
    m.microgoalLevel = 3;  // past the last of the two missions: 9 counted of 6
    EXPECT_TRUE(m.AllGoalsAchieved());
}

}  // namespace
}  // namespace hftest
