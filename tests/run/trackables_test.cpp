/*
 * Checks how run statistics are counted, folded into the stored profile and reported. The first
 * fixture puts script_trackables beside a weapon holder without a run scene: a test calls Init to
 * begin a run, writes the run's numbers straight into the fields, calls Save, and then compares
 * fields, profile keys and the analytics events sent. The second fixture plays a real run, where
 * kills and tiles are handed in through fields or AddKill and take effect in the next frame. Both
 * share static state such as the profile and the event list, so the order of seeding, loading and
 * saving matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RunFixture.h"
#include "backend/Zentro.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "progression/boards/SocialManager.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "run/HeadlessRun.h"
#include "run/script_trackables.h"
#include "support/EngineFixture.h"
#include "weapons/script_weaponAction.h"

namespace hftest {
namespace {

using Id = PlayerProfile::CloudId;
using Mode = Hollowfield::GAME_MODE;
using Kill = script_trackables::KillType;
using Tavlin::Analytics::Analytics;

// The statistics on their own object beside a weapon holder; no run scene.
class TrackablesTest : public EngineFixture {
  protected:
    // The app root is made before the statistics. The restart test repeats this order after
    // makeEngine has replaced the engine.
    void SetUp() override {
        EngineFixture::SetUp();
        root = &hf::run::ensureAppRoot();
        makeStats();
    }
    // Kept apart from SetUp so that a test can build the statistics a second time in a new engine.
    // The weapon holder is linked before the first frame runs.
    void makeStats() {
        weapons = &engine::GameObject::create("weaponHolder").addComponent<script_weaponAction>();
        stats = &engine::GameObject::create("trackables").addComponent<script_trackables>();
        stats->weaponAction = weapons;
        runFrames(1);
    }
    // Searches from the newest event back, because the list collects the events of several runs
    // within one test. The result is null when no event has the name, and it points into the sent
    // list, so read it before another event is sent.
    const Tavlin::Analytics::AnalyticEvent* lastEvent(const std::string& name) const {
        const auto& sent = Analytics::Sent();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->Name == name) return &*it;
        return nullptr;
    }

    Hollowfield* root = nullptr;
    script_weaponAction* weapons = nullptr;
    script_trackables* stats = nullptr;
};

// One run to save: the profile beforehand, what the run reached and what must be stored
// afterwards. Rows are filled by position, so a row that needs a late member has to spell out the
// ones before it.
struct SaveCase {
    const char* name;
    Mode mode;
    std::vector<std::pair<Id, int>> before;  // the profile ahead of the run
    int distance, kills;
    int weapon = 0;
    float ammo = 0.0f;
    std::vector<std::pair<Id, int>> after;  // keys the save leaves with these values
    // Checked with HasKey, so a key seeded in `before` cannot be listed here. A seeded key that
    // must keep its value goes into `after` with the old number, as bestDistance 900 does in the
    // hardcore row.
    std::vector<Id> untouched;              // keys the save must not write
    // Expected BeatOwnHighScore, which also decides the Result text of the Level End event: "2"
    // when true, "0" otherwise.
    bool beat = false;
};

// Several rows sit exactly on a limit, because the comparisons are strict. A distance of 2000 is
// over 1000, so that streak goes from 2 to 3, but it is not over 2000, so that streak falls from 1
// to 0. A first best does not count as beaten: 250 on an empty profile gives false, while 500
// against a stored 400 gives true.
const SaveCase kSaveCases[] = {
    {"first classic run at 250 sets the best without a high score",
     Mode::CLASSIC,
     {},
     250,
     3,
     1,
     5.0f,
     {{Id::bestDistance, 250},
      {Id::lastDistance, 250},
      {Id::bestKills, 3},
      {Id::WEAPON_BEST, 1},
      {Id::WEAPON_LAST, 1},
      {Id::under300Runs, 1},
      {Id::under300Streak, 1},
      {Id::over1000Runs, 0},
      {Id::FailRuns, 0},
      {Id::noShotFiredRuns, 1},
      {Id::noShotFiredStreak, 1},
      {Id::noGlancesRuns, 1},
      {Id::timesFinished, 1},
      {Id::timesPlayed, 1},
      {Id::totalDistance, 250},
      {Id::totalKills, 3}},
     {Id::bestDistanceHardcore, Id::WEAPON_BEST_MASSACRE},
     false},
    {"exactly 300 breaks the under-300 streak",
     Mode::CLASSIC,
     {{Id::under300Runs, 4}, {Id::under300Streak, 4}, {Id::bestDistance, 900}},
     300,
     0,
     0,
     0.0f,
     {{Id::under300Runs, 4}, {Id::under300Streak, 0}, {Id::bestDistance, 900}, {Id::lastDistance, 300}},
     {Id::WEAPON_BEST, Id::AMMO_BEST}},
    {"exactly 1000 and 2000 do not count as over",
     Mode::CLASSIC,
     {{Id::over1000Runs, 2}, {Id::over1000Streak, 2}, {Id::over2000Runs, 1}, {Id::over2000Streak, 1}},
     1000,
     0,
     0,
     0.0f,
     {{Id::over1000Runs, 2}, {Id::over1000Streak, 0}, {Id::over2000Runs, 1}, {Id::over2000Streak, 0}},
     {}},
    {"2000 counts for over-1000 only",
     Mode::CLASSIC,
     {{Id::over1000Runs, 2}, {Id::over1000Streak, 2}, {Id::over2000Runs, 1}, {Id::over2000Streak, 1}},
     2000,
     0,
     0,
     0.0f,
     {{Id::over1000Runs, 3}, {Id::over1000Streak, 3}, {Id::over2000Runs, 1}, {Id::over2000Streak, 0}},
     {}},
    {"beating an earlier best marks the high score and keeps the death weapon",
     Mode::CLASSIC,
     {{Id::bestDistance, 400}, {Id::bestKills, 50}, {Id::FailRuns, 2}},
     500,
     30,
     3,
     7.0f,
     {{Id::bestDistance, 500}, {Id::bestKills, 50}, {Id::WEAPON_BEST, 3}, {Id::FailRuns, 0}},
     {},
     true},
    {"a run below 200 adds a failed run",
     Mode::CLASSIC,
     {{Id::FailRuns, 2}, {Id::bestDistance, 1000}},
     150,
     0,
     0,
     0.0f,
     {{Id::FailRuns, 3}},
     {}},
    {"a death with an empty weapon stores weapon 0",
     Mode::CLASSIC,
     {},
     600,
     0,
     4,
     0.0f,
     {{Id::WEAPON_BEST, 0}, {Id::WEAPON_LAST, 0}},
     {}},
    {"hardcore writes only the hardcore keys",
     Mode::HARDCORE,
     {{Id::bestDistance, 900}, {Id::bestDistanceHardcore, 100}},
     700,
     9,
     2,
     3.0f,
     {{Id::bestDistanceHardcore, 700},
      {Id::lastDistanceHardcore, 700},
      {Id::bestKillsHardcore, 9},
      {Id::WEAPON_BEST_HARDCORE, 2},
      {Id::WEAPON_LAST_HARDCORE, 2},
      {Id::bestDistance, 900}},
     {Id::lastDistance, Id::bestKills, Id::WEAPON_LAST},
     true},
    {"massacre beats its best by kills, not by distance",
     Mode::MASSACRE,
     {{Id::bestDistanceMassacre, 100}, {Id::bestKillsMassacre, 10}},
     200,
     5,
     1,
     2.0f,
     {{Id::bestDistanceMassacre, 200},
      {Id::bestKillsMassacre, 10},
      {Id::WEAPON_BEST_MASSACRE, 1},
      {Id::lastDistanceMassacre, 200}},
     {Id::bestDistance},
     false},
    {"massacre with more kills marks the high score",
     Mode::MASSACRE,
     {{Id::bestDistanceMassacre, 900}, {Id::bestKillsMassacre, 10}},
     200,
     12,
     0,
     0.0f,
     {{Id::bestKillsMassacre, 12}, {Id::bestDistanceMassacre, 900}},
     {Id::WEAPON_BEST_MASSACRE},
     true},
    {"pitch black keeps no weapon keys",
     Mode::PITCHBLACK,
     {{Id::bestDistanceFlashlight, 300}},
     450,
     2,
     1,
     4.0f,
     {{Id::bestDistanceFlashlight, 450}, {Id::lastDistanceFlashlight, 450}},
     {Id::WEAPON_BEST, Id::WEAPON_LAST, Id::WEAPON_BEST_HARDCORE, Id::WEAPON_LAST_MASSACRE, Id::bestKills},
     true},
};

// Each row goes through the same order: empty the profile, seed it, load it, set the mode, Init,
// write the run's numbers, Save. The numbers come after Init because Init begins a new run, and
// the mode comes before it because the start of the run already reports the mode.
TEST_F(TrackablesTest, SaveFoldsTheRunIntoTheProfileByMode) {
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        PlayerProfile::DeleteAll();
        for (const auto& [key, value] : c.before) PlayerProfile::SetInt(key, value);
        // One statistics object serves all rows, so its fields are loaded again from the reseeded
        // profile. Without this the bests of the previous row could decide the current one.
        stats->LoadProfileData();
        root->SetMode(c.mode);
        stats->Init();
        stats->currentDistance = c.distance;
        stats->currentKills = c.kills;
        // The weapon in hand at Save is the one stored with the run. Ammo matters too: weapon 4
        // with 0 rounds is stored as weapon 0.
        weapons->SwapWeapons(c.weapon, c.ammo);
        stats->Save();

        for (const auto& [key, value] : c.after)
            EXPECT_EQ(PlayerProfile::GetInt(key), value) << engine::name(key);
        for (Id key : c.untouched) EXPECT_FALSE(PlayerProfile::HasKey(key)) << engine::name(key);
        EXPECT_EQ(stats->BeatOwnHighScore, c.beat);
        const auto* end = lastEvent("Level End");
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->Text("Result"), c.beat ? "2" : "0");
        EXPECT_EQ(end->Text("Mode"), engine::name(c.mode));
        // Massacre is scored by kills and the other modes by distance. The massacre row with 200
        // and 12 expects "12", the hardcore row with 700 and 9 expects "700".
        EXPECT_EQ(end->Text("Score"), std::to_string(c.mode == Mode::MASSACRE ? c.kills : c.distance));
    }
}

// Bests keep the maximum and totals add up. Kills of 50 and then 30 leave a best of 50 and a total
// of 80; two runs of 400 give a total distance of 800. The weaker run comes second, so a best that
// was simply overwritten would show as 30.
TEST_F(TrackablesTest, TwoClassicRunsKeepTheHigherKillBestAndAddTheTotals) {
    for (int kills : {50, 30}) {
        stats->Init();
        stats->currentDistance = 400;
        stats->currentKills = kills;
        stats->currentTime = 20;
        stats->currentWeaponsPickedUp = 2;
        stats->currentGravesPickedUp = 1;
        stats->Save();
    }
    EXPECT_EQ(stats->bestKills, 50);
    EXPECT_EQ(PlayerProfile::GetInt(Id::bestKills), 50);
    EXPECT_EQ(PlayerProfile::GetInt(Id::totalKills), 80);
    EXPECT_EQ(PlayerProfile::GetInt(Id::totalDistance), 800);
    EXPECT_EQ(PlayerProfile::GetInt(Id::totalTime), 40);
    EXPECT_EQ(PlayerProfile::GetInt(Id::WeaponsPickedUp), 4);
    EXPECT_EQ(PlayerProfile::GetInt(Id::GravesPickedUp), 2);
    // Each Init counts one started run, so two passes of the loop give 2.
    EXPECT_EQ(PlayerProfile::GetInt(Id::timesStarted), 2);
}

TEST_F(TrackablesTest, TheLevelEventsCarryTheModeAndTheRunTime) {
    root->SetMode(Mode::HARDCORE);
    stats->Init();
    const auto* start = lastEvent("Level Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Text("Mode"), "HARDCORE");
    // currentTime is not written by hand here: the frames themselves advance the run time, and the
    // event carries it as whole seconds.
    runSeconds(3.0);
    stats->Save();
    const auto* end = lastEvent("Level End");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Text("Time"), "3");
}

// Dates are stored as day/month/year text. From 31/12/2025 to 01/01/2026 is one day across the end
// of the year, so 5 becomes 6. The same day leaves 5 alone, while a gap, an empty text or an
// unreadable one starts again at 1.
TEST_F(TrackablesTest, TheDateCheckCountsConsecutiveLocalDays) {
    // The engine's local date is 01/01/2026.
    struct Case {
        const char* last;
        int daysBefore;
        int daysAfter;
    } cases[] = {
        {"", 0, 1},            // first day ever
        {"01/01/2026", 5, 5},  // a second run on the same day
        {"31/12/2025", 5, 6},  // the day before
        {"30/12/2025", 5, 1},  // a day skipped
        {"not a date", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        PlayerProfile::SetString(Id::DateLastPlayed, c.last);
        PlayerProfile::SetInt(Id::DaysPlayedConsecutively, c.daysBefore);
        stats->Init();
        stats->Save();
        EXPECT_EQ(stats->DaysPlayedConsecutively, c.daysAfter);
        EXPECT_EQ(PlayerProfile::GetInt(Id::DaysPlayedConsecutively), c.daysAfter);
        // Today's date replaces the stored text in every case, including the unreadable one, so
        // the next run has a valid date to compare with.
        EXPECT_EQ(PlayerProfile::GetString(Id::DateLastPlayed), "01/01/2026");
    }
}

// The time limit is measured from the start of a chain, not from the glance before. The chain
// begun at 4 still accepts 7, since 7 - 4 is not more than 3, but 8 opens a new one although it
// follows 7 by a single second. The longest chain stays at 3 throughout.
TEST_F(TrackablesTest, QuickZombieGlancesChainWithinTheGlanceTime) {
    stats->Init();
    stats->quickZombieGlanceTime = 3;
    // (run time, zombie) -> the chain and the longest chain after the glance
    struct Step {
        int time;
        bool zombie;
        int chain, longest;
    } steps[] = {
        {1, true, 1, 1},  {2, true, 2, 2}, {3, true, 3, 3},  // within 3 s of the chain's start at 0
        {3, false, 3, 3},                                    // object glances leave the chain alone
        {4, true, 1, 3},                                     // 4 - 0 > 3: a new chain from 4
        {7, true, 2, 3},  {8, true, 1, 3},
    };
    for (const Step& s : steps) {
        stats->currentTime = s.time;
        // The second argument alternates with the parity of the time. The test checks the sum of
        // right and left and not each side: seven glances less the one at an object make 6.
        stats->AddGlance(s.zombie, s.time % 2 == 0);
        EXPECT_EQ(stats->currentQuickZombieGlances, s.chain) << "at " << s.time;
        EXPECT_EQ(stats->currentMaxQuickZombieGlances, s.longest) << "at " << s.time;
    }
    EXPECT_EQ(stats->currentZombieGlances, 6);
    EXPECT_EQ(stats->currentObjectGlances, 1);
    EXPECT_EQ(stats->currentZombieGlanceRight + stats->currentZombieGlanceLeft, 6);
    EXPECT_FALSE(stats->noGlances);
}

// Goes through three reports: offline, online with scores pending, and online with nothing
// pending. The SCORES_SET_OFFLINE flag links them: the first sets it, and the second sends the
// run's own scores, then all bests, and clears it.
TEST_F(TrackablesTest, ScoresPostedOfflineAreResubmittedOnTheNextOnlineRun) {
    using Local = PlayerProfile::LocalId;
    using Post = Zentro::ScorePost;
    auto& backend = root->gameObject().addComponent<Zentro>();
    root->zentro = &backend;
    auto& social = root->gameObject().addComponent<SocialManager>();
    social.leaderboards.leaderBoardEntries = hf::progression::defaultLeaderboardRows();
    root->socialManager = &social;
    auto& services = hf::platform::GameServices::current();
    services.authenticated = true;  // the player is signed in to the game services
    auto& net = engine::AppInfo::current();

    // Reachability holds back the backend posts but not the reports to the game services, which
    // receive all three scores of this run below.
    net.internetReachability = engine::NetworkReachability::NotReachable;
    stats->Init();
    stats->currentDistance = 420;
    stats->currentKills = 7;
    stats->Save();
    stats->ReportScores();
    EXPECT_TRUE(backend.scorePosts.empty());
    EXPECT_EQ(PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE), 1);
    using Report = hf::platform::GameServices::ScoreReport;
    EXPECT_EQ(services.scoreReports,
              (std::vector<Report>{{"distance", 420, true}, {"totaldistance", 420, true}, {"totalkills", 7, true}}));

    net.internetReachability = engine::NetworkReachability::ViaLocalArea;
    root->SetMode(Mode::MASSACRE);
    stats->Init();
    stats->currentDistance = 100;
    stats->currentKills = 9;
    stats->Save();
    stats->ReportScores();
    // The totals include the offline run: 420 + 100 = 520 and 7 + 9 = 16. The first three posts
    // belong to the massacre run, which is why kills lead. The other four are the resubmission,
    // where the classic distance of 420 finally goes out.
    EXPECT_EQ(backend.scorePosts, (std::vector<Post>{{"kills", 9},
                                                     {"totaldistance", 520},
                                                     {"totalkills", 16},
                                                     // all bests again
                                                     {"kills", 9},
                                                     {"distance", 420},
                                                     {"totaldistance", 520},
                                                     {"totalkills", 16}}));
    EXPECT_EQ(PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE), 0);

    // Emptied so that the size below counts the third report alone. The resubmission counter is
    // not reset, so a value of 1 shows that no second one took place.
    backend.scorePosts.clear();
    stats->ReportScores();  // online again with nothing pending: only the run's own scores
    EXPECT_EQ(backend.scorePosts.size(), 3u);
    EXPECT_EQ(backend.resubmissions, 1);
}

// With no client, ReportScores must cope with a null zentro and set the same flag as a missing
// network does, so that the scores are not taken as delivered.
TEST_F(TrackablesTest, WithoutABackendClientScoresWaitForResubmission) {
    engine::destroy(root->zentro.get());
    root->zentro = nullptr;
    stats->Init();
    stats->currentDistance = 50;
    stats->Save();
    stats->ReportScores();
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SCORES_SET_OFFLINE), 1);
}

// Reaching the stored best is enough for a high score: 500 against 500 is true, 499 is not. This
// holds even for 0 against 0 in hardcore, whereas massacre also requires at least one kill.
// NUM_MODES is no playable mode and answers false whatever the numbers.
TEST_F(TrackablesTest, HighScoreAndPlayedModeAnswerByMode) {
    stats->bestDistance = 500;
    stats->bestDistanceHardcore = 0;
    stats->bestKillsMassacre = 10;
    stats->bestDistanceMassacre = 300;
    struct Case {
        Mode mode;
        int distance, kills;
        bool highScore;
    } cases[] = {
        {Mode::CLASSIC, 500, 0, true},   {Mode::CLASSIC, 499, 0, false},     {Mode::HARDCORE, 0, 0, true},
        {Mode::MASSACRE, 900, 0, false},  // no kills: never a massacre high score
        {Mode::MASSACRE, 0, 10, true},   {Mode::NUM_MODES, 9999, 99, false},
    };
    for (const Case& c : cases) {
        root->SetMode(c.mode);
        stats->currentDistance = c.distance;
        stats->currentKills = c.kills;
        EXPECT_EQ(stats->HighScoreSet(), c.highScore) << engine::name(c.mode) << " " << c.distance;
    }
    root->SetMode(Mode::CLASSIC);
    EXPECT_TRUE(stats->HasPlayedMode());
    EXPECT_FALSE(stats->HasPlayedMode(Mode::HARDCORE));  // answered from the hardcore best
    EXPECT_TRUE(stats->HasPlayedMode(Mode::MASSACRE));
    // Massacre's best score is its kill count of 10, not the stored distance of 300.
    EXPECT_EQ(stats->GetBestScore(Mode::MASSACRE), 10);
}

TEST_F(TrackablesTest, LifetimeNumbersSurviveSaveAndReloadInAFreshEngine) {
    stats->Init();
    stats->currentDistance = 321;
    stats->currentKills = 4;
    stats->currentTime = 33;
    stats->currentThingsJumped = 2;
    stats->CurrentNumBarrelsShot = 1;
    stats->CurrentNumBarrelKills = 3;
    stats->inTheCorn = true;
    stats->modeUnlockStates[2] = 1;
    // Unlock states are written through a call of their own. Entry 0 reads 1 after the restart
    // although the test never sets it.
    stats->SaveModeUnlocks();
    stats->Save();

    // The objects of the old engine are gone after this call, so root, weapons and stats must not
    // be used until the next two lines have replaced them.
    makeEngine();  // an application restart on the same folder
    root = &hf::run::ensureAppRoot();
    makeStats();
    EXPECT_EQ(stats->bestDistance, 321);
    EXPECT_EQ(stats->totalKills, 4);
    EXPECT_EQ(stats->totalTime, 33);
    EXPECT_EQ(stats->ThingsJumped, 2);
    EXPECT_EQ(stats->TotalNumBarrelsShot, 1);
    EXPECT_EQ(stats->TotalNumBarrelKills, 3);
    // The flag for the tile at the time of Save becomes a lifetime count of deaths there.
    EXPECT_EQ(stats->deathInCorn, 1);
    EXPECT_EQ(stats->timesStarted, 1);
    EXPECT_EQ(stats->timesFinished, 1);
    EXPECT_EQ(stats->modeUnlockStates, (std::array<int, 4>{1, 0, 1, 0}));
    EXPECT_EQ(PlayerProfile::GetInt(Id::sessionCount), 2);  // one per first activation
    EXPECT_EQ(PlayerProfile::GetString(Id::firstBoot), "2026-01-01 00:00:00");
}

// The test never calls LoadProfileData itself. UpdateReloaders has to reach the live statistics
// and make them read the replaced profile, or their next Save would work from old numbers.
TEST_F(TrackablesTest, AReplacedProfileIsReloadedThroughTheCallback) {
    PlayerProfile::SetInt(Id::bestKills, 77);
    PlayerProfile::UpdateReloaders();
    EXPECT_EQ(stats->bestKills, 77);
}

TEST_F(TrackablesTest, DailyChallengeListenersHearTheRunsDistanceAndKills) {
    std::vector<int> heard;
    DailyChallengeManager::UpdatingDistance = [&](int v) { heard.push_back(v); };
    // Kills are noted with a minus sign, so one list shows the values, which listener heard them
    // and the order of the calls.
    DailyChallengeManager::UpdatingKills = [&](int v) { heard.push_back(-v); };
    stats->Init();
    stats->currentDistance = 250;
    stats->currentKills = 6;
    stats->Save();
    EXPECT_EQ(heard, (std::vector<int>{250, -6}));
}

// ---- counting during a run

class TrackablesRunTest : public RunFixture {};

// AddKill gathers kills per kind and the next frame counts them, so three kinds in one frame give
// 2 + 1 + 3 = 6. The multi-kill of 5 is the weapon's 2 plus the barrel's 3, without the
// companion's one. Three kills by one barrel count as one barrel shot.
TEST_F(TrackablesRunTest, KillsCountPerKindAndSeveralKindsInOneFrameAllCount) {
    startPlaying();
    auto* weapons = attr->weaponObject->getComponent<script_weaponAction>();
    weapons->SwapWeapons(1, 10.0f);
    runFrames(1);

    stats->AddKill(Kill::WEAPON, 2);
    stats->AddKill(Kill::COMPANION);
    stats->AddKill(Kill::BARREL, 3);
    runFrames(1);
    EXPECT_EQ(stats->currentKills, 6);
    EXPECT_EQ(stats->CurrentNumDogKills, 1);
    EXPECT_EQ(stats->CurrentNumBarrelKills, 3);
    EXPECT_EQ(stats->CurrentNumBarrelsShot, 1);
    EXPECT_EQ(stats->currentMultiKill, 5);
    EXPECT_EQ(stats->GetWeaponTrackableData(1)->GetCurrentKills(), 2);
    EXPECT_FALSE(stats->noShotFired);
    EXPECT_EQ(stats->weaponEverFired, 1);
    EXPECT_EQ(stats->currentLastKillDistance, stats->currentDistance);

    // Through the two fields: kills added under one kind, then renamed before the step, count
    // under the kind named last, and none is lost.
    stats->incomingKill += 1;
    stats->imcomingKillType = Kill::BARREL;
    stats->incomingKill += 1;
    stats->imcomingKillType = Kill::COMPANION;
    // Both kills go to the companion, the kind named last: dog kills rise from 1 to 3 and the
    // total from 6 to 8.
    runFrames(1);
    EXPECT_EQ(stats->currentKills, 8);
    EXPECT_EQ(stats->CurrentNumDogKills, 3);
    // The step empties both fields, so kills already counted are not counted again in the next
    // frame.
    EXPECT_EQ(stats->incomingKill, 0);
    EXPECT_EQ(stats->imcomingKillType, Kill::NONE);

    // Kills without a kind wait for one.
    stats->incomingKill = 2;
    runFrames(1);
    EXPECT_EQ(stats->currentKills, 8);
    // The two waiting kills are still held in incomingKill. Naming a kind releases them, and the
    // total goes from 8 to 10.
    stats->imcomingKillType = Kill::WEAPON;
    runFrames(1);
    EXPECT_EQ(stats->currentKills, 10);
}

TEST_F(TrackablesRunTest, WeaponRowsSharingATrackableIdShareTheirCounters) {
    startPlaying();
    auto* weapons = attr->weaponObject->getComponent<script_weaponAction>();
    weapons->SwapWeapons(12, 10.0f);  // the twins share "pistol" with row 1
    stats->AddKill(Kill::WEAPON, 2);
    runFrames(1);
    // Both rows return the same object, not equal copies, so the 2 kills made with row 12 can be
    // read through row 1.
    EXPECT_EQ(stats->GetWeaponTrackableData(1), stats->GetWeaponTrackableData(12));
    EXPECT_EQ(stats->GetWeaponTrackableData(1)->GetCurrentKills(), 2);
    EXPECT_EQ(stats->GetWeaponTrackableData(0), nullptr);   // "None" keeps no counters
    EXPECT_EQ(stats->GetWeaponTrackableData(99), nullptr);  // past the table
    // Row 0 and numbers outside the table give null, so a caller has to check the result before
    // using it.
    EXPECT_EQ(stats->GetWeaponTrackableData(-1), nullptr);
}

TEST_F(TrackablesRunTest, ChainsawKillsDuringAJumpCountAsMidAir) {
    startPlaying();
    auto* weapons = attr->weaponObject->getComponent<script_weaponAction>();
    weapons->SwapWeapons(6, 10.0f);  // the chainsaw
    stats->AddKill(Kill::WEAPON, 2);
    runFrames(1);
    // Kills on the ground count for the chainsaw but not as mid-air. Of the 2 + 3 = 5 chainsaw
    // kills, the 3 made during the jump end up in currentMidAirZombiesSawed.
    EXPECT_EQ(stats->currentMidAirZombiesSawed, 0);
    // A jump is recognised by this clip playing on the glance object, so the test needs no real
    // jump.
    move->glanceObject->getComponent<engine::Animation>()->play("cameraJump");
    stats->AddKill(Kill::WEAPON, 3);
    runFrames(1);
    EXPECT_TRUE(stats->isJumping);
    EXPECT_EQ(stats->currentMidAirZombiesSawed, 3);
    EXPECT_EQ(stats->GetWeaponTrackableData(6)->GetCurrentKills(), 5);
}

// The position of a tile in EnvTileList gives its kind. The steps walk from corn through grass and
// forest and out again, one tile per frame, and after each step the flags must match the new tile
// alone.
TEST_F(TrackablesRunTest, TilesEnteredAndLeftAreCountedByKind) {
    startPlaying();
    std::vector<engine::GameObject*> kinds;
    for (int i = 0; i < 8; ++i) {
        kinds.push_back(&engine::GameObject::create("tileKind" + std::to_string(i)));
        stats->EnvTileList[std::size_t(i)] = kinds.back();
    }
    world->trackerScript.reset();  // the test names the tiles
    struct Step {
        int kind;
        bool corn, grass, spruce, grass2spruce;
    } steps[] = {{0, true, false, false, false}, {1, false, false, false, false},
                 {2, false, true, false, false}, {5, false, false, false, true},
                 {6, false, false, true, false}, {7, false, false, false, false}};
    for (const Step& s : steps) {
        stats->incomingTile = kinds[std::size_t(s.kind)];
        runFrames(1);
        EXPECT_EQ(stats->inTheCorn, s.corn) << s.kind;
        EXPECT_EQ(stats->inTheGrass, s.grass) << s.kind;
        EXPECT_EQ(stats->inTheSpruce, s.spruce) << s.kind;
        EXPECT_EQ(stats->inTheGrass2Spruce, s.grass2spruce) << s.kind;
    }
    // The step table has no column for this flag, so it is checked here, while the last tile of
    // the walk is still current.
    EXPECT_TRUE(stats->inTheSpruce2Grass);
    EXPECT_EQ(stats->currentCornfieldsEntered, 1);
    EXPECT_EQ(stats->currentCornfieldsExited, 1);
    // Tiles 5, 6 and 7 lead into the forest, through it and out, yet they make one entry and one
    // exit. In the same way, going from 0 to 1 leaves the corn once.
    EXPECT_EQ(stats->currentForestsEntered, 1);
    EXPECT_EQ(stats->currentForestsExited, 1);
    runFrames(3);  // the same tile again changes nothing
    EXPECT_EQ(stats->currentForestsExited, 1);
    // Save counts a death for the tile the run ended on, so passing through the spruce earlier
    // leaves deathInSpruce at 0.
    stats->Save();
    EXPECT_EQ(PlayerProfile::GetInt(Id::deathInSpruce2Grass), 1);
    EXPECT_EQ(PlayerProfile::GetInt(Id::ForestsExited), 1);
    EXPECT_EQ(PlayerProfile::GetInt(Id::deathInSpruce), 0);
}

// Whole seconds are kept, so 2.5 gives 2. The second run shows 1 after 1.5 seconds; measured from
// the scene load it would be at least 4.
TEST_F(TrackablesRunTest, RunTimeCountsFromEachRunsStartNotFromTheSceneLoad) {
    startPlaying();
    runSeconds(2.5);
    EXPECT_EQ(stats->currentTime, 2);
    stats->Save();
    ASSERT_TRUE(RunStarter::StartRun());  // a second run in the same scene load
    runSeconds(1.5);
    EXPECT_EQ(stats->currentTime, 1);
}

}  // namespace
}  // namespace hftest
