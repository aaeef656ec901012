// The inbox against the loopback fake: entries made into messages, the readers' filter, the two
// choice rules, failed queries, mark-read, and the full load the typed readers share.
#include <gtest/gtest.h>

#include "backend/ZentroFixture.h"
#include "core/util/Json.h"
#include "engagement/InboxReaders.h"
#include "engine/Log.h"

namespace hftest {
namespace {

// A reader that records what reaches it.
class RecordingReader : public OmbrelMessageReader {
  public:
    using OmbrelMessageReader::OmbrelMessageReader;
    // Only the flag is kept, one entry per call, so a test can check how often the reader was told
    // and with what. The completion callback is left uncalled, so nothing that waits for this
    // reader would be continued by it.
    void OnMessageRecived(bool successful, CompleteCallback) override { received.push_back(successful); }
    std::vector<bool> received;
};

// Keeps the list's order, so comparing the result with a literal checks order as well as
// membership. The pointers are followed without a check, so a list passed in must hold no null.
std::vector<std::string> guids(const OmbrelMessageList& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m->GUID);
    return out;
}

class InboxTest : public ZentroFixture {
  protected:
    // A query through a reader of its own; the callback's result, once it came.
    std::optional<bool> query(RecordingReader& reader) {
        // Left empty until the callback runs, so a callback that never came differs from one that
        // said false; comparing with true rejects both.
        std::optional<bool> result;
        reader.QueryMessages([&](bool ok) { result = ok; });
        // A copy of its own is needed because the reader resets m_currentOp to null once a result
        // is delivered; following the member inside the pump would then go through null.
        const auto op = reader.m_currentOp;
        EXPECT_TRUE(pump([&] { return op->IsComplete; }));
        return result;
    }
};

// Eight entries go in and three come out. A type given as text or with a fraction, a guid that is
// missing or empty, and an entry that is not an object each drop that entry alone; type 0 is
// accepted.
TEST_F(InboxTest, EntriesBecomeMessagesInReplyOrderAndUnusableOnesAreDropped) {
    boot();
    ASSERT_TRUE(loggedIn());
    // The crc is 2^32 + 1, one past what 32 bits can count, so keeping the low 32 bits leaves the
    // 1 expected further down.
    const std::string payload =
        R"({"guid":"p1","id":3,"url":"https://cdn.example.test/p.hfpack","hash":"h","alias":"sale","crc":4294967297,"version":2})";
    // The type of "full" is 4294967797, which is 2^32 + 501 and comes out as 501. The payload text
    // is spliced in unquoted because it is a nested object, not a string.
    inbox(
        {R"({"guid":"texttype","type":"501"})", R"({"guid":"zero","type":0})", R"({"type":502})",
         R"({"guid":"","type":502})", "5", R"({"guid":"fraction","type":501.5})",
         R"({"guid":"full","type":4294967797,"msg_id":12,"read":true,"expires":1.5e12,"data":{"a":1},"payload":)" +
             payload + "}",
         R"({"guid":"bare","type":506,"data":"not an object","payload":[]})"});
    RecordingReader reader(z);
    EXPECT_EQ(query(reader), true);
    ASSERT_TRUE(reader.CurrentMessages());
    const OmbrelMessageList& list = *reader.CurrentMessages();
    EXPECT_EQ(guids(list), (std::vector<std::string>{"zero", "full", "bare"}));
    const OmbrelMessage& full = *list[1];
    EXPECT_EQ(full.Type, 501) << "the low 32 bits of the type";
    EXPECT_EQ(full.UserMessageID, 12);
    EXPECT_TRUE(full.IsUserMessage());
    EXPECT_TRUE(full.IsRead);
    // 1.5e12 is a whole number in value, yet its written form decides: the field takes -1, the
    // same value "bare" shows when no expiry is given.
    EXPECT_EQ(full.ExpiryTimeSinceEpoch, -1) << "a number with an exponent is not an integer";
    ASSERT_TRUE(full.PayloadDescription);
    EXPECT_EQ(full.PayloadDescription->CRC, 1u);
    ASSERT_TRUE(full.Data);
    // A "data" that is text and a "payload" that is a list leave their fields unset instead of
    // dropping the message, unlike a bad guid or type.
    const OmbrelMessage& bare = *list[2];
    EXPECT_EQ(bare.UserMessageID, -1);
    EXPECT_FALSE(bare.IsUserMessage());
    EXPECT_FALSE(bare.Data);
    EXPECT_FALSE(bare.PayloadDescription);
    EXPECT_EQ(bare.ToString(),
              "[Message: GUID=bare, UserMessageID=-1, IsUserMessage=False, Type=506, ExpiryTime=-1, "
              "IsRead=False]");
}

// Version 3 passes and 4 does not. The platform must be exactly "ANDROID" or empty, so lower case
// fails. A condition whose member is absent does not exclude a message, and one without any data
// passes as well.
TEST_F(InboxTest, ReadersKeepOnlyMessagesForThisVersionAndPlatform) {
    boot();
    ASSERT_TRUE(loggedIn());
    struct Case {
        const char* guid;
        const char* data;
        bool kept;
    };
    const Case cases[] = {
        {"v3", R"({"OmbrelMessageVersion":3})", true},
        {"v4", R"({"OmbrelMessageVersion":4})", false},
        {"android", R"({"OmbrelMessagePlatform":"ANDROID"})", true},
        {"empty", R"({"OmbrelMessagePlatform":""})", true},
        {"lower", R"({"OmbrelMessagePlatform":"android"})", false},
        {"ios", R"({"OmbrelMessagePlatform":"IOS"})", false},
        {"nodata", nullptr, true},
    };
    // The expected guids are collected in the same pass as the entries, so they follow the table's
    // order and a new row needs no second edit.
    std::vector<std::string> entries, kept;
    for (const Case& c : cases) {
        // The row with null data gets an entry written by hand that has no "data" member at all,
        // which is a different case from an empty object.
        entries.push_back(c.data ? entry(c.guid, 502, c.data) : R"({"guid":"nodata","type":502})");
        if (c.kept) kept.push_back(c.guid);
    }
    inbox(entries);
    RecordingReader reader(z);
    EXPECT_EQ(query(reader), true);
    EXPECT_EQ(guids(*reader.CurrentMessages()), kept);
    // Every entry has type 502, so asking by that type must give the whole filtered list. For type
    // 501, which no entry has, the list form gives an empty list and the single form gives null.
    EXPECT_EQ(guids(reader.GetAllByType(502)), kept);
    EXPECT_TRUE(reader.GetAllByType(501).empty());
    EXPECT_EQ(reader.GetMessageByType(502)->GUID, "v3");
    EXPECT_EQ(reader.GetMessageByType(501), nullptr);
}

// Both rules skip versions above the limit of 3. The first needs a version above 0 and keeps the
// earlier message on a tie; the last also accepts 0 and moves to the later one.
TEST(InboxChoice, FirstHighestAndLastHighestPickTheirMessage) {
    struct Case {
        std::vector<int> versions;  // -100: no version member
        int firstHighest;           // index chosen, -1 none
        int lastHighest;
    };
    // In {2, 3, 3} the two 3s tie, giving index 1 for the first rule and 2 for the last. In {3, 4,
    // 2} the 4 is over the limit, so both choose index 0. A missing version gives the same results
    // as 0, while -1 is chosen by neither.
    const Case cases[] = {
        {{2, 3, 3}, 1, 2}, {{0}, -1, 0},      {{-100}, -1, 0}, {{-1}, -1, -1},
        {{3, 4, 2}, 0, 0}, {{1, 0, 1}, 0, 2}, {{}, -1, -1},    {{2, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        OmbrelMessageList list;
        for (int v : c.versions) {
            auto m = std::make_shared<OmbrelMessage>();
            // The size is read before the push, so each GUID is the message's own index and can be
            // turned back into a number after the choice.
            m->GUID = std::to_string(list.size());
            m->Data = hf::VariantDict{};
            // Data is set even for the -100 rows, so they exercise a missing member and not
            // missing data.
            if (v != -100) m->Data->set("OmbrelMessageVersion", v);
            list.push_back(m);
        }
        // A null result means nothing was chosen and becomes -1, matching the table.
        auto index = [&](const std::shared_ptr<OmbrelMessage>& m) { return m ? std::stoi(m->GUID) : -1; };
        EXPECT_EQ(index(OmbrelMessageReader::ChooseFirstHighest(list, 3)), c.firstHighest)
            << ::testing::PrintToString(c.versions);
        EXPECT_EQ(index(OmbrelMessageReader::ChooseLastHighest(list, 3)), c.lastHighest)
            << ::testing::PrintToString(c.versions);
    }
}

// What a failure does depends on whether a list was held before: without one the reader is not
// called at all, with one it hears false and the list stays.
TEST_F(InboxTest, AFailedQueryKeepsTheEarlierListAndAFirstFailureReachesNoReader) {
    boot();
    ASSERT_TRUE(loggedIn());
    // The status is 200, so it is the error object in the body that makes this query fail.
    backend.reply("/zentro/inbox/get", {200, R"({"error":{"code":1,"message":"no"}})"});
    RecordingReader reader(z);
    // The operation is started on z and handed to the reader with an empty callback, so the
    // outcome can be seen only through OnMessageRecived and the log.
    reader.RegisterQueryCallBack(z->QueryMessages(), {});
    const auto first = reader.m_currentOp;
    ASSERT_TRUE(pump([&] { return first->IsComplete; }));
    EXPECT_FALSE(first->IsSuccessful);
    EXPECT_FALSE(first->Messages);
    EXPECT_TRUE(reader.received.empty());
    EXPECT_TRUE(engine::Log::contains("OnQueryMessageComplete: No Messages"));
    EXPECT_EQ(reader.m_currentOp, first) << "the stop leaves the query set";

    inbox({entry("one", 501)});
    reader.RegisterQueryCallBack(z->QueryMessages(), {});
    // The failed first operation was still held, and registering again must replace it; after a
    // delivery the member is null.
    const auto second = reader.m_currentOp;
    ASSERT_TRUE(pump([&] { return second->IsComplete; }));
    EXPECT_EQ(reader.received, (std::vector<bool>{true}));
    EXPECT_EQ(reader.m_currentOp, nullptr);

    // Each way a query fails: the reader keeps "one" and hears false.
    const FakeReply failures[] = {
        {200, "[1,2]"}, {200, R"({"status":"ok"})"}, {200, "{}", "application/json", 0, false, true}};
    // The earlier list is never reset between rounds, so each row also shows that the failures
    // before it did no lasting harm. The received flags pile up, hence the look at the last one
    // only.
    for (const FakeReply& f : failures) {
        backend.reply("/zentro/inbox/get", f);
        reader.RegisterQueryCallBack(z->QueryMessages(), {});
        const auto op = reader.m_currentOp;
        ASSERT_TRUE(pump([&] { return op->IsComplete; })) << f.body;
        EXPECT_FALSE(op->IsSuccessful) << f.body;
        EXPECT_EQ(guids(*reader.CurrentMessages()), (std::vector<std::string>{"one"})) << f.body;
        EXPECT_EQ(reader.received.back(), false) << f.body;
    }
    // "messages" that is not a list: a success with an empty list.
    backend.reply("/zentro/inbox/get", {200, R"({"messages":{"guid":"x"}})"});
    // The empty list takes the place of "one", where the failures above had left it standing.
    EXPECT_EQ(query(reader), true);
    EXPECT_TRUE(reader.CurrentMessages()->empty());
}

// The limit is bracketed: still pending at 15.0 seconds, failed once the clock stands at 15.5.
TEST_F(InboxTest, AnInboxTransferThatNeverEndsFailsAfterTheRequestTimeout) {
    boot();
    ASSERT_TRUE(loggedIn());
    backend.reply("/zentro/inbox/get", {200, "{}", "application/json", 0, true});
    const auto op = z->QueryMessages();
    // The clock is moved only after the fake has logged the request; moving it earlier could spend
    // the time before the transfer had begun.
    ASSERT_TRUE(pump([&] { return backend.count("/zentro/inbox/get") >= 2; }));
    clock->advance(15.0);
    // A few steps give a timeout that fires too early the chance to show before the operation is
    // checked.
    settle(3);
    EXPECT_FALSE(op->IsComplete);
    clock->advance(0.5);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_FALSE(op->IsSuccessful);
    // The client gave up on the transfer, but the fake is still holding its reply and has to be
    // told to let go.
    backend.releaseHangs();
}

// Ids 0 and -1 give a null operation, so a caller must check the result before using it.
TEST_F(InboxTest, OnlyUserMessagesAreMarkedReadWithTheirIdAfterTheBaseMembers) {
    boot();
    ASSERT_TRUE(loggedIn());
    OmbrelMessage m;
    for (std::int64_t id : {std::int64_t(0), std::int64_t(-1)}) {
        m.UserMessageID = id;
        EXPECT_EQ(z->MarkMessageRead(m), nullptr) << id;
    }
    // A request sent by mistake would need some steps to reach the fake, so the count of zero
    // means something only after this.
    settle(3);
    EXPECT_EQ(backend.count("/zentro/inbox/set_message_read"), 0u);
    // This is 2^53 + 1, the first positive whole number a double cannot hold. Passing through
    // floating point anywhere on the way would turn it into ...992.
    m.UserMessageID = 9007199254740993LL;
    const auto op = z->MarkMessageRead(m);
    ASSERT_TRUE(op);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_TRUE(op->IsSuccessful);
    // Marking returns an operation with the same Messages field as a query, but a success leaves
    // that field unset.
    EXPECT_FALSE(op->Messages);
    const auto requests = backend.requests();
    // The search runs over a local copy of the log, which must outlive the iterator used below.
    const auto it = std::find_if(requests.begin(), requests.end(), [](const LoggedRequest& r) {
        return r.path == "/zentro/inbox/set_message_read";
    });
    ASSERT_NE(it, requests.end());
    const hf::Variant env = Tavlin::Core::Json::Deserialize(it->body);
    // This is a reference into env, so env has to stay a named local for as long as msg is read.
    const hf::VariantDict& msg = env.asDict().find("msg")->asDict();
    std::vector<std::string> keys;
    for (const auto& [k, v] : msg) keys.push_back(k);
    // The keys are gathered in the dictionary's own order, so the test fails if "id" moves ahead
    // of the base members.
    EXPECT_EQ(keys, (std::vector<std::string>{"app_version", "session_id", "nonce", "id"}));
    EXPECT_EQ(msg.find("id")->asInt(), 9007199254740993LL);
    EXPECT_FALSE(m.IsRead) << "marking leaves the message as it was";
}

TEST_F(InboxTest, AFullLoadRunsTheSevenReadersInOrderOnOneSharedList) {
    boot();
    ASSERT_TRUE(loggedIn());
    // An assert and not an expect, because the casts below index slots 0 to 6 directly.
    ASSERT_EQ(z->messageReaders.size(), 7u);
    // One flag per slot, so a failure prints which position holds the wrong kind of reader. Adding
    // or moving a reader means changing this list and the count above.
    const std::vector<bool> order = {
        dynamic_cast<OmbrelMessageCoinStoreSale*>(z->messageReaders[0].get()) != nullptr,
        dynamic_cast<OmbrelMessageRareSets*>(z->messageReaders[1].get()) != nullptr,
        dynamic_cast<OmbrelMessageAdData*>(z->messageReaders[2].get()) != nullptr,
        dynamic_cast<OmbrelMessageBrandIntegration*>(z->messageReaders[3].get()) != nullptr,
        dynamic_cast<OmbrelMessageAnalytics*>(z->messageReaders[4].get()) != nullptr,
        dynamic_cast<OmbrelMessagePopups*>(z->messageReaders[5].get()) != nullptr,
        dynamic_cast<OmbrelMessageDonation*>(z->messageReaders[6].get()) != nullptr};
    EXPECT_EQ(order, std::vector<bool>(7, true));
    inbox({entry("a", 504, R"({"OmbrelMessageVersion":1})")});
    ASSERT_TRUE(reload());
    for (const auto& r : z->messageReaders) {
        // Equality would also hold if no reader had a list; the analytics check after the loop
        // shows that the message really arrived.
        EXPECT_EQ(r->CurrentMessages(), z->messageReaders[0]->CurrentMessages());
        EXPECT_EQ(r->m_currentOp, nullptr);
    }
    EXPECT_EQ(z->Reader<OmbrelMessageAnalytics>()->GetActiveAnalytics()->GUID, "a");
}

}  // namespace
}  // namespace hftest
