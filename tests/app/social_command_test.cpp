// The social network in a played session: the leaderboards screen's connect offer logs in
// through the stand-in, the friends selector sends an invitation, and the results board of the
// run that follows lists the friends with their pictures, cached under the data dir.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

using hftest::AppResult;
using hftest::has;
using hftest::runApp;

class SocialCommandTest : public ::testing::Test {
  protected:
    std::filesystem::path dataDir() const { return tmp_.path() / "data"; }
    AppResult menu(std::vector<std::string> presses) {
        std::vector<std::string> args{"--data-dir", dataDir().string(), "menu"};
        for (const std::string& p : presses) args.insert(args.end(), {"--press", p});
        return runApp(args, tmp_.path().string());
    }
    hftest::TempDir tmp_;
};

TEST_F(SocialCommandTest, AConnectFromTheBoardsLogsInInvitesAndTheNextRunsBoardShowsFriendsPictures) {
    const AppResult r =
        menu({"LeaderboardsButton", "buttons/ButtonConnect", "buttons/ButtonOk", "InviteButton",
              "Friends/Row0/Slot1/Cell/CellButton", "buttons/ButtonInvite", "BackButton", "PlayButton"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out,
                    "pressed buttons/ButtonConnect\nsocial network: logged in as Player\n"
                    "social network: 3 friends play, 5 to invite\n"))
        << r.out;
    EXPECT_TRUE(has(r.out,
                    "pressed buttons/ButtonInvite\nsocial network: invitation \"Run with me\" sent to 1 "
                    "friend: Danielle Kwan\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "the run: played by the auto-play")) << r.out;
    // The player's place among them depends on the run.
    const std::size_t board = r.out.find("results: leaderboard, ");
    ASSERT_NE(board, std::string::npos) << r.out;
    const std::string line = r.out.substr(board, r.out.find('\n', board) - board);
    EXPECT_TRUE(has(line, "friends list: logged in: ")) << line;
    for (const char* row : {"Player (picture profile:10001)", "Ana Lucía (picture profile:10002)",
                            "Bo Ekström (picture profile:10003)", "Chloé Martin (picture default_avatar)"})
        EXPECT_TRUE(has(line, row)) << line;
    // Pictures are cached per user; the silhouette never is.
    for (const char* id : {"10001", "10002", "10003"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dataDir() / ("fb" + std::string(id) + ".png"))) << id;
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "fb10004.png"));
    EXPECT_FALSE(has(r.out + r.err, "fake-social-token"));
}

TEST_F(SocialCommandTest, TheBoardsListTheFriendsAndTheSelectorShowsThoseToInvite) {
    const AppResult r =
        menu({"LeaderboardsButton", "buttons/ButtonConnect", "buttons/ButtonOk", "InviteButton"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        has(r.out, "popup: Popup_FriendsSelector\n  text   TXT_FB_INVITE_FRIENDS  \"Invite your friends\"\n"))
        << r.out;
    for (const char* name : {"Andrés Núñez", "Danielle Kwan", "Élodie Moreau", "Frank Adams", "Hannah Schön"})
        EXPECT_TRUE(has(r.out, std::string("/FirstName  \"") + name + "\"")) << name;
    EXPECT_TRUE(has(r.out, "buttons/ButtonSelectAll/SelectAllText  \"Select all\"")) << r.out;

    // The next start finds the player still logged in: the boards list the friends at once.
    const AppResult boards = menu({"LeaderboardsButton"});
    ASSERT_EQ(boards.status, 0) << boards.out << boards.err;
    EXPECT_FALSE(has(boards.out, "ButtonConnect")) << boards.out;
    EXPECT_TRUE(has(boards.out, "value_name  \"Ana Lucía\"")) << boards.out;
}

TEST_F(SocialCommandTest, DecliningTheOfferKeepsThePlayerOutAndInviteOffersItAgain) {
    const AppResult r =
        menu({"LeaderboardsButton", "buttons/ButtonCancel", "buttons/ButtonOk", "InviteButton"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(has(r.out, "social network: logged in")) << r.out;
    EXPECT_TRUE(has(r.out, "popup: Popup_FacebookConnect")) << r.out;
}

TEST_F(SocialCommandTest, AFriendCellThatIsNotShownIsAClearMistake) {
    const AppResult r = menu({"LeaderboardsButton", "buttons/ButtonConnect", "buttons/ButtonOk",
                              "InviteButton", "Friends/Row1/Slot0/Cell/CellButton"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "hollowfield menu: no control Friends/Row1/Slot0/Cell/CellButton on the screen"))
        << r.err;
    EXPECT_FALSE(has(r.out, "invitation")) << r.out;
}

TEST_F(SocialCommandTest, TheResultsOfferComesAfterAFewGamesAndSpacesTheNextOnes) {
    const AppResult played = runApp({"--data-dir", dataDir().string(), "play", "--runs", "5", "--seed", "1"},
                                    tmp_.path().string());
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    // Offered at the fourth game's results (the session player declines it), not at the fifth.
    const std::size_t run4 = played.out.find("run 4: ");
    const std::size_t run5 = played.out.find("run 5: ");
    ASSERT_NE(run5, std::string::npos) << played.out;
    EXPECT_EQ(played.out.find("results: connect to facebook"),
              played.out.find("results: connect to facebook", run4));
    EXPECT_LT(played.out.find("results: connect to facebook"), run5) << played.out;
    EXPECT_EQ(played.out.find("results: connect to facebook", run5), std::string::npos) << played.out;

    // The next start does not offer it on the main menu; the boards' offer still logs in.
    const AppResult front = menu({});
    ASSERT_EQ(front.status, 0) << front.out << front.err;
    EXPECT_TRUE(has(front.out, "panel: MainMenu\n  button PlayButton")) << front.out;
    const AppResult r = menu({"LeaderboardsButton", "buttons/ButtonConnect", "buttons/ButtonOk"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "pressed buttons/ButtonConnect\nsocial network: logged in as Player")) << r.out;
    EXPECT_TRUE(has(r.out, "value_name  \"Bo Ekström\"")) << r.out;
}

}  // namespace
