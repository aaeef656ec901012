/*
 * Checks when achievement rows complete, what progress they send and when they are tested at all.
 * Tests write numbers straight into the run statistics, let the checker look at a row, and read
 * the reports that arrived at the game services. Some call CheckAchievement on a row of their own,
 * which needs trackables and checking set by hand first; others start and stop the checker as a
 * run does and let physics steps do the testing. Reports go out only while signed in, so the
 * fixture signs in before anything else is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "platform/GameServices.h"
#include "progression/boards/SocialManager.h"
#include "progression/boards/script_achievements.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/HeadlessRun.h"
#include "run/script_trackables.h"
#include "support/EngineFixture.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using Kind = script_achievements::ACHIEVEMENT_TYPE;
using Row = script_achievements::ACHIEVEMENTS;
using Report = hf::platform::GameServices::ProgressReport;
using PERK = script_perkManager::PERK;

// The app root's checker against statistics on their own object, signed in to the game services.
class AchievementsTest : public EngineFixture {
  protected:
    // Also called from inside a test to start over, so it must set every pointer again and rely on
    // nothing from the time before.
    void SetUp() override {
        EngineFixture::SetUp();
        root = &hf::run::ensureAppRoot();
        checker = hf::core::manager<script_achievements>(*root);
        services().authenticated = true;
        engine::GameObject::create("weaponHolder").addComponent<script_weaponAction>();
        stats = &engine::GameObject::create("trackables").addComponent<script_trackables>();
        runFrames(1);
        // The tests write their numbers after Init, so what they set is what the checker sees.
        stats->Init();
    }
    static hf::platform::GameServices& services() { return hf::platform::GameServices::current(); }
    // Reports of the ids, in order, leaving out the others.
    static std::vector<Report> reportsOf(const std::string& id) {
        std::vector<Report> out;
        // The list is shared by the whole app, and filtering by id keeps reports of other rows out
        // of the counts.
        for (const Report& r : services().progressReports)
            if (r.id == id) out.push_back(r);
        return out;
    }
    Hollowfield* root = nullptr;
    script_achievements* checker = nullptr;
    script_trackables* stats = nullptr;
};

// One row of the threshold table: what to put into the statistics or the perks, and what the
// checker must make of it.
struct KindCase {
    const char* what;
    Kind kind;
    std::function<void(script_trackables&, Hollowfield&)> setUp;
    bool completes;
    // Not looked at when the row completes, since the report is then 100.
    double progress;  // -1: nothing reported when it does not complete
};

TEST_F(AchievementsTest, EachKindCompletesOnItsThresholdOrReportsItsProgress) {
    // Makes a setup step that writes one statistic. The member pointer and the value are captured
    // by copy, because the step runs long after this call has returned.
    const auto set = [](auto field, int v) {
        return [field, v](script_trackables& t, Hollowfield&) { t.*field = v; };
    };
    using T = script_trackables;
    // Most limits are tested on both sides. Distances must be exceeded: exactly 21097 m reports
    // 100 percent and still does not complete, 21098 m does. Counts complete on reaching their
    // limit, such as the third failed run or the tenth cornfield. Kinds with -1 have no partial
    // progress to send and stay silent until they complete.
    const KindCase cases[] = {
        {"half marathon at exactly 21097 m", Kind::HALF_MARATHON, set(&T::totalDistance, 21097), false,
         100.0 * 21097 / 21097},
        {"half marathon at 21098 m", Kind::HALF_MARATHON, set(&T::totalDistance, 21098), true, 100},
        {"half marathon at 5000 m", Kind::HALF_MARATHON, set(&T::totalDistance, 5000), false,
         5000 * 100.0 / 21097},
        {"marathon at 42195 m", Kind::MARATHON, set(&T::totalDistance, 42195), false, 42195 * 100.0 / 42195},
        {"marathon at 42196 m", Kind::MARATHON, set(&T::totalDistance, 42196), true, 100},
        {"no corn entered", Kind::ENTER_CORN, set(&T::currentCornfieldsEntered, 0), false, -1},
        {"a cornfield entered", Kind::ENTER_CORN, set(&T::currentCornfieldsEntered, 1), true, 100},
        {"a forest entered", Kind::ENTER_FOREST, set(&T::currentForestsEntered, 1), true, 100},
        {"second failed run", Kind::EPIC_FAIL, set(&T::FailRuns, 2), false, -1},
        {"third failed run", Kind::EPIC_FAIL, set(&T::FailRuns, 3), true, 100},
        {"nine cornfields crossed", Kind::THROUGH_CORN, set(&T::CornfieldsExited, 9), false, 90},
        {"ten cornfields crossed", Kind::THROUGH_CORN, set(&T::CornfieldsExited, 10), true, 100},
        {"three forests crossed", Kind::THROUGH_FOREST, set(&T::ForestsExited, 3), false, 30},
        {"no weapons over exactly 2000 m", Kind::NO_WEAPONS, set(&T::currentDistance, 2000), false, -1},
        {"no weapons over 2001 m", Kind::NO_WEAPONS, set(&T::currentDistance, 2001), true, 100},
        {"2001 m with a grave", Kind::NO_WEAPONS,
         [](T& t, Hollowfield&) {
             // The distance alone would complete the row, as the case before shows, so the one
             // grave is what prevents it.
             t.currentDistance = 2001;
             t.currentGravesPickedUp = 1;
         },
         false, -1},
        {"2001 m with the starting weapon perk", Kind::NO_WEAPONS,
         [](T& t, Hollowfield& r) {
             t.currentDistance = 2001;
             // Starting with a weapon rules the achievement out, even though no grave was picked
             // up.
             hf::core::manager<script_perkManager>(r)->perksActive[std::size_t(PERK::STARTING_WEAPON)] = true;
         },
         false, -1},
        {"no glances over 2001 m", Kind::NO_GLANCING, set(&T::currentDistance, 2001), true, 100},
        {"one glance over 2001 m", Kind::NO_GLANCING,
         [](T& t, Hollowfield&) {
             // Enough distance with a single glance: one is already too many.
             t.currentDistance = 2001;
             t.currentZombieGlances = 1;
         },
         false, -1},
        {"two quick glances", Kind::EXTRA_GLANCING, set(&T::currentMaxQuickZombieGlances, 2), false, -1},
        {"three quick glances", Kind::EXTRA_GLANCING, set(&T::currentMaxQuickZombieGlances, 3), true, 100},
        {"seven days in a row", Kind::DAYS_PLAYED, set(&T::DaysPlayedConsecutively, 7), false,
         7 * 100.0 / 28},
        {"28 days in a row", Kind::DAYS_PLAYED, set(&T::DaysPlayedConsecutively, 28), true, 100},
        {"three perks", Kind::ALL_PERKS,
         [](T&, Hollowfield& r) {
             // Three active perks are one short; the next case adds BARRELS as the fourth and
             // completes.
             for (PERK p : {PERK::SKIP_AHEAD, PERK::AMMO_BOOST, PERK::MORE_DROPS})
                 hf::core::manager<script_perkManager>(r)->perksActive[std::size_t(p)] = true;
         },
         false, -1},
        {"four perks", Kind::ALL_PERKS,
         [](T&, Hollowfield& r) {
             for (PERK p : {PERK::SKIP_AHEAD, PERK::AMMO_BOOST, PERK::MORE_DROPS, PERK::BARRELS})
                 hf::core::manager<script_perkManager>(r)->perksActive[std::size_t(p)] = true;
         },
         true, 100},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over for each case. Perks, statistics and reports of the case before would
        // otherwise add to this one, and the count of one report below would be wrong.
        SetUp();
        c.setUp(*stats, *root);
        // The two flags are the end-of-run mark and the achieved mark, both off.
        Row row{c.kind, "ach", false, false};
        // Set by hand in place of StartCheckingAchievements, which would also test a row from the
        // checker's own list.
        checker->trackables = stats;
        checker->checking = true;
        checker->CheckAchievement(row);
        EXPECT_EQ(row.achieved, c.completes);
        const std::vector<Report> sent = reportsOf("ach");
        if (c.completes || c.progress >= 0) {
            ASSERT_EQ(sent.size(), 1u);
            // Compared exactly, without a tolerance, so the order of multiplying and dividing in
            // the table matters down to the last bit.
            EXPECT_EQ(sent[0].progress, c.completes ? 100.0 : c.progress);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        // A completed row is never tested again; one with progress reports again.
        checker->CheckAchievement(row);
        // The second check adds nothing for a completed row (1 stays 1), one more report for a row
        // with progress (1 becomes 2), and nothing for a silent one (0 x 2 = 0).
        EXPECT_EQ(reportsOf("ach").size(), sent.size() * (c.completes ? 1 : 2));
    }
}

TEST_F(AchievementsTest, AllGoalsReportsTheShareOfGoalsAchievedAndNeedsALadder) {
    script_microgoalManager& goals = *hf::core::manager<script_microgoalManager>(*root);
    // The number of goals comes from the loaded ladder, so the test works with whatever it finds,
    // including none.
    const int n = goals.GetNumGoals();
    Row row{Kind::ALL_GOALS, "goals", false, false};
    checker->trackables = stats;
    checker->checking = true;
    checker->CheckAchievement(row);
    if (n == 0) {
        EXPECT_TRUE(services().progressReports.empty()) << "no ladder: nothing to report";
        return;
    }
    const int a = goals.GetNumGoalsAchieved();
    // With every goal already achieved the row would complete and the partial share below could
    // not be tested.
    ASSERT_LT(a, n);
    EXPECT_FALSE(row.achieved);
    ASSERT_EQ(reportsOf("goals").size(), 1u);
    EXPECT_EQ(reportsOf("goals")[0].progress, double(a) / double(n) * 100.0);

    // On the last mission and past it (the level counts on), every goal has been achieved.
    for (const int level : {n / 3, n / 3 + 1, n / 3 + 40}) {
        SCOPED_TRACE(level);
        // A new row for each level, because a completed one would not be tested again.
        Row past{Kind::ALL_GOALS, "goals", false, false};
        goals.SetMicrogoalLevel(level);
        checker->CheckAchievement(past);
        EXPECT_TRUE(past.achieved);
    }
}

TEST_F(AchievementsTest, DuringARunOneRowIsTestedPerPhysicsStepAndEndRowsOnlyAtDeath) {
    // The third value marks an end-of-run row, here just "through". The first and last rows are
    // tested during the run.
    checker->achievements = {{Kind::ENTER_CORN, "corn", false},
                             {Kind::THROUGH_CORN, "through", true},
                             {Kind::DAYS_PLAYED, "days", false}};
    stats->CornfieldsExited = 4;
    stats->DaysPlayedConsecutively = 14;
    checker->StartCheckingAchievements(*stats);
    // Drops whatever the start itself reported, so the list below holds only what the steps sent.
    services().progressReports.clear();
    const auto ids = [] {
        std::vector<std::string> out;
        for (const Report& r : services().progressReports) out.push_back(r.id);
        return out;
    };
    // The first row was tested at the start; then one row per step (0.02 s frames and steps),
    // in turn, the end-of-run row skipped.
    runFrames(3);
    // Three steps are one full turn. "through" takes up its step without being tested, "days"
    // reports 14 of 28, and "corn" stays silent because no field has been entered.
    EXPECT_EQ(ids(), (std::vector<std::string>{"days"}));
    stats->currentCornfieldsEntered = 1;
    runFrames(3);
    // The next turn runs in the same order, so "days" reports again before "corn" completes with
    // the field just entered.
    EXPECT_EQ(ids(), (std::vector<std::string>{"days", "days", "corn"}));
    EXPECT_TRUE(checker->achievements[0].achieved);

    checker->StopCheckingAchievements(true);
    EXPECT_FALSE(checker->checking);
    EXPECT_EQ(ids(), (std::vector<std::string>{"days", "days", "corn", "through"}));
    // 4 of 10 cornfields give 40 percent. The rows tested during the run are not reported again at
    // the end.
    EXPECT_EQ(reportsOf("through").back().progress, 40.0);
    runFrames(5);  // stopped: no more steps
    EXPECT_EQ(services().progressReports.size(), 4u);
    checker->StopCheckingAchievements(true);  // not checking: nothing
    EXPECT_EQ(services().progressReports.size(), 4u);

    // A run quit from the pause menu tests no end-of-run row.
    checker->StartCheckingAchievements(*stats);
    checker->StopCheckingAchievements(false);
    // Still the single report from the death above.
    EXPECT_TRUE(reportsOf("through").size() == 1u);
}

TEST_F(AchievementsTest, TheFirstZombieCompletesOnlyTheFirstRowOnceAndSignedOutReportsAreDropped) {
    checker->achievements = {{Kind::FIRST_ZOMBIE, "zombie1", false}, {Kind::FIRST_ZOMBIE, "zombie2", false}};
    checker->EatenByFirstZombie();
    // The second call must neither repeat the report nor move on to the second row of the same
    // kind.
    checker->EatenByFirstZombie();
    EXPECT_TRUE(checker->achievements[0].achieved);
    EXPECT_FALSE(checker->achievements[1].achieved);
    EXPECT_EQ(reportsOf("zombie1"), (std::vector<Report>{{"zombie1", 100.0, true}}));
    using Unlocked = script_achievements::Unlocked;
    // Taking the list empties it, so each unlock is handed out once.
    EXPECT_EQ(checker->TakeUnlocked(), (std::vector<Unlocked>{{"zombie1", true}}));
    EXPECT_TRUE(checker->TakeUnlocked().empty());

    // Signed out: the row completes here but nothing reaches the platform.
    services().authenticated = false;
    checker->achievements = {{Kind::EXTRA_GLANCING, "glance", false}};
    stats->currentMaxQuickZombieGlances = 5;
    checker->trackables = stats;
    checker->checking = true;
    checker->CheckAchievement(checker->achievements[0]);
    EXPECT_TRUE(checker->achievements[0].achieved);
    EXPECT_TRUE(reportsOf("glance").empty());
    // The unlock is still handed out, with its flag false where the signed-in one above had true.
    EXPECT_EQ(checker->TakeUnlocked(), (std::vector<Unlocked>{{"glance", false}}));
}

TEST_F(AchievementsTest, AchievedFlagsAreLoadedFromThePlatformOnceSignedIn) {
    // A fresh start: signed out at first, the checker keeps asking every second.
    makeEngine();
    // Put in place before the app root exists, so the answers are ready from the checker's first
    // question on.
    services().playerAchievements = {{"achievement_marathon", true, 100.0},
                                     {"achievement_enter_corn", false, 0.0}};
    root = &hf::run::ensureAppRoot();
    checker = hf::core::manager<script_achievements>(*root);
    // Three seconds give the checker several tries while signed out, and none of them may mark a
    // row.
    runSeconds(3.0);
    EXPECT_FALSE(hf::core::manager<SocialManager>(*root)->Authenticated());
    for (const Row& r : checker->achievements) EXPECT_FALSE(r.achieved) << r.googleGamesID;

    hf::core::manager<SocialManager>(*root)->Login();
    // Longer than the one second between two questions, so at least one falls after the login.
    runSeconds(1.5);
    ASSERT_TRUE(hf::core::manager<SocialManager>(*root)->Authenticated());
    // Rows are matched by their id. The marathon is the one listed as achieved; the cornfield row
    // is listed too, but as not achieved, and must stay open like the rows the platform does not
    // mention.
    for (const Row& r : checker->achievements)
        EXPECT_EQ(r.achieved, r.googleGamesID == "achievement_marathon") << r.googleGamesID;
}

}  // namespace
}  // namespace hftest
