// The leaderboard, inbox, reward, blob and cloud-identity services against the loopback fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/AWSServicesService.h"
#include "backend/BlobService.h"
#include "backend/LeaderboardService.h"
#include "backend/MessagingService.h"
#include "backend/RewardService.h"
#include "backend/ServicesFixture.h"
#include "backend/UserService.h"
#include "support/LogCapture.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;

// The manager is already online and ready when a test starts, but no account is logged in. A test
// that needs one calls login first, then replaces single replies of the fake as it goes.
class DataServicesTest : public ServicesFixture {
  protected:
    // The base part runs first because it starts the fake and completes the handshake; the service
    // replies are needed only by the requests that follow.
    void SetUp() override {
        ServicesFixture::SetUp();
        backend.serveServices();
    }
    // The callback sets the flag whether or not the login worked, so the wait ends either way and
    // the second check tells success from failure.
    void login() {
        bool done = false;
        service<UserService>()->Login(
            [&](bool, std::shared_ptr<User>, const std::optional<RequestStatus>&) { done = true; }, "guid",
            "fake-guid-token");
        ASSERT_TRUE(pump([&] { return done; }));
        ASSERT_TRUE(service<UserService>()->IsCurrentUserAuthenticated());
    }
    // A refused call returns a null operation. Testing it first turns that into a failed assertion
    // in the test instead of a null access inside pump.
    template <typename Op>
    bool wait(const Op& op) {
        return op && pump([&] { return op->IsComplete; });
    }
};

TEST_F(DataServicesTest, WithoutAnAuthenticatedAccountNothingIsSent) {
    // Each call below must be refused at once with a null operation, so callers have to test the
    // result before they wait on it. Services that are refused this way do not call back later
    // with an error.
    auto boards = service<LeaderboardService>();
    EXPECT_EQ(boards->PostScore(5, "distance", nullptr), nullptr);
    EXPECT_EQ(boards->RequestLeaderboard(LeaderboardService::ScoreRequestType::All, "distance", 10, nullptr),
              nullptr);
    EXPECT_EQ(boards->RequestLeaderboardRanks({1}, "distance", false, false, nullptr), nullptr);
    EXPECT_EQ(service<BlobService>()->GetBlobs("", nullptr), nullptr);
    EXPECT_EQ(service<BlobService>()->DeleteBlobs("t", std::nullopt, std::nullopt, nullptr), nullptr);
    EXPECT_EQ(service<AWSServicesService>()->LoginToCognito(nullptr), nullptr);
    settle(3);
    // The one request was made by the fixture's set-up; the frames run just before give a wrongly
    // sent request time to arrive.
    EXPECT_EQ(backend.requests().size(), 1u) << "the handshake alone";
}

TEST_F(DataServicesTest, APostReportsItsSubmissionsAndBadDataAsError1000) {
    login();
    auto boards = service<LeaderboardService>();
    // No reply is set for this post, so it is answered by the fake's own service, which echoes the
    // posted score as the high score.
    auto op = boards->PostScore(5395, "distance", nullptr);
    ASSERT_TRUE(wait(op));
    ASSERT_EQ(op->Data->Submissions().size(), 1u);
    EXPECT_EQ(op->Data->Submissions()[0].HighestScore, 5395);
    EXPECT_TRUE(op->Data->Submissions()[0].IsHighScore);
    EXPECT_FALSE(op->Data->Error);
    // Without metadata the key is left out altogether; the overload used next adds it as
    // score_metadata.
    EXPECT_EQ(json(*lastMessage("/api/leaderboards/post").find("leaderboards")),
              R"({"name":"distance","score":5395})");
    op = boards->PostScore(1, "distance", "meta-text", nullptr);
    ASSERT_TRUE(wait(op));
    EXPECT_EQ(json(*lastMessage("/api/leaderboards/post").find("leaderboards")),
              R"({"name":"distance","score":1,"score_metadata":"meta-text"})");

    // A complete submission. The third one in the first case lacks "highscore" and "partition", so
    // the result keeps the two before it and reports an error as well: submissions and an error
    // can be present together.
    const std::string entry = R"({"name":"a","rank":1,"highscore":true,"score":9,"partition":2})";
    struct Case {
        std::string body;
        std::size_t submissions;
        Error code;
        const char* text;
    } cases[] = {
        {R"({"submissions":[)" + entry + "," + entry + R"(,{"name":"c","rank":1,"score":3}]})", 2,
         Error::Unknown, "Bad Data on Leaderboard Response!"},
        {"{}", 0, Error::Unknown, "Bad Data on Leaderboard Response!"},
        {R"({"error":{"code":100001,"message":"nan"}})", 0, Error::LeaderboardScoreNotANumber, "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        backend.reply("/api/leaderboards/post", {200, c.body});
        std::shared_ptr<LeaderboardSubmitResult> seen;
        op = boards->PostScore(1, "a", [&](const std::shared_ptr<LeaderboardSubmitResult>& r) { seen = r; });
        ASSERT_TRUE(wait(op));
        // The callback gets the very object the operation holds, not a copy, so both ways of
        // reading the result agree.
        EXPECT_EQ(seen, op->Data);
        EXPECT_EQ(seen->Submissions().size(), c.submissions);
        ASSERT_TRUE(seen->Error);
        EXPECT_EQ(seen->Error->OmbrelError, c.code);
        EXPECT_EQ(seen->Error->Description.value_or(""), c.text);
        if (c.submissions) {
            EXPECT_EQ(seen->Submissions()[0].Partition, std::int16_t(2));
        }
    }
}

TEST_F(DataServicesTest, AReadKeepsGoodEntriesInOrderAndReadsTheResetFacts) {
    login();
    auto boards = service<LeaderboardService>();
    // Four entries arrive and two are kept: the second has no alias and the third is a bare
    // number. Bad entries are skipped without an error and without stopping the read.
    backend.reply(
        "/api/leaderboards/get",
        {200, R"({"leaderboard":[{"user_id":1,"score":50,"alias":"one","rank":1,"public_state":"hi"},
                                           {"user_id":2,"score":40,"rank":2},5,
                                           {"user_id":3,"score":30,"alias":"three","rank":3,"partition":4,"score_metadata":"m"}],
                            "meta":{"reset_time":"2027-01-05 10:00:00","reset_seconds":-1.5,"num_partition":6},
                            "user_partition":4})"});
    // The three flags are states, metadata and forced partition, in that order. The call passes
    // true, false, true, and the body checked below shows with_states true, score_metadata false
    // and force_get_partition true.
    auto op = boards->RequestLeaderboard(LeaderboardService::ScoreRequestType::UserAndFriends, "kills", 25,
                                         true, false, true, nullptr);
    ASSERT_TRUE(wait(op));
    const auto& r = *op->Data;
    ASSERT_EQ(r.Scores().size(), 2u);
    EXPECT_EQ(r.Scores()[0].Alias, "one");
    EXPECT_EQ(r.Scores()[0].PublicUserState.value_or(""), "hi");
    EXPECT_EQ(r.Scores()[1].Alias, "three");
    EXPECT_EQ(r.Scores()[1].Partition, std::int16_t(4));
    EXPECT_EQ(r.Scores()[1].ScoreMetaData.value_or(""), "m");
    // The fraction is cut towards zero, so -1.5 becomes -1 and not -2. A negative value also marks
    // the board as expired.
    EXPECT_EQ(r.ResetSeconds, -1);
    EXPECT_TRUE(r.IsExpired);
    EXPECT_EQ(r.ResetTime, (hf::DateTime{2027, 1, 5, 10, 0, 0}));
    EXPECT_EQ(r.NumPartitions, std::int16_t(6));
    EXPECT_EQ(r.UserPartition, std::int16_t(4));
    EXPECT_EQ(
        json(*lastMessage("/api/leaderboards/get").find("leaderboards")),
        R"({"name":"kills","type":"user_and_friends","max_results":25,"with_states":true,"force_get_partition":true,"score_metadata":false})");

    // Without meta, or with a reset time that does not parse: the defaults.
    for (const char* body :
         {R"({"leaderboard":[]})", R"({"meta":{"reset_time":"soon","reset_seconds":5}})"}) {
        backend.reply("/api/leaderboards/get", {200, body});
        // The last two flags are states and metadata, so false, true must appear as with_states
        // false and score_metadata true. The ranks replace the max_results of the other kind of
        // read.
        op = boards->RequestLeaderboardRanks({1, 5}, "kills", false, true, nullptr);
        ASSERT_TRUE(wait(op));
        // The second body does carry reset_seconds, but its reset time cannot be parsed. The
        // maximum date then stands for no known reset, and the board counts as not expired.
        // Neither body is treated as an error.
        EXPECT_EQ(op->Data->ResetTime, LeaderboardReadResult::kMaxDateTime) << body;
        EXPECT_FALSE(op->Data->IsExpired);
        EXPECT_FALSE(op->Data->Error);
    }
    EXPECT_EQ(json(*lastMessage("/api/leaderboards/get").find("leaderboards")),
              R"({"name":"kills","type":"ranks","with_states":false,"score_metadata":true,"ranks":[1,5]})");
    backend.reply(
        "/api/leaderboards/get",
        {200, R"({"error":{"code":80002},"leaderboard":[{"user_id":1,"score":1,"alias":"a","rank":1}]})"});
    // The reply holds an error and also a usable entry. The error wins: the entry is not read, so
    // callers never get scores from a failed request.
    op = boards->RequestLeaderboard(LeaderboardService::ScoreRequestType::TopScores, "kills", 5, nullptr);
    ASSERT_TRUE(wait(op));
    EXPECT_TRUE(op->Data->Scores().empty());
    EXPECT_EQ(op->Data->Error->OmbrelError, Error::MatchInvalidLeaderboard);
}

TEST_F(DataServicesTest, TheInboxReadsMessagesAndOnlyUserMessagesAreMarkedOnTheServer) {
    login();
    auto inbox = service<MessagingService>();
    // Six entries arrive and three are kept. Dropped are the one without a guid, the one whose
    // type is a string and the bare number; the rest keep their order.
    backend.reply(
        "/api/inbox/get",
        {200, R"({"messages":[{"guid":"m-1","type":1,"msg_id":5,"expires":99,"read":true,"data":{"t":"x"}},
                                        {"guid":"m-2","type":2}, {"type":3}, {"guid":"m-4","type":"1"}, 9,
                                        {"guid":"m-5","type":12,"payload":{"guid":"p","id":1,"url":"u","hash":"h","alias":"a","crc":4294967301,"version":2}}]})"});
    bool refreshed = false;
    auto op = inbox->RefreshMessages([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(wait(op));
    EXPECT_TRUE(refreshed);
    ASSERT_EQ(inbox->Messages().size(), 3u);
    const auto& first = *inbox->Messages()[0];
    EXPECT_EQ(first.UserMessageID, 5);
    EXPECT_TRUE(first.IsUserMessage());
    EXPECT_EQ(first.ExpiryTime, 99);
    EXPECT_TRUE(first.IsRead);
    EXPECT_EQ(json(*first.Data), R"({"t":"x"})");
    const auto& second = *inbox->Messages()[1];
    // A message without msg_id gets -1, and that is what makes it not a user message. Its missing
    // data stays null instead of becoming an empty dictionary.
    EXPECT_EQ(second.UserMessageID, -1);
    EXPECT_FALSE(second.IsUserMessage());
    EXPECT_FALSE(second.Data);
    EXPECT_EQ(second.ToString(),
              "[Message: GUID=m-2, UserMessageID=-1, IsUserMessage=False, Type=2, ExpiryTime=0, "
              "PayloadDescription=, IsRead=False]");
    ASSERT_TRUE(inbox->Messages()[2]->PayloadDescription);
    // The number sent is 4294967301, which is 2 to the 32nd plus 5. Only the low 32 bits are kept,
    // so 5 remains.
    EXPECT_EQ(inbox->Messages()[2]->PayloadDescription->CRC, 5u);
    EXPECT_EQ(inbox->Messages()[2]->Type, MessageTypes::MessageTypeCatalogue);

    // Not a user message: marked here, nothing sent.
    inbox->Messages()[1]->MarkMessageRead(nullptr);
    // No frame has run since the call, so the mark is set on the spot.
    EXPECT_TRUE(inbox->Messages()[1]->IsRead);
    std::vector<std::string> marked;
    backend.reply("/api/inbox/set_message_read", {200, "{}"});
    // to_string turns the bool into a number, so a success for message 5 is recorded as "1:5".
    inbox->Messages()[0]->MarkMessageRead(
        [&](bool ok, std::int32_t id) { marked.push_back(std::to_string(ok) + ":" + std::to_string(id)); });
    ASSERT_TRUE(pump([&] { return !marked.empty(); }));
    EXPECT_EQ(marked, std::vector<std::string>{"1:5"});
    // Exactly one request: the first message was reported, and the earlier local mark on the
    // second one sent nothing.
    EXPECT_EQ(backend.count("/api/inbox/set_message_read"), 1u);
    EXPECT_EQ(json(*lastMessage("/api/inbox/set_message_read").find("id")), "5");

    // A failed refresh keeps the list.
    backend.reply("/api/inbox/get", {500, "{}"});
    // The refresh operation still completes when the server fails. Its result is false and the
    // messages read before stay available.
    op = inbox->RefreshMessages(nullptr);
    ASSERT_TRUE(wait(op));
    EXPECT_FALSE(op->Data);
    EXPECT_EQ(inbox->Messages().size(), 3u);
}

TEST_F(DataServicesTest, SendingAMessageAddsThePushOnlyWithTitleAndText) {
    login();
    auto inbox = service<MessagingService>();
    backend.reply("/api/inbox/user_send_user_message", {200, "{}"});
    struct Case {
        const char* title;
        const char* message;
        const char* deeplink;
        const char* push;  // the "push_notification" sent; null: none
    } cases[] = {
        {"Hi", "", "", nullptr},
        {"Hi", "Come back", "", R"({"title":"Hi","message":"Come back"})"},
        {"Hi", "Come back", "app://x", R"({"title":"Hi","message":"Come back","deeplink":"app://x"})"}};
    // The cases differ only in title, text and link; content, receiver and expiry must be sent in
    // every one, with or without a push.
    for (const auto& c : cases) {
        // The callback writes the receiver's id on success and -1 on failure, so 77 shows both
        // that it ran and that it succeeded.
        std::int64_t sentTo = 0;
        auto op = inbox->SendUserMessageWithPush(
            77, hf::VariantDict{{"gift", 1}}, MessageTypes::MessageTypeInbox, 3, c.title, c.message,
            c.deeplink, [&](bool ok, std::int64_t id) { sentTo = ok ? id : -1; });
        ASSERT_TRUE(wait(op));
        EXPECT_EQ(sentTo, 77);
        const auto msg = lastMessage("/api/inbox/user_send_user_message");
        EXPECT_EQ(json(*msg.find("content")), R"({"gift":1})");
        EXPECT_EQ(json(*msg.find("user_id")), "77");
        EXPECT_EQ(json(*msg.find("expiry_days")), "3");
        // A null expectation means the key must be missing from the message, not present with an
        // empty value.
        if (c.push) {
            EXPECT_EQ(json(*msg.find("push_notification")), c.push);
        } else {
            EXPECT_FALSE(msg.contains("push_notification"));
        }
    }
}

TEST_F(DataServicesTest, RewardsAreClaimedAndCreated) {
    login();
    auto rewards = service<RewardService>();
    // The bare number is skipped, while an item with only a type is kept: its amount becomes 0 and
    // its data stays unset.
    backend.reply("/api/reward/award",
                  {200, R"({"items":[{"type":1,"amount":100,"data":"coins"},{"type":2},7]})"});
    std::shared_ptr<Reward> got;
    auto op = rewards->ClaimReward("fake-reward-guid", [&](const std::optional<RequestStatus>&,
                                                           const std::shared_ptr<Reward>& r) { got = r; });
    ASSERT_TRUE(wait(op));
    ASSERT_TRUE(got);
    ASSERT_EQ(got->Items().size(), 2u);
    EXPECT_EQ(got->Items()[0].Quantity, 100);
    EXPECT_EQ(got->Items()[0].Data.value_or(""), "coins");
    EXPECT_EQ(got->Items()[1].Quantity, 0);
    EXPECT_FALSE(got->Items()[1].Data);
    // On an error the operation still completes. The reward is empty and the status carries the
    // backend code, here the one for a reward claimed before.
    backend.reply("/api/reward/award", {200, R"({"error":{"code":30011}})"});
    op = rewards->ClaimReward("fake-reward-guid", nullptr);
    ASSERT_TRUE(wait(op));
    EXPECT_FALSE(op->Data.Reward);
    EXPECT_EQ(op->Data.RequestStatus->OmbrelError, Error::RewardAlreadyClaimed);

    // Success follows the request, not the guid: a 200 without a guid is a success with no id. A
    // failed request leaves a string in place where the second case has none, so an id being set
    // does not prove success.
    struct Case {
        FakeReply reply;
        bool success;
        std::optional<std::string> id;
    } cases[] = {{{200, R"({"guid":"fake-new-reward"})"}, true, "fake-new-reward"},
                 {{200, "{}"}, true, std::nullopt},
                 {{500, "{}"}, false, ""}};
    for (const auto& c : cases) {
        backend.reply("/api/reward/create", c.reply);
        // Starts as the opposite of the expected value, so the check passes only if the callback
        // really ran and set it.
        bool success = !c.success;
        auto created =
            rewards->CreateReward(4242, 3, 1, hf::Variant::dict({{"k", "v"}}),
                                  [&](bool ok, const std::optional<std::string>&) { success = ok; });
        ASSERT_TRUE(wait(created));
        EXPECT_EQ(success, c.success) << c.reply.body;
        EXPECT_EQ(created->Data, c.id) << c.reply.body;
    }
    // The message read back is from the last case, the failed one; the request is the same in all
    // three because only the reply differs.
    EXPECT_EQ(json(*lastMessage("/api/reward/create").find("reward")),
              R"({"user":4242,"amount":3,"item":1,"data":{"k":"v"}})");
}

TEST_F(DataServicesTest, CloudIdentityAndBlobsNeverShowTheIdentityToken) {
    login();
    // Set up before the log level is raised, so the lines of every cloud-identity and blob request
    // below are captured.
    LogCapture log;
    // The fullest level logs the most, which makes it the strictest setting for the token check at
    // the end.
    manager->m_logLevel = OmbrelLogLevel::Full;
    auto aws = service<AWSServicesService>();
    std::shared_ptr<AWSServicesService::CognitoAuthDetails> details;
    auto op = aws->LoginToCognito([&](const auto& d, const auto&) { details = d; });
    ASSERT_TRUE(wait(op));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->IdentityID, "fake-identity");
    EXPECT_EQ(details->Token, "fake-identity-token");
    // The text form leaves the token out, so an object of this type can be logged whole.
    EXPECT_EQ(details->ToString(), "[CognitoAuthDetails: IdentityID=fake-identity, RoleARN=arn:fake:role]");
    // Each body lacks one part: the role, the token, then the credentials as a whole. All parts
    // are required, and a partial answer gives no details at all.
    for (const char* body :
         {R"({"aws_creds":{"IdentityId":"i","Token":"t"}})",
          R"({"aws_creds":{"IdentityId":"i"},"aws_role_arn":"r"})", R"({"aws_role_arn":"r"})"}) {
        backend.reply("/api/aws/login", {200, body});
        op = aws->LoginToCognito(nullptr);
        ASSERT_TRUE(wait(op));
        EXPECT_FALSE(op->Data) << body;
    }

    auto blobs = service<BlobService>();
    backend.reply("/api/blob/get_new", {200, R"({"path":"fake/new","id":3})"});
    // The details supply the identity for the request. Only the identity id is sent as
    // aws_identity, as the check below shows; the token is not used for it.
    auto fresh = blobs->GetNewBlob("photo", details, nullptr);
    ASSERT_TRUE(wait(fresh));
    ASSERT_TRUE(fresh->Data);
    EXPECT_EQ(fresh->Data->ToString(), "[BlobDescription: Path=fake/new, ID=3]");
    EXPECT_EQ(json(*lastMessage("/api/blob/get_new").find("aws_identity")), R"("fake-identity")");
    EXPECT_EQ(blobs->GetNewBlob("photo", nullptr, nullptr), nullptr) << "no credentials";

    // The second blob has no id and is dropped, so two of the three are listed.
    backend.reply("/api/blob/get",
                  {200, R"({"blobs":[{"path":"a","id":1},{"path":"b"},{"path":"c","id":2}]})"});
    auto listed = blobs->GetBlobs("", nullptr);
    ASSERT_TRUE(wait(listed));
    ASSERT_TRUE(listed->Data);
    EXPECT_EQ(listed->Data->size(), 2u);
    EXPECT_FALSE(lastMessage("/api/blob/get").contains("type"));
    backend.reply("/api/blob/get", {200, "{}"});
    listed = blobs->GetBlobs("photo", nullptr);
    ASSERT_TRUE(wait(listed));
    EXPECT_FALSE(listed->Data) << "none, not an empty list";
    EXPECT_EQ(json(*lastMessage("/api/blob/get").find("type")), R"("photo")");

    backend.reply("/api/blob/delete", {200, "{}"});
    // Ids and excluded ids are separate optional lists. The one passed as nullopt is left out of
    // the message, so the server does not see an empty list.
    auto deleted = blobs->DeleteBlobs("photo", std::vector<std::int32_t>{1, 2}, std::nullopt, nullptr);
    ASSERT_TRUE(wait(deleted));
    EXPECT_TRUE(deleted->Data);
    const auto del = lastMessage("/api/blob/delete");
    EXPECT_EQ(json(*del.find("ids")), "[1,2]");
    EXPECT_FALSE(del.contains("excluded_ids"));

    // Goes through every captured line for the two credentials the fake hands out, the identity
    // token and the session id. New logging in these services has to keep both out.
    for (const auto& line : LogCapture::lines()) {
        EXPECT_EQ(line.message.find("fake-identity-token"), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find("fake-session-0001"), std::string::npos) << line.message;
    }
    // Without this the loop above would also pass on an empty log and prove nothing.
    EXPECT_GT(log.count(), 0u);
}

}  // namespace
}  // namespace hftest
