/*
 * Drives leaderboard and friends replies through a Zentro and checks what ends up on an
 * OmbrelLeaderboard. Scores go straight into the client's own backend, a query is then issued for
 * the board the fixture holds, and the answer lands once frames run, so the tests read the board
 * after runFrames or runSeconds. One test skips that wait and hands built replies to the result
 * handler, which fills the board within the call. User id 7, set in the fixture, decides which
 * entry counts as the player's own.
 */
#include <gtest/gtest.h>

#include "backend/OmbrelLeaderboard.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "run/HeadlessRun.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using Entry = Zentro::LeaderboardEntry;
using hf::backend::StandInFault;

class ZentroLeaderboardTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = &hf::run::ensureAppRoot();
        z = hf::core::manager<Zentro>(*root);
        // A fatal failure here leaves SetUp before z is dereferenced, and gtest then skips the
        // test body.
        ASSERT_NE(z, nullptr);
        // The tests write 7 wherever an entry or a seeded score has to be the player's own.
        z->userId = 7;
        z->alias = "Me";
        board = std::make_shared<OmbrelLeaderboard>();
    }
    // Everyone's best on a board, as other players would have posted them.
    struct Seed {
        std::int64_t id;
        std::string alias;
        std::int64_t score;
    };
    void seed(const std::string& name, std::vector<Seed> scores) {
        // Posted directly to the backend, so the scores are in place for the next query without
        // running a frame.
        for (const auto& s : scores) z->backend.Post(name, s.id, s.alias, s.score);
    }
    void query(const std::string& name, int lines) {
        // Init comes before each query, which lets a test use the same board again: the no-answer
        // case expects resultsFilled to be false after an earlier read had filled it.
        board->Init(name, 1, lines);
        z->QueryLeaderboard(board);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        // GetEntry answers empty past the last entry, which ends the loop without asking for a
        // size. An entry reads like "Bo 500 #3": alias, score, rank.
        for (int i = 0; auto e = board->GetEntry(i); ++i)
            out.push_back(e->alias + " " + std::to_string(e->score) + " #" + std::to_string(e->rank));
        return out;
    }
    Hollowfield* root = nullptr;
    Zentro* z = nullptr;
    std::shared_ptr<OmbrelLeaderboard> board;
};

TEST_F(ZentroLeaderboardTest, AFriendsReadAnswersThePlayerAndFriendsBestFirstWithTheEntryToBeat) {
    // Stranger is left out of the friends but still holds place 2, so Bo is expected as #3
    // although second in the reply: ranks count the whole board.
    seed("distance", {{1, "Ana", 900}, {2, "Stranger", 800}, {3, "Bo", 500}, {4, "Cy", 100}});
    z->backend.friendIDs = {1, 3, 4};
    z->PostLeaderboardScore("distance", 300);
    // 250 is below the 300 already posted, so the expected line stays "Me 300 #4".
    z->PostLeaderboardScore("distance", 250);  // the board keeps the best
    query("distance", 30);
    // The query alone fills nothing; the answer needs the frame that follows.
    EXPECT_FALSE(board->resultsFilled);
    runFrames(1);
    ASSERT_TRUE(board->resultsFilled);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Ana 900 #1", "Bo 500 #3", "Me 300 #4", "Cy 100 #5"}));
    EXPECT_EQ(board->playerRank, 4);
    EXPECT_EQ(board->GetPlayerScore(), 300);
    // The entry to beat is the one ranked just above the player on the whole board.
    EXPECT_EQ(board->GetTargetScore(), 500);
    EXPECT_EQ(board->GetTargetName(), "Bo");
    EXPECT_EQ(board->GetTargetID(), "3");
    EXPECT_FALSE(board->IsFirst());
    // Four entries have indices 0 to 3, so index 4 is the first one past the end.
    EXPECT_FALSE(board->GetEntry(4));

    // Fewer lines asked: the reply stops there; the player ranked 4 has no target in it.
    query("distance", 2);
    runFrames(1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Ana 900 #1", "Bo 500 #3"}));
    EXPECT_EQ(board->GetPlayerScore(), -1);
    EXPECT_EQ(board->GetTargetScore(), -1);
}

TEST_F(ZentroLeaderboardTest, TheRankAndTargetFollowTheReplyEdgeCases) {
    // In the expected values, -1 means there is none: no rank, no own score or no entry to beat.
    struct Case {
        const char* what;
        nlohmann::json list;
        int rank;
        int playerScore;
        std::int64_t target;
        bool first;
    };
    const auto e = [](std::int64_t id, std::int64_t score, std::int64_t rank) {
        return nlohmann::json{
            {"alias", "u" + std::to_string(id)}, {"score", score}, {"user_id", id}, {"rank", rank}};
    };
    // In the case with two own entries, the first one in the reply has rank 6, so playerRank is 6.
    // Sorting by score puts the player's 80 ahead of the 10, giving 80. The target needs rank 5,
    // which both 70 and 90 hold, and the sorted order meets 90 first. A gap gives no target: rank
    // 5 without a rank 4 yields -1, even though someone is ranked 3.
    const Case cases[] = {
        {"empty list", nlohmann::json::array(), -1, -1, -1, false},
        {"player first", {e(7, 50, 1), e(2, 40, 2)}, 1, 50, -1, true},
        {"ranked 5, nobody ranked 4", {e(2, 90, 3), e(7, 10, 5)}, 5, 10, -1, false},
        {"two own entries: rank from the first in reply order, score after sorting",
         {e(7, 10, 6), e(3, 70, 5), e(7, 80, 2), e(4, 90, 5)},
         6,
         80,
         90,
         false},
        {"not an object among entries", {e(3, 20, 1), "junk", e(7, 10, 2)}, 2, 10, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board->Init("distance", 1, 30);
        // Called directly, so no request is pending and the checks below need no frame.
        z->QueryLeaderboardResult({true, "", nlohmann::json{{"status", "ok"}, {"leaderboard", c.list}}},
                                  *board);
        EXPECT_TRUE(board->resultsFilled);
        EXPECT_EQ(board->playerRank, c.rank);
        EXPECT_EQ(board->GetPlayerScore(), c.playerScore);
        EXPECT_EQ(board->GetTargetScore(), c.target);
        EXPECT_EQ(board->IsFirst(), c.first);
        // The size is taken from the stored scores and not from the reply, because an entry such
        // as "junk" is dropped on the way.
        EXPECT_FALSE(board->GetEntry(int(board->query.scores.size())));
    }
}

TEST_F(ZentroLeaderboardTest, FailedAndUnansweredReadsStillFillTheBoardWithNothing) {
    // The player has a real score here, so an empty board below comes from the fault and not from
    // missing data.
    seed("kills", {{7, "Me", 40}});
    struct Case {
        StandInFault fault;
        double waitSeconds;
        const char* error;
    };
    for (const Case c : {Case{StandInFault::TransportError, 0.02, "Could not connect to the server"},
                         Case{StandInFault::StatusError, 0.02, "Internal error"},
                         Case{StandInFault::NoAnswer, 15.1, "Timed out Ombrel side"}}) {
        SCOPED_TRACE(engine::name(c.fault));
        // One fault is queued for one query. The last read of the test is answered normally, which
        // shows that the faults have been used up by then.
        z->backend.faults.push_back(c.fault);
        query("kills", 30);
        if (c.fault == StandInFault::NoAnswer) {
            // The unanswered read must still be open after 14.9 seconds and closed after 15.1
            // more, so the timeout has to fall between 14.9 and 30 seconds.
            runSeconds(14.9);
            EXPECT_FALSE(board->resultsFilled);  // not timed out yet
        }
        runSeconds(c.waitSeconds);
        ASSERT_TRUE(board->resultsFilled);
        EXPECT_FALSE(board->GetEntry(0));
        EXPECT_EQ(board->playerRank, -1);
        if (c.fault != StandInFault::StatusError) {
            EXPECT_EQ(board->query.error, c.error);
        }
    }
    // The next read is answered again.
    query("kills", 30);
    runFrames(1);
    EXPECT_EQ(board->GetPlayerScore(), 40);
}

TEST_F(ZentroLeaderboardTest, AReplyForADroppedBoardIsIgnoredAndFriendsMapToSocialIds) {
    query("distance", 30);
    // The fixture lets go of its board while the request is still open. The frames must finish the
    // request without a board to fill and leave nothing pending.
    board.reset();  // "Destroying a OmbrelLeaderboard"
    runFrames(2);
    EXPECT_TRUE(z->pendingRequests.empty());

    z->QueryFriendsResult(
        {true, "",
         nlohmann::json{{"status", "ok"},
                        {"friends",
                         {{{"alias", "Ana"},
                           {"user_id", 1},
                           {"hasapp", true},
                           {"auths", {{{"auth_type", "email"}, {"auth_id", "a@x"}}}}},
                          {{"alias", "Ana2"},
                           {"user_id", 1},
                           {"hasapp", "yes"},
                           {"auths", {{{"auth_type", "facebook"}, {"auth_id", "fb1"}}}}}}}}});
    // Both entries carry user id 1 and both are kept. The assert stops the test before the
    // indexing below if one is missing.
    ASSERT_EQ(z->OmbrelFriends().size(), 2u);
    EXPECT_TRUE(z->OmbrelFriends()[0].hasQX);
    EXPECT_FALSE(z->OmbrelFriends()[1].hasQX);  // not a JSON boolean
    // The first friend of that id without a social login does not end the search.
    EXPECT_EQ(z->GetFacebookID(1), "fb1");
    // Id 2 is in no entry, so the lookup answers nullopt and not an empty string.
    EXPECT_EQ(z->GetFacebookID(2), std::nullopt);
    // A failed reply keeps the list.
    z->QueryFriendsResult({false, "Timed out Ombrel side", std::nullopt});
    EXPECT_EQ(z->OmbrelFriends().size(), 2u);
}

}  // namespace
}  // namespace hftest
