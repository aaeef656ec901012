/*
 * Drives the daily challenge manager from the choice of today's row through progress to the
 * recorded reward, then its choice of a trial weapon, the stored date format and the shipped
 * table. Set-up runs when the manager wakes, so tests put the level, the clock and the stored
 * values in place before they create one. The cloud profile is shared between test and manager:
 * its keys are both the input and the checked result. A finished run reaches the manager through
 * the static hooks UpdatingDistance and UpdatingKills, of which one is set at a time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engagement/NotificationHandler.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Clock.h"
#include "progression/dailychallenge/DailyChallengeData.h"
#include "progression/dailychallenge/DailyChallengeFixture.h"
#include "store/SpecialsData.h"
#include "support/LogCapture.h"
#include "weapons/TableFixture.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace {

using hftest::DailyChallengeFixture;
using DC = DailyChallengeManager;
using Status = DC::DCRewardStatus;
using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using hf::DateTime;

class DailyChallengeTest : public DailyChallengeFixture {};

// With no usable stored date the index is the day number modulo the table: 20000 % 7 = 1.
// Otherwise the stored index moves on by the days gone by: 5 + 3 = 8 gives 1. A gap of 14 days
// gives 19 % 7 = 5, the same index as before, yet it is a new day and the progress is still reset.
TEST_F(DailyChallengeTest, TheRotationFollowsTheUtcDay) {
    struct Case {
        const char* name;
        std::optional<std::string> storedDate;
        int storedIndex;
        DateTime now;
        int index;
        bool reset;  // progress 0 and NOT_STARTED
        std::string newStoredDate;
    };
    // 2024-10-04 is day 20000 after 1970-01-01.
    const std::vector<Case> cases = {
        {"first set-up", std::nullopt, 5, {2024, 10, 4, 12, 0, 0}, 20000 % 7, true, "10/04/2024 00:00:00"},
        {"unreadable date counts as none", "yesterday", 5, {2024, 10, 4, 12}, 1, true, "10/04/2024 00:00:00"},
        {"three days later", "10/01/2024 00:00:00", 5, {2024, 10, 4, 8}, (5 + 3) % 7, true, "10/04/2024 00:00:00"},
        {"a gap past the table's length", "09/20/2024 00:00:00", 5, {2024, 10, 4, 8}, (5 + 14) % 7, true,
         "10/04/2024 00:00:00"},
        {"same day, last second", "10/04/2024 00:00:00", 5, {2024, 10, 4, 23, 59, 59}, 5, false,
         "10/04/2024 00:00:00"},
        {"next day, just after midnight", "10/04/2024 00:00:00", 5, {2024, 10, 5, 0, 0, 30}, 6, true,
         "10/05/2024 00:00:00"},
        {"clock set back keeps today's index", "10/06/2024 00:00:00", 5, {2024, 10, 4, 9}, 5, false,
         "10/04/2024 00:00:00"},
        {"stored index past the table is reduced", "10/04/2024 00:00:00", 9, {2024, 10, 4, 9}, 2, false,
         "10/04/2024 00:00:00"},
        {"negative stored index is reduced", "10/04/2024 00:00:00", -3, {2024, 10, 4, 9}, 4, false,
         "10/04/2024 00:00:00"},
    };
    setLevel(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing key, not an empty text, is what makes a first set-up, hence the delete.
        if (c.storedDate)
            PlayerProfile::SetString(Id::DC_LAST_DAILY_CHALLENGE_DATE, *c.storedDate);
        else
            PlayerProfile::DeleteKey(Id::DC_LAST_DAILY_CHALLENGE_DATE);
        PlayerProfile::SetInt(Id::DC_CURRENT_DAILY_CHALLENGE, c.storedIndex);
        // Marker values: on the same day they must survive the set-up, and on a new day they must
        // both be gone.
        PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, 42);
        PlayerProfile::SetInt(Id::DC_REWARD_STATS, int(Status::ACHIEVED));
        setNow(c.now);
        DC& dc = freshManager(sevenRows());
        EXPECT_TRUE(dc.isDCSetup);
        // The result stays within 0 to 6 even for a bad stored index: 9 becomes 2 and -3 becomes
        // 4. The remainder operator alone would leave -3 negative.
        EXPECT_EQ(dc.CurrentDailyChallenge(), c.index);
        EXPECT_EQ(storedInt(Id::DC_CURRENT_DAILY_CHALLENGE), c.index);
        EXPECT_EQ(stored(Id::DC_LAST_DAILY_CHALLENGE_DATE), c.newStoredDate);
        EXPECT_EQ(dc.GetCurrentProgress(), c.reset ? 0 : 42);
        EXPECT_EQ(dc.RewardStatus(), c.reset ? Status::NOT_STARTED : Status::ACHIEVED)
            << "an uncollected reward of an earlier day is dropped";
        ASSERT_NE(dc.GetCurrentDailyChallenge(), nullptr);
        EXPECT_EQ(dc.GetCurrentDailyChallenge()->ID, "c" + std::to_string(c.index));
        // The next challenge wraps as well: after index 6 it is c0.
        EXPECT_EQ(dc.GetNextDailyChallenge()->ID, "c" + std::to_string((c.index + 1) % 7));
    }
}

TEST_F(DailyChallengeTest, TheDayCheckOnEveryMenuFrameReplacesTheChallengeOnlyAfterUtcMidnight) {
    setLevel(3);
    setNow({2024, 10, 4, 23, 59, 0});
    DC& dc = freshManager(sevenRows());
    ASSERT_EQ(dc.CurrentDailyChallenge(), 1);
    int changes = 0;
    // Added after the first set-up, so the count covers later changes only.
    dc.OnDailyChallengeChanged.add([&](const DC::Challenge&) { ++changes; });
    setNow({2024, 10, 4, 23, 59, 59});
    runFrames(1);
    EXPECT_EQ(dc.CurrentDailyChallenge(), 1);
    EXPECT_EQ(changes, 0);
    // duration_cast drops fractions, so a rest below one second reads as 0.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(dc.GetTimeRemain()).count(), 0)
        << "under a second to the next challenge";
    setNow({2024, 10, 5, 0, 0, 30});
    // One frame past midnight is enough: the index goes from 1 to 2 and the change is announced
    // once. The next challenge is then due at the following UTC midnight.
    runFrames(1);
    EXPECT_EQ(dc.CurrentDailyChallenge(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dc.GetTimeOfNextTrial(), (DateTime{2024, 10, 6}));

    // In the run scene the day is not checked; back in the menus it is.
    loadRunScene();
    setNow({2024, 10, 6, 10, 0, 0});
    // The clock is now a day further on, but the challenge must not change under a run in
    // progress.
    runFrames(2);
    EXPECT_EQ(dc.CurrentDailyChallenge(), 2);
    // An empty scene will do, as it only has to be one other than the run scene. The day that
    // passed is caught up on its first frame, from 2 to 3.
    eng().registerScene("menus", 9, [] {});
    eng().loadSceneNow("menus");
    runFrames(1);
    EXPECT_EQ(dc.CurrentDailyChallenge(), 3);
}

TEST_F(DailyChallengeTest, BelowTheMissionLevelThereIsNoChallengeAndNothingIsStored) {
    setLevel(2);
    setNow({2024, 10, 4, 12});
    DC& dc = freshManager(sevenRows());
    EXPECT_FALSE(dc.isDCSetup);
    EXPECT_EQ(dc.GetCurrentDailyChallenge(), nullptr);
    EXPECT_EQ(dc.GetNextDailyChallenge(), nullptr);
    EXPECT_FALSE(dc.MissionsUntilDCComplete());
    // Because no date was written, the set-up that follows later still counts as the first one and
    // takes its index from the day number.
    EXPECT_FALSE(PlayerProfile::HasKey(Id::DC_LAST_DAILY_CHALLENGE_DATE));
    // With both hooks empty, a run finished below the level has nothing to report to.
    EXPECT_FALSE(DC::UpdatingKills);
    EXPECT_FALSE(DC::UpdatingDistance);
    EXPECT_FALSE(dc.IsModeInTrial(Mode::CLASSIC));

    // Reaching the level: the next day check sets up at once.
    setLevel(3);
    // The same manager picks up the new level. Day 20000 gives index 1, just as if the level had
    // been there from the start.
    runFrames(1);
    EXPECT_TRUE(dc.isDCSetup);
    ASSERT_NE(dc.GetCurrentDailyChallenge(), nullptr);
    EXPECT_EQ(dc.CurrentDailyChallenge(), 1);
}

TEST_F(DailyChallengeTest, AnEmptyTableGivesNoChallengeAndNeverDivides) {
    setLevel(3);
    setNow({2024, 10, 4, 12});
    DC& dc = freshManager(sevenRows());
    dc.data.clear();  // a table that lost its rows
    // A date three days back makes the day check see a change, which leads to the step that
    // reduces the index by the table's length, now 0.
    PlayerProfile::SetString(Id::DC_LAST_DAILY_CHALLENGE_DATE, "10/01/2024 00:00:00");
    PlayerProfile::UpdateReloaders();  // the stored date is read anew
    dc.CheckCountdownTimer();
    dc.SetupCurrentChallenge();
    EXPECT_EQ(dc.CurrentDailyChallenge(), 0);
    EXPECT_EQ(dc.GetCurrentDailyChallenge(), nullptr);
    EXPECT_EQ(dc.GetNextDailyChallenge(), nullptr);
    EXPECT_FALSE(dc.IsModeInTrial(Mode::CLASSIC));
    EXPECT_EQ(dc.ChooseTrialContent(), "");
    dc.AddProgress(10);
    EXPECT_EQ(dc.GetCurrentProgress(), 0);
    // No expectation follows: the test passes if setting an index with no rows, and the day check
    // after it, run through without a crash.
    dc.SetCurrentDailyChallenge(3);
    runFrames(1);
}

TEST_F(DailyChallengeTest, ProgressCountsRunsInTheChallengesModeAndTheStatusOnlyMovesForward) {
    setLevel(3);
    setNow({2024, 10, 4, 12});
    DailyChallengeData::Rows rows = {row("far", DC::CriteriaType::DISTANCE, 1000, Mode::CLASSIC,
                                         DC::ContentType::WEAPON, "pistol")};
    DC& dc = freshManager(rows);
    ASSERT_TRUE(DC::UpdatingDistance);
    EXPECT_FALSE(DC::UpdatingKills) << "one hook at a time";
    // Counts the STARTED events sent so far. Each comparison adds 0 or 1, so the total shows
    // whether the start was reported twice.
    auto startedEvents = [] {
        int n = 0;
        for (const auto& e : Tavlin::Analytics::Analytics::Sent())
            n += e.Name == "Trial Of The Vale" && e.Text("Trial State") == "STARTED";
        return n;
    };

    // The row asks for CLASSIC, so this run must neither add distance nor start the challenge.
    root->SetMode(Mode::MASSACRE);
    DC::UpdatingDistance(500);
    EXPECT_EQ(dc.GetCurrentProgress(), 0) << "a run in another mode adds nothing";
    EXPECT_EQ(dc.RewardStatus(), Status::NOT_STARTED);

    root->SetMode(Mode::CLASSIC);
    DC::UpdatingDistance(0);
    EXPECT_EQ(dc.RewardStatus(), Status::IN_PROGRESS) << "a run with nothing to add still starts it";
    EXPECT_EQ(startedEvents(), 1);
    EXPECT_TRUE(dc.IsModeInTrial(Mode::CLASSIC));

    // Written straight to the profile, which the manager reads when it adds: 300 + 800 = 1100,
    // past the goal of 1000.
    PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, 300);
    DC::UpdatingDistance(800);
    EXPECT_EQ(dc.GetCurrentProgress(), 1100);
    EXPECT_EQ(dc.RewardStatus(), Status::ACHIEVED);
    EXPECT_TRUE(dc.IsChallengeCompleted());
    EXPECT_FALSE(dc.IsModeInTrial(Mode::CLASSIC)) << "a completed challenge lends its mode no more";

    // Progress keeps counting beyond the goal, 1100 + 50 = 1150, while the status stays where it
    // is and no second start is reported.
    DC::UpdatingDistance(50);
    EXPECT_EQ(dc.GetCurrentProgress(), 1150);
    EXPECT_EQ(dc.RewardStatus(), Status::ACHIEVED);
    EXPECT_EQ(startedEvents(), 1);

    // From NOT_STARTED straight through to ACHIEVED in one run.
    PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, 0);
    dc.RewardStatus(Status::NOT_STARTED);
    // Exactly 1000 of 1000 is enough, so the goal itself counts as reached. The run passes through
    // the start and the completion in one call.
    DC::UpdatingDistance(1000);
    EXPECT_EQ(dc.RewardStatus(), Status::ACHIEVED);
}

TEST_F(DailyChallengeTest, TheRunStatisticsReportTheFinishedRunToTodaysChallenge) {
    setLevel(3);
    // The goal is far beyond the 640 of this run, so the status ends at IN_PROGRESS and not at
    // ACHIEVED.
    DailyChallengeData::Rows rows = {row("far", DC::CriteriaType::DISTANCE, 100000, Mode::CLASSIC,
                                         DC::ContentType::WEAPON, "pistol")};
    freshManager(rows);
    loadRunScene(Mode::CLASSIC);
    stats->Init();
    // Distance and kills differ, so the stored progress tells which of the two was reported. They
    // are set after Init and before Save, the call that passes them on.
    stats->currentDistance = 640;
    stats->currentKills = 9;
    stats->Save();
    EXPECT_EQ(PlayerProfile::GetInt(Id::DC_CURRENT_PROGRESS), 640) << "the distance, not the kills";
    EXPECT_EQ(root->dailyChallengeManager->RewardStatus(), Status::IN_PROGRESS);
}

TEST_F(DailyChallengeTest, ARewardIsRecordedOnceAndOnlyForAnAchievedChallenge) {
    setLevel(3);
    DC& dc = freshManager(sevenRows());
    // An existing handler is reused, so that the root does not end up with two.
    auto& notes = root->gameObject().getComponent<NotificationHandler>()
                      ? *root->gameObject().getComponent<NotificationHandler>()
                      : root->gameObject().addComponent<NotificationHandler>();
    root->notifications = &notes;
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED, 1);
    int raised = 0;
    dc.OnRewardRecieved.add([&] { ++raised; });
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, 4);

    // Neither status may be rewarded. The totals checked further down, 5 complete and one event
    // raised, would also betray a reward recorded here.
    for (Status s : {Status::NOT_STARTED, Status::IN_PROGRESS}) {
        dc.RewardStatus(s);
        EXPECT_FALSE(dc.OnRewardsRecieved());
    }
    dc.RewardStatus(Status::ACHIEVED);
    EXPECT_TRUE(dc.OnRewardsRecieved());
    EXPECT_FALSE(dc.OnRewardsRecieved()) << "a second record finds it REWARDED";
    EXPECT_EQ(dc.RewardStatus(), Status::REWARDED);
    EXPECT_EQ(dc.GetNumberOfChallengesComplete(), 5);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(dc.rewardRecieveNotification);
    // The new total, 4 + 1 = 5, is the number that the notification and the analytics event carry.
    EXPECT_EQ(notes.queuedTVNotifications, std::vector<int>{5});
    EXPECT_EQ(Tavlin::Analytics::Analytics::Sent().back().Text("Daily Challenge Progression"), "5");
}

// ---- trial weapon choice, on a weapon table of the test's own

class TrialWeaponTest : public hftest::TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Row order decides the tests, since the last fitting row wins. In "fam", b and d are the
        // upgrade rows, a and c the defaults, and r belongs to a rare set. The other families lack
        // upgrades: "solo" has just a rare-set row, "basic" two defaults.
        writeResource("weapon_data",
                      table("weapons", weapon("a", {{"trackable_type", "fam"}}) +
                                           weapon("b", {{"trackable_type", "fam"}, {"weapon_upgrade", "a"}}) +
                                           weapon("c", {{"trackable_type", "fam"}}) +
                                           weapon("d", {{"trackable_type", "fam"}, {"is_premium", "true"}}) +
                                           weapon("r", {{"trackable_type", "fam"}, {"tab_category", "fall_set"}}) +
                                           weapon("lone", {{"trackable_type", "solo"}, {"tab_category", "old_set"}}) +
                                           weapon("plain", {{"trackable_type", "basic"}}) +
                                           weapon("plain2", {{"trackable_type", "basic"}})));
        // The engine is started again so that the tables are read from the file just written.
        restartOnResources();
        engine::GameObject& go = engine::GameObject::create("dc");
        go.setActive(false);
        dc = &go.addComponent<DailyChallengeManager>();
        // Set while the object is still inactive, so the manager wakes with no mission level
        // standing in its way.
        dc->appearAfterMissionSet = 0;
        go.setActive(true);
    }
    // Puts a single weapon challenge in place and points the index at it, so the choice depends on
    // the weapon table and the active set, not on the day.
    std::string choose(const std::string& family) {
        auto r = std::make_shared<DC::Challenge>();
        r->contentType = DC::ContentType::WEAPON;
        r->content = family;
        dc->data = {r};
        dc->currentDailyChallenge = 0;
        return dc->ChooseTrialContent();
    }
    // The object is created once and changed by later calls, so there is a single rare set at a
    // time. Hours become milliseconds: 24 gives 86,400,000 added to the present time.
    void rareSet(const std::string& id, double hoursLeft) {
        if (!live) live = &engine::GameObject::create("RareSetData").addComponent<RareSetData>();
        live->SetId = id;
        live->expiryMillis = engine::Clock::utcMillis() + std::int64_t(hoursLeft * 3600 * 1000);
        SpecialsData::Instance().ActiveRareSet(live);
    }
    DailyChallengeManager* dc = nullptr;
    RareSetData* live = nullptr;
};

TEST_F(TrialWeaponTest, AnUnownedVariantOfALastingRareSetBeatsTheLastUpgradeWhichBeatsTheLastDefault) {
    // Row r comes after d, but its set is not active, so it is passed over. Among the upgrades, d
    // comes after b.
    EXPECT_EQ(choose("fam"), "d") << "premium D is the last upgrade row";
    EXPECT_EQ(choose("basic"), "plain2") << "no upgrade: the last default row";
    EXPECT_EQ(choose("solo"), "") << "only a rare-set variant of a set that is not active";
    EXPECT_EQ(choose("nobody"), "");

    rareSet("fall_set", 48);
    EXPECT_EQ(choose("fam"), "r");
    rareSet("fall_set", 24);
    EXPECT_EQ(choose("fam"), "r") << "exactly one day left still lasts";
    rareSet("fall_set", 20);
    EXPECT_EQ(choose("fam"), "d") << "a set ending within a day is not offered";
    // An active set helps only its own variants: r is in fall_set, so the choice falls back to the
    // last upgrade.
    rareSet("other_set", 48);
    EXPECT_EQ(choose("fam"), "d");
}

TEST_F(TrialWeaponTest, ADogChallengeChoosesNoWeapon) {
    auto r = std::make_shared<DC::Challenge>();
    r->contentType = DC::ContentType::DOG;
    r->content = "a";
    dc->data = {r};
    EXPECT_EQ(dc->ChooseTrialContent(), "");
}

TEST(DailyChallengeDate, TheStoredFormReadsBackAndOtherTextIsRefused) {
    EXPECT_EQ(DC::FormatStoredDate({2026, 3, 1}), "03/01/2026 00:00:00");
    EXPECT_EQ(DC::ParseStoredDate("03/01/2026 00:00:00"), (DateTime{2026, 3, 1}));
    // Reading is more lenient than writing: single digits without a leading zero are accepted,
    // though the stored form pads them.
    EXPECT_EQ(DC::ParseStoredDate("3/1/2026 7:05:09"), (DateTime{2026, 3, 1, 7, 5, 9}));
    // The refused texts cover a day the month does not have, a month and an hour out of range, a
    // missing time and trailing text. The manager treats such a stored date as none at all.
    for (const char* bad : {"", "2026-03-01", "02/30/2026 00:00:00", "13/01/2026 00:00:00", "03/01/2026",
                            "03/01/2026 00:00:00 extra", "03/01/2026 24:00:00", "aa/bb/cccc 00:00:00"})
        EXPECT_FALSE(DC::ParseStoredDate(bad)) << bad;
}

TEST(DailyChallengeTable, TheShippedTableCoversEveryModeCriterionAndContentType) {
    // Declared before the engine, so the folder outlives it: locals are destroyed in reverse
    // order.
    hftest::TempDir dir;
    engine::EngineConfig cfg;
    cfg.persistentDataPath = dir.path();
    cfg.resourcesPath = HF_RESOURCES_DIR;
    engine::Engine eng(cfg);
    const auto rows = DailyChallengeData::Instance().Info();
    // At one challenge a day, 14 rows mean that none comes round again within two weeks.
    ASSERT_GE(rows.size(), 14u);
    std::set<Mode> modes;
    std::set<DC::CriteriaType> criteria;
    std::set<DC::ContentType> types;
    for (const auto& r : rows) {
        modes.insert(r->mode);
        criteria.insert(r->criteria);
        types.insert(r->contentType);
        EXPECT_GT(r->criteria_amount, 0) << r->ID;
        EXPECT_GT(r->rewards, 0) << r->ID;
        // What content means depends on the type: a companion's id for a dog, but a weapon family
        // and not a single weapon's id otherwise.
        if (r->contentType == DC::ContentType::DOG) {
            EXPECT_NE(CompanionData::Instance().GetByID(r->content), nullptr) << r->ID;
        } else {
            bool family = false;
            // The search starts at 1, so a family found only in row 0 would not count.
            for (int i = 1; i < WeaponData::Instance().WeaponCount(); ++i)
                family |= WeaponData::Instance().Get(i)->trackableID == r->content;
            EXPECT_TRUE(family) << r->ID << " names no weapon family";
        }
    }
    // Sets keep distinct values, so these sizes show that each mode, criterion and type occurs at
    // least once.
    EXPECT_EQ(modes.size(), 4u);
    EXPECT_EQ(criteria.size(), 2u);
    EXPECT_EQ(types.size(), 2u);
}

}  // namespace
