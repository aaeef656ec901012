/*
 * Tests single goals: how each kind turns the run's counters into progress, how progress is saved
 * and loaded, and how the goal table is read. A goal's Check() takes the statistics of the current
 * run, adds the saved value of earlier runs for the kinds that last over several, and sets both
 * the progress and the answer. Save() then makes that progress the base of the next run. Some
 * kinds also depend on whether the player is dead or which perks are on, which is why the fixture
 * creates those objects too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/profile/PlayerProfile.h"
#include "progression/missions/MicroGoalData.h"
#include "progression/missions/script_microgoals.h"
#include "progression/perks/script_perkManager.h"
#include "run/PlayerInGameAttributes.h"
#include "run/script_trackables.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

using T = script_microgoals::MG_TYPE;
using PERK = script_perkManager::PERK;

// Provides the objects a goal looks at besides its own fields: the player's death flag, a set of
// run statistics and the perk manager.
class MicroGoalsTest : public TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        player = &engine::GameObject::create("player").addComponent<PlayerInGameAttributes>();
        stats = &engine::GameObject::create("trackables").addComponent<script_trackables>();
        perks = &engine::GameObject::create("perks").addComponent<script_perkManager>();
    }
    PlayerInGameAttributes* player = nullptr;
    script_trackables* stats = nullptr;
    script_perkManager* perks = nullptr;
};

// A table of runs on either side of each kind's target. Every row gives the goal's settings, the
// counters of the run, and the progress and answer expected from them.
TEST_F(MicroGoalsTest, EachKindReadsItsCounterOnBothSidesOfItsTarget) {
    using Setup = std::function<void(script_trackables&)>;
    // previous is what earlier runs have brought in, and dead says whether the run has ended.
    // restriction means different things by kind: an area for AREA_ENTERED, a distance limit for
    // DISTANCE_FAILED.
    struct Case {
        const char* what;
        T kind;
        int target, restriction, previous;
        bool dead;
        Setup setup;
        int progress;
        bool reached;
    };
    // Kinds over several runs add to previous: 40 + 9 = 49 kills stays below 50. Single-run kinds
    // fall to 0 at death unless the target was reached. DISTANCE_FAILED counts only a finished run
    // below the limit: 299 m makes 2 + 1 = 3, while 300 m or a living player gives 0. Progress
    // often stops at the target, as with four kills in one shot shown as 3, but NO_KILL_DISTANCE
    // keeps its 301.
    const Case cases[] = {
        {"single-run kills below", T::SINGLE_RUN_KILLS, 10, 0, 0, false, [](auto& t) { t.currentKills = 9; },
         9, false},
        {"single-run kills at", T::SINGLE_RUN_KILLS, 10, 0, 0, false, [](auto& t) { t.currentKills = 10; },
         10, true},
        {"single-run kills lost at death", T::SINGLE_RUN_KILLS, 10, 0, 0, true,
         [](auto& t) { t.currentKills = 9; }, 0, false},
        {"total kills", T::TOTAL_KILLS, 50, 0, 40, false, [](auto& t) { t.currentKills = 9; }, 49, false},
        {"total kills reached", T::TOTAL_KILLS, 50, 0, 40, true, [](auto& t) { t.currentKills = 10; }, 50,
         true},
        {"one shot of 2", T::ONE_SHOT_KILLS, 3, 0, 0, false, [](auto& t) { t.currentMultiKill = 2; }, 0,
         false},
        {"one shot of 4", T::ONE_SHOT_KILLS, 3, 0, 0, false, [](auto& t) { t.currentMultiKill = 4; }, 3,
         true},
        {"distance", T::SINGLE_RUN_DISTANCE, 1000, 0, 0, false, [](auto& t) { t.currentDistance = 999; }, 999,
         false},
        {"distance at death", T::SINGLE_RUN_DISTANCE, 1000, 0, 0, true,
         [](auto& t) { t.currentDistance = 800; }, 0, false},
        {"distance reached, then dead", T::SINGLE_RUN_DISTANCE, 1000, 0, 0, true,
         [](auto& t) { t.currentDistance = 1000; }, 1000, true},
        {"total distance", T::TOTAL_DISTANCE, 5000, 0, 4500, false, [](auto& t) { t.currentDistance = 500; },
         5000, true},
        {"fences", T::FENCES_JUMPED, 5, 0, 1, false, [](auto& t) { t.currentThingsJumped = 3; }, 4, false},
        {"graves", T::GRAVES_LOOTED, 2, 0, 0, false, [](auto& t) { t.currentGravesPickedUp = 2; }, 2, true},
        {"cornfields entered", T::AREA_ENTERED, 3, 1, 0, false,
         [](auto& t) { t.currentCornfieldsEntered = 3, t.currentForestsEntered = 1; }, 3, true},
        {"forests entered", T::AREA_ENTERED, 3, 2, 0, false,
         [](auto& t) { t.currentCornfieldsEntered = 3, t.currentForestsEntered = 1; }, 1, false},
        {"failed short", T::DISTANCE_FAILED, 3, 300, 2, true, [](auto& t) { t.currentDistance = 299; }, 3,
         true},
        {"failed at the limit", T::DISTANCE_FAILED, 3, 300, 2, true, [](auto& t) { t.currentDistance = 300; },
         0, false},
        {"failed while alive", T::DISTANCE_FAILED, 3, 300, 2, false, [](auto& t) { t.currentDistance = 10; },
         0, false},
        {"no-weapon best", T::NO_WEAPON_HIGHSCORES, 1, 0, 0, true,
         [](auto& t) { t.bestDistance = 100, t.currentDistance = 101; }, 1, true},
        {"no-weapon best with a kill", T::NO_WEAPON_HIGHSCORES, 1, 0, 0, true,
         [](auto& t) { t.bestDistance = 100, t.currentDistance = 101, t.currentKills = 1; }, 0, false},
        {"zombie glances", T::GLANCE_ZOMBIES, 4, 0, 1, false, [](auto& t) { t.currentZombieGlances = 3; }, 4,
         true},
        {"tree glances", T::GLANCE_TREES, 4, 0, 0, false, [](auto& t) { t.currentObjectGlances = 3; }, 3,
         false},
        {"mid-air saws", T::MID_AIR_CHAINSAW, 1, 0, 0, false,
         [](auto& t) { t.currentMidAirZombiesSawed = 1; }, 1, true},
        {"no-kill distance", T::NO_KILL_DISTANCE, 300, 0, 0, false,
         [](auto& t) { t.currentMaxKillDistance = 301; }, 301, true},
        {"forests crossed", T::THROUGH_AREA, 2, 0, 0, false, [](auto& t) { t.currentForestsExited = 2; }, 2,
         true},
        {"no pickups, clean", T::NO_PICKUPS, 500, 0, 0, false, [](auto& t) { t.currentDistance = 700; }, 500,
         true},
        {"no pickups, picked one", T::NO_PICKUPS, 500, 0, 0, false,
         [](auto& t) { t.currentDistance = 200, t.currentWeaponsPickedUp = 1; }, 0, false},
        {"no contact at death", T::NO_CONTACT, 100, 0, 0, true,
         [](auto& t) { t.currentMaxGlanceDistance = 99; }, 0, false},
        {"quick glances", T::QUICK_GLANCES, 3, 0, 0, false,
         [](auto& t) { t.currentMaxQuickZombieGlances = 3; }, 3, true},
        {"store visits", T::VISIT_STORE, 2, 0, 0, false, [](auto& t) { t.StoreVisited = 5; }, 2, true},
        {"pickups", T::PICK_UP_WEAPON, 3, 0, 0, true, [](auto& t) { t.currentWeaponsPickedUp = 2; }, 0,
         false},
        {"return daily", T::RETURN_DAILY, 3, 0, 0, false, [](auto& t) { t.DaysPlayedConsecutively = 6; }, 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New statistics for each case, so no counter is carried over from the one before. The
        // player is shared, so the death flag is written every time.
        auto& run = engine::GameObject::create("run").addComponent<script_trackables>();
        c.setup(run);
        player->isPlayerDead = c.dead;
        script_microgoals g;
        g.goal = c.kind;
        g.target = c.target;
        g.restriction = c.restriction;
        g.previous = c.previous;
        // RETURN_DAILY counts from a stored streak. With a base of 4 and a streak of 6 days, the
        // progress is 6 - 4 = 2.
        g.extraData = c.kind == T::RETURN_DAILY ? 4 : 0;
        EXPECT_EQ(g.Check(run), c.reached);
        EXPECT_EQ(g.progress, c.progress);
        // Check() runs again and again during a run, so it must not add to its own result: 40 + 9
        // has to stay 49 the second time. A goal that changed previous here would count the run
        // twice.
        EXPECT_EQ(g.Check(run), c.reached) << "a second test of the same run";
        EXPECT_EQ(g.progress, c.progress);
    }
}

// Covers the kinds whose result changes with the enabled perks, and the streak that was broken.
TEST_F(MicroGoalsTest, PerkKindsFollowThePerkManager) {
    stats->currentDistance = 700;
    script_microgoals noPickups;
    noPickups.goal = T::NO_PICKUPS;
    noPickups.target = 500;
    // 700 m without a pickup would pass the target of 500, but starting with a weapon counts
    // against the goal and sets its progress to 0.
    perks->EnablePerk(PERK::STARTING_WEAPON);
    EXPECT_FALSE(noPickups.Check(*stats));
    EXPECT_EQ(noPickups.progress, 0);
    script_microgoals usePerks;
    usePerks.goal = T::USE_PERK;
    usePerks.target = 2;
    // The starting weapon perk from above is still on, so one of two is reached here, and the
    // second perk completes the goal.
    EXPECT_FALSE(usePerks.Check(*stats));
    perks->EnablePerk(PERK::DOG);
    EXPECT_TRUE(usePerks.Check(*stats));
    EXPECT_EQ(usePerks.progress, 2);
    // A streak that falls back drops the baseline.
    script_microgoals daily;
    daily.goal = T::RETURN_DAILY;
    daily.target = 5;
    daily.extraData = 4;
    // A streak of 1 is below the base of 4, which would give a negative count. The base drops to 0
    // and the progress becomes 1.
    stats->DaysPlayedConsecutively = 1;
    daily.Check(*stats);
    EXPECT_EQ(daily.extraData, 0);
    EXPECT_EQ(daily.progress, 1);
}

// Goals are stored under the number of their slot. The older keys, built from the goal's name, are
// read by a separate call.
TEST_F(MicroGoalsTest, ASavedGoalComesBackFromItsSlotOrItsOlderNameKeys) {
    script_microgoals g;
    g.goal = T::TOTAL_KILLS;
    g.name = "KILLS_50";
    g.target = 50;
    g.previous = 40;
    stats->currentKills = 7;
    // Check() must come before Save(): it sets the progress to 40 + 7 = 47, and Save() stores that
    // and makes it the new previous.
    g.Check(*stats);
    g.Save(1);
    EXPECT_EQ(g.previous, 47);
    EXPECT_EQ(PlayerProfile::GetIntUnsafe("Goal_1_Progress"), 47);
    // The next run starts from the saved 47, so 3 kills are enough for 50. This result is not
    // saved, so the load below still finds 47.
    stats->currentKills = 3;  // the next run
    EXPECT_TRUE(g.Check(*stats));
    script_microgoals back;
    back.name = "KILLS_50";
    ASSERT_TRUE(back.Load(1));
    EXPECT_EQ(back.progress, 47);
    EXPECT_EQ(back.previous, 47);
    EXPECT_FALSE(back.achieved);
    // A slot without keys answers false and changes nothing; all zeros store no keys.
    script_microgoals empty;
    empty.progress = 5;
    EXPECT_FALSE(empty.Load(2));
    EXPECT_EQ(empty.progress, 5);
    script_microgoals zero;
    // A goal without any progress writes nothing, so slot 2 goes on answering false as if it had
    // never been used.
    zero.Save(2);
    EXPECT_FALSE(back.Load(2));
    // The older form has the goal's name inside the key, so LoadByName() depends on the name set
    // on the goal above.
    PlayerProfile::SetIntUnsafe("GoalKILLS_50Progress", 12);
    PlayerProfile::SetIntUnsafe("GoalKILLS_50Achieved", 1);
    ASSERT_TRUE(back.LoadByName());
    EXPECT_EQ(back.progress, 12);
    EXPECT_TRUE(back.previouslyAchieved);
}

// One table feeds two lists: the goals, grouped in threes, and the coin rows, found by mission
// number. The rows below mix complete, empty and faulty entries to show which list each one ends
// up in.
TEST_F(MicroGoalsTest, TheTableMakesMissionsOfThreeAndLooksUpCoinRows) {
    // The defaults make a valid goal row with a reward of ten times its id; the extra attributes
    // change single values, such as a target that is not a number.
    const auto row = [](const char* goal, const char* id, const Attrs& more = {}) {
        Attrs a{{"Goal", goal},
                {"id", id},
                {"Category", "RUN"},
                {"Name", std::string("n") + id + goal},
                {"Target", "10"},
                {"Restriction", "0"},
                {"Coin_Reward", std::string(id) + "0"},
                {"Skip_Cost", "5"}};
        return element("goal", a, more);
    };
    // RANDOM and blank rows make no goal, yet rows 2 and 3 still count as coin rows because they
    // have an id. That leaves seven goals and the coin rows 1, 2, 3 and 5.
    writeResource("micro_goals_data",
                  table("goals", row("TOTAL_KILLS", "1") + row("RANDOM", "2") + row("FENCES_JUMPED", "") +
                                     row("", "3", {{"Milestone", "True"}}) + row("TOTAL_DISTANCE", "5") +
                                     row("GRAVES_LOOTED", "", {{"Target", "abc"}}) + row("", "") +
                                     row("NEW_RECORD", "") + row("USE_PERK", "") + row("VISIT_STORE", "")));
    restartOnResources();
    const MicroGoalData& t = MicroGoalData::Instance();
    ASSERT_EQ(t.Info().size(), 7u);  // two missions; the seventh goal row is not used
    // This is the fourth goal, the graves row with the target "abc", which is read as 0 instead of
    // stopping the load.
    EXPECT_EQ(t.Info()[3]->target, 0);
    ASSERT_EQ(t.CoinSet().size(), 4u);
    EXPECT_TRUE(t.CoinSet()[2].milestone);
    EXPECT_FALSE(t.CoinSet()[0].milestone);
    struct Case {
        int mission, row;
    };
    // Mission 3 has its own row. Mission 4 has none and gets row 2, not the milestone row 3 just
    // below it. Mission 9 lies past the end and gets the last row, 5, and mission 0 gets the
    // first, 1.
    for (Case c : {Case{3, 3}, Case{4, 2}, Case{5, 5}, Case{9, 5}, Case{0, 1}}) {
        SCOPED_TRACE(c.mission);
        EXPECT_EQ(t.GetCoinData(c.mission).ID, c.row);
    }
}

}  // namespace
}  // namespace hftest
