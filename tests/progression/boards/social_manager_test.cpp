/*
 * Runs the social manager against game services whose sign-in and report outcomes are scripted,
 * then reads the counters and lists those services keep. A test calls start first, which makes the
 * engine and the app root and lets the silent sign-in be answered. Sign-ins and reports are
 * answered later, so frames are run before their effects are checked. Achievements, score reports
 * and the sign-in offer of the results all hang on the same signed-in state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/AppInfo.h"
#include "platform/GameServices.h"
#include "progression/boards/SocialManager.h"
#include "progression/results/ResultsManager.h"
#include "run/HeadlessRun.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using Board = SocialLeaderBoards::LEADBOARD_TYPE;
using ScoreReport = hf::platform::GameServices::ScoreReport;

class SocialManagerTest : public EngineFixture {
  protected:
    // The app starts; the game services answer the silent sign-in as told.
    void start(bool silentSignIn) {
        // The order matters: the answer is set on the new engine's services before the app root is
        // made, because the sign-in starts with the root.
        makeEngine();
        services().silentSignInSucceeds = silentSignIn;
        root = &hf::run::ensureAppRoot();
        social = root->socialManager.get();
        runFrames(1);
    }
    // Looked up anew on each use, so a test that starts twice does not hold on to the services of
    // its first start.
    static hf::platform::GameServices& services() { return hf::platform::GameServices::current(); }
    Hollowfield* root = nullptr;
    SocialManager* social = nullptr;
};

TEST_F(SocialManagerTest, TheSilentSignInAtStartSignsInAndLoadsTheAchievementsOnce) {
    start(true);
    EXPECT_TRUE(services().initialized);
    EXPECT_TRUE(services().debugLogEnabled);
    EXPECT_TRUE(services().activated);
    EXPECT_EQ(services().silentSignIns, 1);
    EXPECT_TRUE(social->Authenticated());
    EXPECT_TRUE(logContains("*** HandleAuthenticated: success = True"));
    EXPECT_EQ(services().achievementLoads, 1);
    // The load has been requested by now, but the list itself is given one more frame to arrive.
    runFrames(1);
    EXPECT_TRUE(social->achievements.AchievementsLoaded());

    // A second success does not load again.
    social->Login();
    // Two frames are enough for the sign-in and for a list to follow, so a repeated load would
    // show in the count.
    runFrames(2);
    EXPECT_EQ(services().achievementLoads, 1);
}

TEST_F(SocialManagerTest, AFailedSignInLeavesThePlayerOutUntilALoginSucceeds) {
    start(false);
    EXPECT_FALSE(social->Authenticated());
    EXPECT_TRUE(logContains("*** HandleAuthenticated: success = False"));
    EXPECT_FALSE(social->achievements.AchievementsLoaded());

    // The show operations sign in instead while signed out; a refused sign-in keeps them out.
    services().scriptedSignIns = {false};
    social->leaderboards.ShowLeaderboard();
    runFrames(1);
    EXPECT_EQ(services().interactiveSignIns, 1);
    EXPECT_EQ(services().leaderboardsShown, 0);
    EXPECT_FALSE(social->Authenticated());

    // The single scripted refusal is used up, so this sign-in succeeds. The press that signs in
    // does not open the screen as well.
    social->achievements.ShowAchievements();
    runFrames(1);
    EXPECT_EQ(services().interactiveSignIns, 2);
    EXPECT_TRUE(social->Authenticated());
    EXPECT_EQ(services().achievementsShown, 0) << "the screen opens on the next press";
    social->achievements.ShowAchievements();
    social->leaderboards.ShowLeaderboard();
    // Once signed in, both screens open directly: no frame is run and the sign-in count stays at
    // 2.
    EXPECT_EQ(services().achievementsShown, 1);
    EXPECT_EQ(services().leaderboardsShown, 1);
    EXPECT_EQ(services().interactiveSignIns, 2);
}

TEST_F(SocialManagerTest, ScoresGoToTheirKindsBoardOnlyWhileSignedIn) {
    start(false);
    SocialLeaderBoards& boards = social->leaderboards;
    boards.ReportScore(Board::CLASSIC, 420);
    EXPECT_TRUE(services().scoreReports.empty()) << "signed out: dropped";

    social->Login();
    runFrames(1);
    // A failed report is only logged (in debug builds), the next goes on.
    services().scriptedReports = {false};
    engine::AppInfo::current().setDebugBuild(true);
    // The one scripted failure goes to this report, and the next one succeeds.
    boards.ReportScore(Board::MASSACRE, 9);
    boards.ReportScore(Board::TOTALKILLS, 30);
    runFrames(1);
    EXPECT_TRUE(logContains("*** HandleScoreReported: success = False"));
    EXPECT_TRUE(logContains("*** HandleScoreReported: success = True"));
    // A kind without a row reports to an empty board id; only the first row of a kind is used.
    boards.leaderBoardEntries = {{Board::CLASSIC, "distance", "first"},
                                 {Board::CLASSIC, "distance", "second"}};
    boards.ReportScore(Board::CLASSIC, 1);
    boards.ReportScore(Board::HARDCORE, 2);
    // Reports are listed in call order with their outcome last. The 420 from before the sign-in is
    // missing, as it was dropped and not kept for later.
    EXPECT_EQ(services().scoreReports,
              (std::vector<ScoreReport>{
                  {"kills", 9, false}, {"totalkills", 30, true}, {"first", 1, true}, {"", 2, true}}));
    // The name is an entry's second field, while reports go to the third. A kind without an entry
    // gives an empty name.
    EXPECT_EQ(boards.GetLeaderBoardName(int(Board::CLASSIC)), "distance");
    EXPECT_EQ(boards.GetLeaderBoardName(int(Board::HARDCORE)), "");
}

TEST_F(SocialManagerTest, AchievementFlagsComeFromTheLoadedList) {
    start(false);
    // The list is filled before Login, because the sign-in is what loads it.
    services().playerAchievements = {{"a", true, 100.0}, {"b", false, 50.0}};
    social->Login();
    runFrames(2);
    ASSERT_TRUE(social->achievements.AchievementsLoaded());
    EXPECT_TRUE(social->achievements.GetAchievementCompleted("a"));
    EXPECT_FALSE(social->achievements.GetAchievementCompleted("b"));
    EXPECT_FALSE(social->achievements.GetAchievementCompleted("unknown"));
    // Completing one on the platform marks it there.
    social->achievements.ReportProgress("b", 100.0);
    EXPECT_TRUE(services().playerAchievements[1].completed);
}

TEST_F(SocialManagerTest, TheResultsOfferTheSignInOncePerDeviceWhateverItsOutcome) {
    start(false);
    auto& slot = engine::GameObject::create("slot").addComponent<ResultsSlot>();
    services().scriptedSignIns = {false};
    // True means that the sign-in was offered, whatever the player then answers.
    EXPECT_TRUE(slot.GooglePlayService());
    runFrames(1);
    EXPECT_EQ(services().interactiveSignIns, 1);
    EXPECT_FALSE(social->Authenticated());
    EXPECT_FALSE(slot.GooglePlayService()) << "asked once, though it failed";
    EXPECT_EQ(services().interactiveSignIns, 1);

    // A signed-in player is never asked.
    start(true);
    // With the device's mark cleared, a refusal to ask can only come from the player being signed
    // in.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::GOOGLE_PLAY_NUF, 0);
    auto& again = engine::GameObject::create("slot").addComponent<ResultsSlot>();
    EXPECT_FALSE(again.GooglePlayService());
    EXPECT_EQ(services().interactiveSignIns, 0);
}

}  // namespace
}  // namespace hftest
