// The private and public user state services against the loopback fake: the stored copy, the
// revisions, loads, pushes, conflicts and both resolutions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/PrivateUserStateService.h"
#include "backend/PublicUserStateService.h"
#include "backend/ServicesFixture.h"
#include "backend/UserService.h"
#include "core/storage/KeyValueStorage.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;
using Tavlin::Core::Storage::KeyValueStorage;
using Sync = PrivateUserStateService::SyncState;

// Each test begins with a finished login, so the first synchronisation already has a session id to
// send. The tests then compare three views of one state: what the service holds in memory, what
// lies in key-value storage, and what the fake was sent.
class PrivateStateTest : public ServicesFixture {
  protected:
    // The replies have to be in place before the login, which waits for one of them. A fatal
    // failure in login() only returns from that helper, but gtest then skips the test body.
    void SetUp() override {
        ServicesFixture::SetUp();
        backend.serveServices();
        login();
    }
    void login() {
        // The callback ignores its arguments, so done means that the login was answered, not that
        // it was accepted.
        bool done = false;
        service<UserService>()->Login(
            [&](bool, std::shared_ptr<User>, const std::optional<RequestStatus>&) { done = true; }, "guid",
            "fake-guid-token");
        ASSERT_TRUE(pump([&] { return done; }));
    }
    std::shared_ptr<PrivateUserStateService> state() { return service<PrivateUserStateService>(); }
    // An untouched Outcome reads as LocalOnly, which is also what a malformed reply reports, so
    // calls is what tells "not called" from "called and failed".
    struct Outcome {
        int calls = 0;
        bool success = false;
        Sync sync = Sync::LocalOnly;
    };
    // The callback keeps a reference to o, so the Outcome has to outlive the operation. Both
    // dictionaries are ignored because the tests read LocalData and ServerData from the service
    // instead.
    PrivateUserStateService::SynchroniseFinished recorder(Outcome& o) {
        return [&o](bool ok, Sync s, const hf::VariantDict&, const std::optional<hf::VariantDict>&) {
            ++o.calls;
            o.success = ok;
            o.sync = s;
        };
    }
    // Runs one whole synchronisation. The service itself picks the request: a push when local
    // revisions are unconfirmed, otherwise a load. Tests steer it by editing the data or by
    // forcing a confirmed write first.
    Outcome sync(bool force = false) {
        Outcome o;
        auto op = state()->Synchronise(recorder(o), force);
        EXPECT_TRUE(pump([&] { return op->IsComplete; }));
        // Turns the loop a little past completion, so that a second callback would show up in the
        // count below.
        settle(2);
        EXPECT_EQ(o.calls, 1) << "finishes once";
        return o;
    }
    // Reads storage directly instead of asking the service, so a value that exists only in memory
    // cannot pass for a stored one.
    static std::string stored(const char* key) {
        std::string text;
        KeyValueStorage::TryGetValue<std::string>(key, text);
        return text;
    }
    static int storedSynced() {
        // Starts at -1 so that a flag that was not read differs from both real values, 0 for
        // unsynced and 1 for synced.
        std::int32_t v = -1;
        KeyValueStorage::TryGetValue<std::int32_t>(PrivateUserStateService::StorageCurrentSyncKey, v);
        return v;
    }
    // Memory, disc and confirmed server, in that order: "2/1/1" is an edit that is neither stored
    // nor confirmed yet.
    std::string revisions() {
        return std::to_string(state()->RevisionInMemory()) + "/" + std::to_string(state()->RevisionOnDisc()) +
               "/" + std::to_string(state()->RevisionConfirmedServer());
    }
};

// Taking the server's state raises all three revisions together, from 0/0/0 to 1/1/1, because the
// same step fills memory, writes the copy and counts as confirmed.
TEST_F(PrivateStateTest, AFirstLoadTakesTheServersStateAndStoresIt) {
    EXPECT_TRUE(state()->IsLocalUserStateEmpty());
    EXPECT_EQ(revisions(), "0/0/0");
    const Outcome o = sync();
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.sync, Sync::UpToDate);
    EXPECT_EQ(json(*lastMessage("/api/user/state/load").find("state")), R"("")");
    EXPECT_EQ(json(*lastMessage("/api/user/state/load").find("session_id")), R"("fake-session-0001")");
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":10})");
    EXPECT_EQ(state()->LocalDataKey(), "v1");
    EXPECT_EQ(revisions(), "1/1/1");
    EXPECT_EQ(stored(PrivateUserStateService::StorageCurrentDataKey), R"({"coins":10})");
    EXPECT_EQ(stored(PrivateUserStateService::StorageCurrentDataVersionKey), "v1");
    EXPECT_EQ(storedSynced(), 1);
    // The same version again: up to date.
    backend.reply("/api/user/state/load", {200, R"({"state":{"version":"v1","data":{"coins":11}}})"});
    // The edit alone would make the next synchronisation a push. The forced write records it as
    // confirmed, so a load goes out, and its v1 equals the version already held.
    state()->SetUserStateData("coins", 11);
    state()->ForceLocalWriteWithConfirmedSync();
    const Outcome again = sync();
    EXPECT_EQ(again.sync, Sync::UpToDate);
    EXPECT_EQ(json(*state()->GetUserStateData("coins")), "11");
}

TEST_F(PrivateStateTest, AnEditIsPushedAndTheConfirmedVersionKept) {
    ASSERT_TRUE(sync().success);
    // The first edit raises the memory revision from 1 to 2. The second finds it already ahead of
    // the stored 1 and leaves it there.
    state()->SetUserStateData("coins", 20);
    state()->SetUserStateData("gems", 1);
    EXPECT_EQ(revisions(), "2/1/1") << "edits between two stores raise it once";
    const Outcome o = sync();
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.sync, Sync::UpToDate);
    // A push names the version the edits were based on, v1. The reply's v2 then becomes the local
    // key, and disc and server catch up with memory: 2/1/1 turns into 2/2/2.
    EXPECT_EQ(json(*lastMessage("/api/user/state/update").find("state")),
              R"({"version":"v1","data":{"coins":20,"gems":1}})");
    EXPECT_EQ(state()->LocalDataKey(), "v2");
    EXPECT_EQ(revisions(), "2/2/2");
    EXPECT_EQ(storedSynced(), 1);
    EXPECT_EQ(stored(PrivateUserStateService::StorageCurrentDataVersionKey), "v2");
}

// The revision numbers themselves do not survive a restart; what the service starts from follows
// the stored synced flag. An unsynced copy comes back as 1/1/0 and a synced one as 0/0/0.
TEST_F(PrivateStateTest, AStoredCopyOutlivesARestartAndAnUnsyncedOneIsPushedNext) {
    ASSERT_TRUE(sync().success);
    state()->SetUserStateData("coins", 30);
    state()->StoreLocalDataLocally();
    EXPECT_EQ(storedSynced(), 0);
    // Restarting offline means that the data and version checked next can only come from storage.
    restartOffline();
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":30})");
    EXPECT_EQ(state()->LocalDataKey(), "v1");
    // Memory had reached revision 2 before the restart, yet the count begins again at 1. Being one
    // ahead of the confirmed 0 is what makes the next synchronisation push.
    EXPECT_EQ(revisions(), "1/1/0");
    // Back online, logged in again: the next synchronisation pushes.
    backend.reply("/base/handshake", {200, handshakeReply(backend.url() + "/api")});
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(Tavlin::Core::NetworkStatus::Online);
    manager->m_connectAutomatically = true;
    ASSERT_TRUE(pump([&] { return manager->IsReady(); }));
    login();
    // Counted after the login and before the synchronisation, so an unchanged count shows that the
    // unsynced copy was pushed without a load first.
    const std::size_t loads = backend.count("/api/user/state/load");
    EXPECT_TRUE(sync().success);
    EXPECT_EQ(backend.count("/api/user/state/load"), loads);
    EXPECT_EQ(json(*lastMessage("/api/user/state/update").find("state")),
              R"({"version":"v1","data":{"coins":30}})");
    // A synced copy restarts at revision 0.
    restartOffline();
    EXPECT_EQ(revisions(), "0/0/0");
    EXPECT_EQ(state()->LocalDataKey(), "v2");
}

// The conflict here arrives as the answer to a push. The service keeps the server's 900 beside the
// local 40 until Resolve picks one. The Server choice already has all it needs in memory, so it
// completes inside the call and drops the held server copy.
TEST_F(PrivateStateTest, AConflictOnLoadResolvedByTheServerTakesItsDataAtOnce) {
    ASSERT_TRUE(sync().success);
    state()->SetUserStateData("coins", 40);
    state()->StoreLocalDataLocally();
    // Local edits not confirmed, the server moved on.
    backend.reply("/api/user/state/update", {200, R"({"conflict":{"version":"v9","data":{"coins":900}}})"});
    Outcome pushed = sync();
    EXPECT_FALSE(pushed.success);
    EXPECT_EQ(pushed.sync, Sync::ConflictedServer);
    ASSERT_TRUE(state()->ServerData());
    EXPECT_EQ(json(*state()->ServerData()), R"({"coins":900})");
    // Taken just before Resolve, so that an equal total afterwards proves nothing was sent.
    const std::size_t sent = backend.requests().size();
    Outcome resolved;
    auto op = state()->Resolve(PrivateUserStateService::ResolveChoice::Server, recorder(resolved));
    EXPECT_TRUE(op->IsComplete) << "before Resolve returns";
    EXPECT_EQ(resolved.calls, 1);
    EXPECT_TRUE(resolved.success);
    EXPECT_EQ(backend.requests().size(), sent) << "no request";
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":900})");
    EXPECT_EQ(state()->LocalDataKey(), "v9");
    EXPECT_FALSE(state()->ServerData());
    EXPECT_TRUE(state()->AllDataRevisionsSynced());
    EXPECT_EQ(storedSynced(), 1);
    EXPECT_EQ(stored(PrivateUserStateService::StorageCurrentDataKey), R"({"coins":900})");
}

// The Client choice sends the local 50 under v7, the version from the conflict, not under the v1
// it was based on. The reply carries only the new version v8, so the local data stays as it is.
TEST_F(PrivateStateTest, AConflictResolvedByTheClientSendsTheLocalDataUnderTheServersVersion) {
    ASSERT_TRUE(sync().success);
    // A load that finds another version while the local data is not synced.
    state()->SetUserStateData("coins", 50);
    backend.reply("/api/user/state/update", {200, R"({"conflict":{"version":"v7","data":{"coins":700}}})"});
    EXPECT_EQ(sync().sync, Sync::ConflictedServer);
    backend.reply("/api/user/state/resolve", {200, R"({"state":{"version":"v8"}})"});
    Outcome resolved;
    auto op = state()->Resolve(PrivateUserStateService::ResolveChoice::Client, recorder(resolved));
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_TRUE(resolved.success);
    EXPECT_EQ(resolved.sync, Sync::UpToDate);
    EXPECT_EQ(json(*lastMessage("/api/user/state/resolve").find("state")),
              R"({"version":"v7","data":{"coins":50}})");
    EXPECT_EQ(state()->LocalDataKey(), "v8");
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":50})");
}

// A load, unlike a push, reports a clash as ConflictedLocal: the local data has no server version
// behind it, while the server answers with v1. Neither side is overwritten until Resolve is
// called.
TEST_F(PrivateStateTest, ALoadOfAnotherVersionOverLocalDataIsAConflictKeepingBoth) {
    // Local data never based on a server version, recorded as synchronised.
    state()->SetUserStateData("coins", 5);
    // Without this the edit would be pushed, and no load would take place.
    state()->ForceLocalWriteWithConfirmedSync();
    EXPECT_TRUE(state()->AllDataRevisionsSynced());
    const Outcome o = sync();
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.sync, Sync::ConflictedLocal);
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":5})");
    ASSERT_TRUE(state()->ServerData());
    EXPECT_EQ(json(*state()->ServerData()), R"({"coins":10})");
    Outcome resolved;
    // The operation is not kept or waited for, since the Server choice has called the recorder by
    // the time Resolve returns.
    state()->Resolve(PrivateUserStateService::ResolveChoice::Server, recorder(resolved));
    EXPECT_EQ(resolved.sync, Sync::UpToDate);
    EXPECT_EQ(state()->LocalDataKey(), "v1");
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":10})");
}

// Two pushes overlap and are answered in reverse order. The late reply for 70 must not undo the
// confirmed 71, so its operation completes without data and its callback is not run.
TEST_F(PrivateStateTest, AStalePushReplyIsIgnoredAndOpenRepliesFailOnce) {
    ASSERT_TRUE(sync().success);
    state()->SetUserStateData("coins", 70);
    // The older push is held until the newer one has been answered.
    backend.respond("/api/user/state/update", [](const hftest::LoggedRequest& r) {
        hftest::FakeReply reply{200, R"({"state":{"version":"v2"}})"};
        // Picks the held push by its body: the one with 70 hangs, while the one with 71 is
        // answered at once.
        reply.hang = r.body.find(R"("coins":70)") != std::string::npos;
        return reply;
    });
    Outcome first, second;
    auto op1 = state()->Synchronise(recorder(first), false);
    state()->SetUserStateData("coins", 71);
    auto op2 = state()->Synchronise(recorder(second), false);
    // Under load the held push may reach the server after the newer one has been answered.
    ASSERT_TRUE(pump([&] { return op2->IsComplete && backend.inHandler() == 1u; }))
        << "the older push is still held";
    backend.releaseHangs();
    ASSERT_TRUE(pump([&] { return op1->IsComplete; }));
    // The second reply came first and confirmed the newer revision: the first is dropped.
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.calls, 0);
    EXPECT_FALSE(op1->Data);
    EXPECT_EQ(json(state()->LocalData()), R"({"coins":71})");

    // Each body is valid JSON of the wrong shape: no state, a state that is not an object, neither
    // state nor conflict, and a conflict without data. All four end as LocalOnly.
    struct Case {
        const char* path;
        const char* body;
    } cases[] = {{"/api/user/state/load", R"({"nothing":1})"},
                 {"/api/user/state/load", R"({"state":"v1"})"},
                 {"/api/user/state/update", R"({"nothing":1})"},
                 {"/api/user/state/update", R"({"conflict":{"version":"v3"}})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        backend.reply(c.path, {200, c.body});
        // Steers the synchronisation to the request under test: an edit leads to a push, a
        // confirmed write leads to a load.
        if (std::string(c.path).ends_with("update"))
            state()->SetUserStateData("coins", 80);
        else
            state()->ForceLocalWriteWithConfirmedSync();
        const Outcome o = sync();
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.sync, Sync::LocalOnly);
    }
    // A failed request leaves the stored copy as it was.
    const std::string copy = stored(PrivateUserStateService::StorageCurrentDataKey);
    backend.reply("/api/user/state/load", {500, "{}"});
    state()->ForceLocalWriteWithConfirmedSync();
    EXPECT_FALSE(sync(true).success);
    EXPECT_EQ(stored(PrivateUserStateService::StorageCurrentDataKey), copy);
}

// A version without data gives the client nothing to take. With an empty local state that counts
// as agreement; with one coin held locally it is a conflict, though there is no server copy to
// offer.
TEST_F(PrivateStateTest, AStateWithoutVersionOrDataIsUpToDateOnlyWhenTheLocalStateIsEmpty) {
    backend.reply("/api/user/state/load", {200, R"({"state":{"version":"v1"}})"});
    Outcome o = sync();
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.sync, Sync::UpToDate);
    state()->SetUserStateData("coins", 1);
    state()->ForceLocalWriteWithConfirmedSync();
    o = sync();
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.sync, Sync::ConflictedLocal);
    EXPECT_FALSE(state()->ServerData()) << "nothing is held from the server";
}

// Does not log in during set-up, because fetching public states needs no session. The test that
// sets a state logs in for itself.
class PublicStateTest : public ServicesFixture {
  protected:
    std::shared_ptr<PublicUserStateService> pub() { return service<PublicUserStateService>(); }
};

// Of the five entries only ids 1 and 3 are usable: id 2 lacks its state, "x" lacks its id, and 7
// is not an object. The list therefore has two members, and GetState(2) finds nothing.
TEST_F(PublicStateTest, FetchedStatesAreCachedAndBadEntriesSkipped) {
    EXPECT_EQ(pub()->FetchCurrentUserState(nullptr), nullptr) << "no user: nothing sent";
    EXPECT_EQ(pub()->GetCurrentUserState(), nullptr);
    backend.reply(
        "/api/public/user/state/get",
        {200, R"({"states":[{"id":1,"state":"one"},{"id":2},{"state":"x"},7,{"id":3,"state":"three"}]})"});
    std::vector<std::string> order;
    // Declared apart from the call because the callback reads op through a reference; it is
    // assigned by the time pump delivers the reply.
    std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<PublicUserStateService::StateList>>> op;
    op = pub()->FetchStates(
        {1, 2, 3}, [&](bool ok, const std::shared_ptr<PublicUserStateService::StateList>& l) {
            order.push_back(std::string(ok ? "callback " : "failed ") + std::to_string(l ? l->size() : 0));
            order.push_back(std::string("op ") + (op->IsComplete ? "complete" : "open"));
        });
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_EQ(order, (std::vector<std::string>{"callback 2", "op open"})) << "the callback comes first";
    EXPECT_EQ(json(*lastMessage("/api/public/user/state/get").find("users")), "[1,2,3]");
    EXPECT_FALSE(lastMessage("/api/public/user/state/get").contains("session_id"));
    ASSERT_TRUE(pub()->GetState(3));
    EXPECT_EQ(pub()->GetState(3)->State, "three");
    EXPECT_EQ(pub()->GetState(2), nullptr);
    backend.reply("/api/public/user/state/get", {500, "{}"});
    // A null callback is allowed; the operation still completes. The failed fetch leaves the
    // earlier "one" for user 1 in the cache.
    op = pub()->FetchStates({1}, nullptr);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_FALSE(op->Data) << "none on failure";
    EXPECT_EQ(pub()->GetState(1)->State, "one");
}

TEST_F(PublicStateTest, SettingTheCurrentUsersStateCachesItOnSuccess) {
    backend.serveServices();
    bool done = false;
    service<UserService>()->Login(
        [&](bool, std::shared_ptr<User>, const std::optional<RequestStatus>&) { done = true; }, "guid",
        "fake-guid-token");
    ASSERT_TRUE(pump([&] { return done; }));
    // The reply body carries no state, so what is cached afterwards is the text that was sent,
    // under the id 4242 from the login.
    backend.reply("/api/public/user/state/update", {200, "{}"});
    bool ok = false;
    auto op = pub()->SetCurrentUserState("hunting", [&](bool s) { ok = s; });
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(pub()->GetCurrentUserState());
    EXPECT_EQ(pub()->GetCurrentUserState()->State, "hunting");
    EXPECT_EQ(pub()->GetCurrentUserState()->UserID, 4242);
    EXPECT_EQ(json(*lastMessage("/api/public/user/state/update").find("state")), R"("hunting")");
}

}  // namespace
}  // namespace hftest
