// The game's backend client against the loopback fake: the login chain from boot, both roads'
// envelopes, the queued road's time-out, resume and network handling, the version check.
#include <gtest/gtest.h>

#include <regex>

#include "backend/OmbrelLeaderboard.h"
#include "backend/OmbrelManager.h"
#include "backend/RemoteConfigService.h"
#include "backend/WWWRequestManager.h"
#include "backend/Zentro.h"
#include "backend/ZentroFixture.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/app/Parameters.h"
#include "core/bridges/DevicePlatform.h"
#include "core/bridges/NetworkState.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Json.h"
#include "engine/Log.h"
#include "platform/PushMessaging.h"
#include "platform/SocialNetwork.h"
#include "run/HeadlessRun.h"
#include "store/PurchaseManager.h"

namespace hftest {
namespace {

using Tavlin::Core::NetworkStatus;
using Tavlin::Ombrel::Request;

// The client fixture's boot also records every login event.
class ZentroClientTest : public ZentroFixture {
  protected:
    // Stops when the base boot failed fatally, as z may then not be usable. The tests pump only
    // after the handler is added, so the very first login is recorded too.
    void boot(NetworkStatus network = NetworkStatus::Online) {
        ZentroFixture::boot(true, network);
        if (HasFatalFailure()) return;
        z->onLoggedIn.add([this](std::int64_t id) { loginEvents.push_back(id); });
    }
    // A count at the fake only shows that a request arrived. The empty active list and the filled
    // lastInboxCount show that the replies have been handled as well, so tests may read the
    // client's state right after this.
    bool loginChainDone() {
        return pump([&] {
            return z->ZentroLoggedIn() && backend.count("/zentro/device/set") > 0 &&
                   backend.count("/zentro/inbox/get") > 0 && z->m_activeRequests.empty() &&
                   z->lastInboxCount.has_value();
        });
    }
    // Drops the eight characters of the common prefix: "/zentro/user/login" becomes "user/login".
    // The order is that of arrival at the fake.
    std::vector<std::string> zentroPaths() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests())
            if (r.path.starts_with("/zentro/")) out.push_back(r.path.substr(8));
        return out;
    }
    // The tests compare this list in order, so a field that moves fails just like one that is
    // absent.
    static std::vector<std::string> keys(const hf::VariantDict& d) {
        std::vector<std::string> out;
        for (const auto& [k, v] : d) out.push_back(k);
        return out;
    }
    // A body that does not parse to an object gives an empty dictionary instead of failing here.
    static hf::VariantDict envelopeOf(const LoggedRequest& r) {
        const hf::Variant v = Tavlin::Core::Json::Deserialize(r.body);
        return v.getDict() ? *v.getDict() : hf::VariantDict{};
    }
    // The result points into a copy of the log that the next call of last() on this thread
    // replaces, so copy the request before asking for another. It is null when the path was not
    // requested; the tests wait for the count before they dereference it.
    const LoggedRequest* last(const std::string& path) const {
        static thread_local std::vector<LoggedRequest> all;
        all = backend.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path) return &*it;
        return nullptr;
    }
    // The hash covers the exact "msg" text as it went out.
    static void expectSigned(const LoggedRequest& r) {
        // Checks one envelope from the outside: the body is parsed, its "msg" is serialised again,
        // and the hash is recomputed over that text with the shared secret.
        const hf::VariantDict env = envelopeOf(r);
        const std::string msgText = Tavlin::Core::Json::Serialize(*env.find("msg"));
        // Guards the round trip. If parsing and serialising changed a single character, the digest
        // below would cover other bytes than those that were sent.
        ASSERT_NE(r.body.find(msgText), std::string::npos);
        const Tavlin::Ombrel::HMACSHA1 signer(kZentroSecret);
        // HMAC-SHA1 yields 20 bytes, so the hash on the wire is 40 lower-case hex digits.
        const auto digest = signer.ComputeHash(msgText);
        EXPECT_EQ(env.find("hash")->asString(), Tavlin::Ombrel::LowerHex(digest.data(), digest.size()));
        EXPECT_EQ(env.find("key")->asString(), kZentroKey);
        // The nonce is 32 bytes written as 64 lower-case hex digits; only its form can be checked
        // here, not its value.
        EXPECT_TRUE(std::regex_match(env.find("msg")->asDict().find("nonce")->asString(),
                                     std::regex("[0-9a-f]{64}")));
    }

    // Holds one user id for each time the event was raised, so its size doubles as the number of
    // completed logins.
    std::vector<std::int64_t> loginEvents;
    static std::string json(const hf::Variant& v) { return Tavlin::Core::Json::Serialize(v); }
};

// Follows the whole chain that one boot sets off, then takes a sample request from each road. The
// two roads order their fields differently, so their envelopes are checked separately.
TEST_F(ZentroClientTest, BootLogsInThenAsksForConfigurationDeviceAndInboxWithSignedEnvelopes) {
    boot();
    ASSERT_TRUE(loginChainDone());
    EXPECT_EQ(z->GetUserId(), 4242);
    EXPECT_EQ(z->SupportGetZentroID(), "4242");
    EXPECT_EQ(loginEvents, (std::vector<std::int64_t>{4242}));
    EXPECT_TRUE(z->deviceRegistered);
    EXPECT_EQ(*z->lastInboxCount, 0u);
    // The login goes first; device and inbox ride separate connections, so either may land first.
    const std::vector<std::string> paths = zentroPaths();
    // A lower bound, since other requests may follow the login, the device and the inbox. Only the
    // login has a fixed place, the first.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths[0], "user/login");
    EXPECT_EQ(backend.count("/zentro/user/login"), 1u);
    EXPECT_GE(backend.count("/api/app_config/get"), 1u);

    // Queued road: "msg", "key", "hash"; the login goes without a session, later ones with it.
    const LoggedRequest login = *last("/zentro/user/login");
    EXPECT_EQ(keys(envelopeOf(login)), (std::vector<std::string>{"msg", "key", "hash"}));
    const hf::VariantDict loginMsg = envelopeOf(login).find("msg")->asDict();
    // There is no "session_id" among these keys, because the session only comes with the reply to
    // this very request.
    EXPECT_EQ(keys(loginMsg), (std::vector<std::string>{"login", "app_version", "nonce"}));
    const hf::VariantDict who = loginMsg.find("login")->asDict();
    EXPECT_EQ(keys(who), (std::vector<std::string>{"platform", "type", "id"}));
    EXPECT_EQ(who.find("type")->asString(), "guid");
    expectSigned(login);

    const LoggedRequest device = *last("/zentro/device/set");
    const hf::VariantDict deviceMsg = envelopeOf(device).find("msg")->asDict();
    EXPECT_EQ(keys(deviceMsg),
              (std::vector<std::string>{"device_id_type", "device_identifier", "device", "os_version",
                                        "device_type", "app_version", "nonce", "session_id"}));
    EXPECT_EQ(deviceMsg.find("session_id")->asString(), "fake-zentro-session");
    // The device is registered under the same id that the login sent, which ties the two together
    // on the backend.
    EXPECT_EQ(deviceMsg.find("device_identifier")->asString(), who.find("id")->asString());
    expectSigned(device);

    // Routine road: "key", "msg", "hash"; the session comes before the nonce.
    const LoggedRequest inbox = *last("/zentro/inbox/get");
    EXPECT_EQ(keys(envelopeOf(inbox)), (std::vector<std::string>{"key", "msg", "hash"}));
    EXPECT_EQ(keys(envelopeOf(inbox).find("msg")->asDict()),
              (std::vector<std::string>{"app_version", "session_id", "nonce"}));
    expectSigned(inbox);
}

// The id is read back from local storage and compared with every login that reached the fake, so a
// client that made a fresh id per login would fail on one of them.
TEST_F(ZentroClientTest, TheDeviceGuidIsAStoredUuidV4ReusedByEveryLoginAndNeverLogged) {
    boot();
    ASSERT_TRUE(loginChainDone());
    const std::string guid = PlayerProfile::GetLocalString(PlayerProfile::LocalId::GUID);
    // The fixed 4 is the UUID version, and [89ab] allows the four values that its variant bits can
    // take.
    EXPECT_TRUE(std::regex_match(
        guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << guid;
    // A reconnect of the manager logs in again with the same id, and raises the event again.
    auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>(*root);
    // Lowering and raising readiness stands for a reconnect of the manager without touching the
    // network state, and it is enough to make the client log in again.
    manager->SetIsReady(false);
    manager->SetIsReady(true);
    ASSERT_TRUE(pump([&] { return loginEvents.size() == 2 && z->m_activeRequests.empty(); }));
    for (const LoggedRequest& r : backend.requests()) {
        if (r.path != "/zentro/user/login") continue;
        EXPECT_EQ(envelopeOf(r).find("msg")->asDict().find("login")->asDict().find("id")->asString(), guid);
    }
    EXPECT_EQ(backend.count("/zentro/user/login"), 2u);
    // The id and the session identify the player to the backend, so neither may appear in any log
    // line.
    EXPECT_FALSE(engine::Log::contains(guid));
    EXPECT_FALSE(engine::Log::contains("fake-zentro-session"));
}

// The limit is strict: at exactly 15.0 seconds the request stays open, and at 15.01 it fails with
// OmbrelTimeOut. The fixture's clock is moved by hand, so the test does not really wait.
TEST_F(ZentroClientTest, QueuedRequestsTimeOutOnlyAfterMoreThanTheTimeout) {
    boot();
    ASSERT_TRUE(loginChainDone());
    // The last field sets hang: the fake takes the request but holds its reply until releaseHangs.
    backend.reply("/zentro/slow", {200, "{}", "application/json", 0, true});
    std::optional<Tavlin::Ombrel::RequestStatus> status;
    // Starts as true, so reading false later proves that the callback ran and found no data.
    bool hadData = true;
    auto request = std::make_shared<Request>("slow", [&](Request& r) {
        status = r.Status;
        hadData = r.ResponseData().has_value();
    });
    z->SendRequest(request);
    // The request has to reach the fake before the clock moves, or the wait would not be that of a
    // request in flight.
    ASSERT_TRUE(pump([&] { return backend.count("/zentro/slow") == 1; }));
    clock->advance(15.0);
    settle(3);
    EXPECT_FALSE(status.has_value()) << "exactly the time-out is not over it";
    clock->advance(0.01);
    settle(2);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->OmbrelError, Tavlin::Ombrel::Error::OmbrelTimeOut);
    EXPECT_FALSE(hadData);
    EXPECT_TRUE(z->m_activeRequests.empty());
    // The fake's handler is still holding the slow reply at this point, long after the client gave
    // up on it.
    backend.releaseHangs();
}

// Success and data are separate things. An error object counts as failed but can still be read, a
// page of HTML is failed without data, and only the plain object is both successful and readable.
TEST_F(ZentroClientTest, RepliesThatAreErrorsOrNotObjectsCompleteOnceWithoutHoldingOthers) {
    boot();
    ASSERT_TRUE(loginChainDone());
    backend.reply("/zentro/err", {200, R"({"error":{"code":1100,"message":"bad session"}})"});
    backend.reply("/zentro/html", {200, "<html>oops</html>", "text/html"});
    backend.reply("/zentro/ok", {200, R"({"status":"ok"})"});
    std::vector<std::string> done;
    for (const char* path : {"err", "html", "ok"})
        z->SendRequest(std::make_shared<Request>(path, [&done, path](Request& r) {
            done.push_back(std::string(path) + (r.IsSuccessful() ? " ok" : " failed") +
                           (r.ResponseData() ? " data" : ""));
        }));
    ASSERT_TRUE(pump([&] { return done.size() == 3; }));
    // The three replies may finish in any order, so the list is sorted before it is compared.
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done, (std::vector<std::string>{"err failed data", "html failed", "ok ok data"}));
    // Gives a second completion of any of the three time to appear; the size must still be 3.
    settle(3);
    EXPECT_EQ(done.size(), 3u);
}

// The limit is strict here as well: 60.0 seconds away reloads nothing, 61.0 reloads once. The
// counter is read straight after the resume, without pumping, so it counts queries started and not
// replies received.
TEST_F(ZentroClientTest, AResumeReloadsTheInboxOnlyAfterMoreThanSixtySeconds) {
    boot();
    ASSERT_TRUE(loginChainDone());
    const int before = z->inboxQueries;
    struct Case {
        double away;
        int reloads;
    };
    for (const Case c : {Case{60.0, 0}, Case{61.0, 1}}) {
        // Read anew in each round, so one case's reload does not count towards the next.
        const int start = z->inboxQueries;
        z->onApplicationPause(true);
        clock->advance(c.away);
        z->onApplicationPause(false);
        EXPECT_EQ(z->inboxQueries - start, c.reloads) << c.away;
    }
    EXPECT_EQ(z->inboxQueries, before + 1);
}

// No time passes between pause and resume, so this path does not depend on the sixty seconds that
// the inbox waits for. The flag is cleared when the resubmission starts, before any reply has been
// pumped.
TEST_F(ZentroClientTest, AResumeWithUnsentScoresResubmitsTheBests) {
    boot();
    ASSERT_TRUE(loginChainDone());
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::SCORES_SET_OFFLINE, 1);
    PlayerProfile::SetInt(PlayerProfile::CloudId::bestDistance, 1234);
    z->onApplicationPause(true);
    z->onApplicationPause(false);
    EXPECT_EQ(z->resubmissions, 1);
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SCORES_SET_OFFLINE), 0);
}

TEST_F(ZentroClientTest, ANetworkDropAndReturnLogsInAgain) {
    boot();
    ASSERT_TRUE(loginChainDone());
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(NetworkStatus::Offline);
    // Lets the client notice the drop before the network returns; the second login then follows
    // from the change back to online.
    settle(2);
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(NetworkStatus::Online);
    ASSERT_TRUE(pump([&] { return loginEvents.size() == 2; }));
    EXPECT_EQ(backend.count("/zentro/user/login"), 2u);
}

// The warning is about a condition and not about each attempt: two logins fail here, yet the log
// holds the line once.
TEST_F(ZentroClientTest, ABackendThatIsGoneLeavesTheClientOfflineWithOneWarning) {
    boot(NetworkStatus::Offline);
    settle(2);
    EXPECT_FALSE(z->ZentroLoggedIn());
    EXPECT_EQ(backend.count("/zentro/user/login"), 0u) << "no handshake while offline";
    // Online, the handshake works but the client's own backend does not answer.
    backend.reply("/zentro/user/login", {503, "down", "text/plain", 0, false, true});
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(NetworkStatus::Online);
    // Waiting for the active list to empty, and not just for the request to arrive, makes sure the
    // failure was handled before the next attempt starts.
    ASSERT_TRUE(
        pump([&] { return backend.count("/zentro/user/login") >= 1 && z->m_activeRequests.empty(); }));
    auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>(*root);
    // Provokes the second failed login, without which a single warning would prove nothing.
    manager->SetIsReady(false);
    manager->SetIsReady(true);
    ASSERT_TRUE(
        pump([&] { return backend.count("/zentro/user/login") >= 2 && z->m_activeRequests.empty(); }));
    EXPECT_FALSE(z->ZentroLoggedIn());
    EXPECT_EQ(engine::Log::count("the backend was not reached"), 1u);
}

// The configured "999.9.9" is stored as the number 99999. It is above the client's own version, so
// IsValidVersion drops to false and the update message is marked as not yet sent.
TEST_F(ZentroClientTest, ANewerServerVersionMarksTheClientOutdatedOnce) {
    const std::string cfg = R"({"resources":[{"resource_name":"VersionNumber","resource_version":"8",)"
                            R"("key_values":{"versionNumberAndroid":"999.9.9","WeaponDLCVersion":"3",)"
                            R"("WeaponDLCRevision":"1"}}]})";
    // Set before the boot because the login chain itself asks for the configuration.
    backend.reply("/api/app_config/get", {200, cfg});
    boot();
    ASSERT_TRUE(loginChainDone());
    // The login chain does not wait for the configuration reply, so this does, by watching the
    // stored version leave 0.
    ASSERT_TRUE(
        pump([&] { return PlayerProfile::GetLocalInt(PlayerProfile::LocalId::LATEST_VERSION) != 0; }));
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::LATEST_VERSION), 99999);
    EXPECT_EQ(PlayerProfile::GetLocalString(PlayerProfile::LocalId::UPDATE_MESSAGE_SENT), "False");
    EXPECT_FALSE(root->IsValidVersion);
    // The same server version again changes nothing.
    root->IsValidVersion = true;
    // The flag was put back to true by hand. Handling the same 99999 a second time must leave it
    // alone, which shows that only a version differing from the stored one triggers the marking.
    z->OnConfigRetrieved(true);
    EXPECT_TRUE(root->IsValidVersion);
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

// The unsent flag set here is the same one that a resume looks at to decide whether the bests go
// out again, so a refused post is retried later even though the network was up throughout.
TEST_F(ZentroClientTest, ScorePostsGoOverTheWireAndAFailedOneSetsTheUnsentFlag) {
    boot();
    ASSERT_TRUE(loginChainDone());
    using Local = PlayerProfile::LocalId;
    // Cleared first, so that a 1 further down can only come from the refused post.
    PlayerProfile::SetLocalInt(Local::SCORES_SET_OFFLINE, 0);
    z->PostLeaderboardScore("distance", 300);
    // The active list is empty only once the reply has been handled, so the flag can be read right
    // after this.
    ASSERT_TRUE(
        pump([&] { return backend.count("/zentro/leaderboards/post") == 1 && z->m_activeRequests.empty(); }));
    const hf::VariantDict posted = envelopeOf(*last("/zentro/leaderboards/post")).find("msg")->asDict();
    // The score travels as text, "300", although the caller passes a number.
    EXPECT_EQ(json(*posted.find("leaderboards")), R"({"name":"distance","score":"300"})");
    EXPECT_EQ(PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE), 0);
    // The network is up but the backend refuses: the score is kept for later all the same.
    backend.reply("/zentro/leaderboards/post", {500, R"({"error":{"code":1001}})"});
    z->PostLeaderboardScore("distance", 310);
    ASSERT_TRUE(
        pump([&] { return backend.count("/zentro/leaderboards/post") == 2 && z->m_activeRequests.empty(); }));
    EXPECT_EQ(PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE), 1);
}

// The backend's list has three entries and is kept whole in OmbrelFriends. The game's own list is
// filtered from it and has only "pal" left.
TEST_F(ZentroClientTest, TheFriendListComesFromTheBackendAndTheGamesFriendsLeaveOutTheOwnAccount) {
    boot();
    ASSERT_TRUE(loginChainDone());
    // Set by hand because no social login runs in this test.
    z->facebookID = "fake-fb-1";
    z->QueryFriends();
    ASSERT_TRUE(pump([&] { return z->OmbrelFriends().size() == 3; }));
    // The client has no friends of its own to offer here, and it sends the field as null instead
    // of leaving it out.
    EXPECT_EQ(json(*envelopeOf(*last("/zentro/user/friends")).find("msg")->asDict().find("friends")), "null");
    std::vector<std::string> names;
    for (const auto& f : z->GetQXFriends()) names.push_back(f.alias);
    EXPECT_EQ(names, (std::vector<std::string>{"pal"}));
    EXPECT_EQ(z->GetFacebookID(7), std::optional<std::string>("fake-fb-7"));
    // A friend without a social id gives nullopt, not an empty text.
    EXPECT_EQ(z->GetFacebookID(9), std::nullopt);
}

// Each case feeds one reply through a real query and checks two results that can differ: the
// player's own rank, and the lines the board shows.
TEST_F(ZentroClientTest, ABoardReadFillsRanksFromTheBackendReply) {
    struct Case {
        const char* name;
        const char* reply;
        int rank;
        std::vector<std::string> lines;
    };
    // The player is user 4242, and a rank of -1 means that no own entry was found. Ranks are kept
    // as sent, so 3 and 5 stay 3 and 5 without a 4, and the stray 7 is skipped. With two own
    // entries the rank is 8, from the first in the reply, while the lines are ordered with rank 6
    // on top.
    const std::vector<Case> cases = {
        {"empty board", R"({"status":"ok","leaderboard":[]})", -1, {}},
        {"rank 1",
         R"({"status":"ok","leaderboard":[{"alias":"me","score":50,"user_id":4242,"rank":1},)"
         R"({"alias":"b","score":40,"user_id":2,"rank":2}]})",
         1,
         {"me 50 #1", "b 40 #2"}},
        {"rank 5 without rank 4",
         R"({"status":"ok","leaderboard":[{"alias":"a","score":90,"user_id":1,"rank":3},7,)"
         R"({"alias":"me","score":20,"user_id":4242,"rank":5}]})",
         5,
         {"a 90 #3", "me 20 #5"}},
        {"two own entries",
         R"({"status":"ok","leaderboard":[{"alias":"me","score":10,"user_id":4242,"rank":8},)"
         R"({"alias":"me","score":30,"user_id":4242,"rank":6}]})",
         8,
         {"me 30 #6", "me 10 #8"}},
        {"status not ok",
         R"({"status":"nope","leaderboard":[{"alias":"a","score":1,"user_id":1,"rank":1}]})",
         -1,
         {}},
    };
    boot();
    ASSERT_TRUE(loginChainDone());
    for (const Case& c : cases) {
        backend.reply("/zentro/leaderboards/get", {200, c.reply});
        auto board = std::make_shared<OmbrelLeaderboard>();
        // The 30 is the size of the board, which goes out as the text "30" in max_results.
        board->Init("distance", 1, 30);
        z->QueryLeaderboard(board);
        // A refused read fills the board too, just with no lines, so this wait also ends for the
        // case whose status is not ok.
        ASSERT_TRUE(pump([&] { return board->IsFilled(); })) << c.name;
        EXPECT_EQ(board->playerRank, c.rank) << c.name;  // the first own entry in reply order
        std::vector<std::string> lines;
        // The loop ends at the first index for which GetEntry gives nothing, so an empty board
        // yields an empty list.
        for (int i = 0; auto e = board->GetEntry(i); ++i)
            lines.push_back(e->alias + " " + std::to_string(e->score) + " #" + std::to_string(e->rank));
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    // Read after the loop, so this is the request of the last case; all cases ask for the same
    // board.
    const auto msg = envelopeOf(*last("/zentro/leaderboards/get")).find("msg")->asDict();
    EXPECT_EQ(json(*msg.find("leaderboards")),
              R"({"name":"distance","type":"user_and_friends","max_results":"30"})");
}

}  // namespace
}  // namespace hftest

// Social login and bind, device and push registration, and what a network return restarts.
namespace hftest {
namespace {

hf::platform::SocialNetwork& sdk() {
    return hf::platform::SocialNetwork::current();
}

class ZentroSocialTest : public ZentroClientTest {
  protected:
    // Puts the shared social SDK into a known state, initialised and with its login restored,
    // before any test boots the client.
    void SetUp() override {
        ZentroClientTest::SetUp();
        sdk().SetInitialised(true);
        sdk().RestoreLogin();
    }
    // The "type" of every "user/login" in arrival order, with the session each rode on.
    std::vector<std::string> logins() const {
        std::vector<std::string> out;
        for (const LoggedRequest& r : backend.requests()) {
            if (r.path != "/zentro/user/login") continue;
            const hf::VariantDict msg = envelopeOf(r).find("msg")->asDict();
            const hf::Variant* session = msg.find("session_id");
            // A device login reads "guid", a social login on an open session "facebook on
            // fake-zentro-session". One comparison of the list thus covers order, kind and
            // session.
            out.push_back(msg.find("login")->asDict().find("type")->asString() +
                          (session ? " on " + session->asString() : std::string()));
        }
        return out;
    }
    // Answers the social login with `social`; the device login as usual.
    void answerSocialLogin(FakeReply social) {
        // The handler tells the two logins apart by their body, as they share one path. It holds
        // its own copy of the reply, since the parameter is gone by the time a request arrives.
        backend.respond("/zentro/user/login", [social](const LoggedRequest& r) {
            if (r.body.find(R"("type":"facebook")") != std::string::npos) return social;
            return FakeReply{200, R"({"login":{"alias":"fake-alias","user_id":4242,"name":"Fake",)"
                                  R"("session_id":"fake-zentro-session"}})"};
        });
    }
};

// The social login is remembered while there is no backend session and sent once the device login
// has provided one. Only the wish to log in survives the wait: the callback passed in is not run
// later.
TEST_F(ZentroSocialTest, ASocialLoginBeforeTheDeviceLoginWaitsForItAndDropsTheCallback) {
    boot(NetworkStatus::Offline);
    int callbacks = 0;
    z->FacebookLoggedIn([&] { ++callbacks; });
    settle(3);
    EXPECT_TRUE(z->facebookLoggedIn);
    EXPECT_TRUE(zentroPaths().empty()) << "no backend login yet, nothing is sent";
    // Gives the resubmission that follows the social login a best score to post.
    PlayerProfile::SetInt(PlayerProfile::CloudId::bestDistance, 777);
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(NetworkStatus::Online);
    // postLoginBinds counts how often the steps after a successful social login ran; with the
    // active list empty as well, their requests have been answered too.
    ASSERT_TRUE(pump([&] { return z->postLoginBinds == 1 && z->m_activeRequests.empty(); }))
        << ::testing::PrintToString(logins()) << ::testing::PrintToString(zentroPaths());
    EXPECT_EQ(logins(), (std::vector<std::string>{"guid", "facebook on fake-zentro-session"}));
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(z->FacebookBound());
    EXPECT_EQ(z->facebookID, sdk().UserId());
    // The social reply brings its own session, which replaces the one from the device login.
    EXPECT_EQ(z->loginInfo->sessionID, "fake-zentro-social-session");
    EXPECT_EQ(loginEvents, (std::vector<std::int64_t>{4242, 4242})) << "the event follows both logins";
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::FACEBOOK_HAS_BEEN_BOUND), 1);
    // What follows a social login: the bests, the friends and the free zombie pack.
    EXPECT_EQ(z->resubmissions, 1);
    EXPECT_GE(backend.count("/zentro/leaderboards/post"), 1u);
    EXPECT_EQ(backend.count("/zentro/user/friends"), 1u);
    EXPECT_EQ(z->OmbrelFriends().size(), 3u);
    EXPECT_EQ(PlayerProfile::GetInt(PlayerProfile::CloudId::ZOMBIE_PACK_NAZI), 1);
    const LoggedRequest social = *last("/zentro/user/login");
    EXPECT_EQ(json(*envelopeOf(social).find("msg")->asDict().find("login")),
              R"({"platform":"Android","type":"facebook","token":"fake-social-token"})");
    EXPECT_FALSE(engine::Log::contains("fake-social-token"));
}

// With a session at hand the social login goes out directly. The callback belongs to that one
// call: the reconnect below repeats the login but leaves the count at 1.
TEST_F(ZentroSocialTest, ASocialLoginWhileLoggedInGoesAtOnceAndRunsTheCallback) {
    boot();
    ASSERT_TRUE(loginChainDone());
    int callbacks = 0;
    z->FacebookLoggedIn([&] { ++callbacks; });
    ASSERT_TRUE(pump([&] { return callbacks == 1 && z->m_activeRequests.empty(); }));
    EXPECT_EQ(logins(), (std::vector<std::string>{"guid", "facebook on fake-zentro-session"}));
    EXPECT_TRUE(z->FacebookBound());
    // A later device login (a reconnect) logs in socially again, without a callback.
    auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>(*root);
    manager->SetIsReady(false);
    manager->SetIsReady(true);
    ASSERT_TRUE(pump([&] { return z->postLoginBinds == 2 && z->m_activeRequests.empty(); }));
    // The reconnect's device login came in between and renewed the session, so the repeated social
    // login rides on that one and not on the earlier social session.
    EXPECT_EQ(logins().back(), "facebook on fake-zentro-session");
    EXPECT_EQ(callbacks, 1);
}

// When the backend answers but gives no usable login, the client tries once to bind the social
// account to the device's user. When no answer comes it does neither, and the callback is not run.
TEST_F(ZentroSocialTest, ARejectedSocialLoginBindsOnceAndATimedOutOneNever) {
    const FakeReply rejected{200, R"({"error":{"code":1200,"message":"unknown social account"}})"};
    // The last four fields are what is expected: bind requests sent, callbacks run, whether the
    // account counts as bound, and how often the steps after a login ran.
    struct Case {
        const char* name;
        FakeReply login;
        std::optional<FakeReply> bind;  // none: the standing bind reply
        std::size_t binds;
        int callbacks;
        bool bound;
        int postLoginBinds;
    };
    // In the first four cases the callback runs once, even when the bind fails. A bind reply
    // without a "login" marks the account as bound but does not start the follow-up steps, so its
    // last value is 0.
    const std::vector<Case> cases = {
        {"rejected, bound", rejected, std::nullopt, 1, 1, true, 1},
        {"no session in the reply", {200, R"({"login":{"user_id":4242}})"}, std::nullopt, 1, 1, true, 1},
        {"rejected, the bind fails", rejected, FakeReply{500, R"({"error":{"code":1001}})"}, 1, 1, false, 0},
        {"rejected, a bind reply without a login", rejected,
         FakeReply{200, R"({"facebook":{"id":"fake-fb-1"}})"}, 1, 1, true, 0},
        {"timed out", {200, "{}", "application/json", 0, true}, std::nullopt, 0, 0, false, 0},
    };
    boot();
    ASSERT_TRUE(loginChainDone());
    for (const Case& c : cases) {
        answerSocialLogin(c.login);
        // Applies to one bind request only, so the cases without a bind reply of their own get the
        // standing one.
        if (c.bind) backend.replyOnce("/zentro/user/bind", *c.bind);
        // All cases share one boot, so what the previous case left in the client is cleared by
        // hand.
        z->facebookID.clear();
        z->facebookBound = false;
        z->postLoginBinds = 0;
        // The fake's counts grow over all cases, so each case measures its own difference.
        const std::size_t bindsBefore = backend.count("/zentro/user/bind");
        const std::size_t loginsBefore = backend.count("/zentro/user/login");
        int callbacks = 0;
        z->FacebookLoggedIn([&] { ++callbacks; });
        // The login has to be at the fake before the clock moves, so that the time-out strikes a
        // request that was really sent.
        ASSERT_TRUE(pump([&] { return backend.count("/zentro/user/login") == loginsBefore + 1; })) << c.name;
        // 15.5 seconds is just over the 15 a queued request is given.
        if (c.login.hang) clock->advance(15.5);
        ASSERT_TRUE(pump([&] { return z->m_activeRequests.empty(); })) << c.name;
        settle(3);
        EXPECT_EQ(backend.count("/zentro/user/bind") - bindsBefore, c.binds) << c.name;
        EXPECT_EQ(callbacks, c.callbacks) << c.name;
        EXPECT_EQ(z->FacebookBound(), c.bound) << c.name;
        EXPECT_EQ(z->postLoginBinds, c.postLoginBinds) << c.name;
        if (c.binds > 0) {
            const hf::VariantDict msg = envelopeOf(*last("/zentro/user/bind")).find("msg")->asDict();
            // Unlike the social login, the bind sends no "platform".
            EXPECT_EQ(json(*msg.find("login")), R"({"type":"facebook","token":"fake-social-token"})")
                << c.name;
            // The bind goes out on the device login's session, which the failed social login has
            // left in place.
            EXPECT_EQ(msg.find("session_id")->asString(), "fake-zentro-session") << c.name;
        }
        backend.releaseHangs();
    }
    EXPECT_FALSE(engine::Log::contains("fake-social-token"));
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

class ZentroPushTest : public ZentroClientTest {
  protected:
    // The device plug-ins are installed before any test boots, because the boot's login already
    // leads to the push registration.
    void SetUp() override {
        ZentroClientTest::SetUp();
        device = hf::core::installDevicePlugins();
    }
    hf::core::InstalledPlugins device;
};

// The chain under test is: device login, accepted device registration, notifications switched on,
// token sent. The setting starts at 0, so the 1 seen later comes from that chain.
TEST_F(ZentroPushTest, ADeviceRegistrationEnablesNotificationsAndSendsTheTokenThroughOneSubscription) {
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED, 0);
    boot();
    ASSERT_TRUE(loginChainDone());
    ASSERT_TRUE(pump([&] { return backend.count("/zentro/device/register/apn") == 1; }));
    EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED), 1);
    const hf::VariantDict apn = envelopeOf(*last("/zentro/device/register/apn")).find("msg")->asDict();
    EXPECT_EQ(keys(apn), (std::vector<std::string>{"device_id_type", "device_identifier", "push_token",
                                                   "channel", "app_version", "nonce", "session_id"}));
    const std::string token = *hf::platform::PushMessaging::current().token;
    EXPECT_EQ(apn.find("push_token")->asString(), token);
    EXPECT_EQ(apn.find("device_identifier")->asString(),
              PlayerProfile::GetLocalString(PlayerProfile::LocalId::GUID));
    EXPECT_EQ(apn.find("channel")->asString(), "android");
    expectSigned(*last("/zentro/device/register/apn"));
    // Each device login registers again; the known token goes once more, not once per registration.
    auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>(*root);
    // Here login is the total expected on both paths, since each reconnect adds one device
    // registration and one token.
    for (std::size_t login = 2; login <= 3; ++login) {
        manager->SetIsReady(false);
        manager->SetIsReady(true);
        ASSERT_TRUE(pump([&] { return backend.count("/zentro/device/set") == login; }));
        ASSERT_TRUE(pump([&] { return backend.count("/zentro/device/register/apn") == login; }));
        // If every registration added another subscription, the token would go out several times
        // by the third login. This leaves time for such extras to reach the fake before the count
        // is checked.
        settle(5);
        EXPECT_EQ(backend.count("/zentro/device/register/apn"), login);
    }
    EXPECT_FALSE(engine::Log::contains(token));
}

// Only the status "ok" opens the way to push. Any other reply leaves the setting at 0, subscribes
// no handler and sends no token.
TEST_F(ZentroPushTest, ARegistrationThatIsNotOkStartsNoPushRegistration) {
    struct Case {
        const char* name;
        FakeReply reply;
        bool logged;
    };
    // The error case stands last because the log is searched as a whole: once its line is written,
    // a later case expecting no such line would fail.
    const std::vector<Case> cases = {
        {"status not ok", {200, R"({"status":"later"})"}, false},
        {"no status", {200, "{}"}, false},
        {"an error", {200, R"({"error":{"code":1001,"message":"no"}})"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerProfile::SetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED, 0);
        backend.reply("/zentro/device/set", c.reply);
        // Boots in the first round only, and after the reply has been set, since the boot's own
        // login sends the first registration.
        if (!z) boot();
        const std::size_t sets = backend.count("/zentro/device/set");
        // In the first round the boot's registration is still to come and the count is 0. Later
        // rounds need a reconnect to get one more.
        if (sets > 0) {
            auto* manager = hf::core::manager<Tavlin::Ombrel::OmbrelManager>(*root);
            manager->SetIsReady(false);
            manager->SetIsReady(true);
        }
        ASSERT_TRUE(pump(
            [&] { return backend.count("/zentro/device/set") == sets + 1 && z->m_activeRequests.empty(); }));
        // Leaves time for a token that should not be sent, as its absence is what the next check
        // claims.
        settle(5);
        EXPECT_EQ(backend.count("/zentro/device/register/apn"), 0u);
        EXPECT_EQ(PlayerProfile::GetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED), 0);
        EXPECT_FALSE(z->pushHandlerSubscribed);
        EXPECT_EQ(engine::Log::contains("Device info failed with error: "), c.logged);
    }
    // An empty token sends nothing.
    z->RegisterPushTokenInformation("");
    settle(3);
    EXPECT_EQ(backend.count("/zentro/device/register/apn"), 0u);
}

// This road builds its own message and learns the outcome from the reply: an error object is
// logged by its first key and value, here code and 7. It shares the path with the first road, so
// only the envelope tells which of them sent a request.
TEST_F(ZentroPushTest, TheSecondPushRoadSendsTheTokenOnTheRoutineRoadAndReadsItsReply) {
    boot();
    ASSERT_TRUE(loginChainDone());
    // The first road's registration goes first.
    ASSERT_TRUE(pump(
        [&] { return backend.count("/zentro/device/register/apn") == 1 && z->m_activeRequests.empty(); }));
    struct Case {
        FakeReply reply;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{200, R"({"status":"ok"})"}, "Push token successful"},
        {{200, R"({"error":{"code":7}})"}, "Push token failed with error key: code, value: 7"},
    };
    for (const Case& c : cases) {
        // Valid for one request, which is the one OnDeviceRegistration sends next.
        backend.replyOnce("/zentro/device/register/apn", c.reply);
        const std::size_t before = backend.count("/zentro/device/register/apn");
        z->OnDeviceRegistration("fake-push-token-second-road");
        ASSERT_TRUE(pump([&] { return engine::Log::contains(c.says); })) << c.says;
        EXPECT_EQ(backend.count("/zentro/device/register/apn"), before + 1);
    }
    // A reference is enough here, because last() is not called again before its final use.
    const LoggedRequest& sent = *last("/zentro/device/register/apn");
    EXPECT_EQ(keys(envelopeOf(sent)), (std::vector<std::string>{"key", "msg", "hash"}));
    // The token and device fields come after the nonce here, while the queued road puts them
    // first.
    EXPECT_EQ(keys(envelopeOf(sent).find("msg")->asDict()),
              (std::vector<std::string>{"app_version", "session_id", "nonce", "push_token", "device_id_type",
                                        "device_identifier"}));
    expectSigned(sent);
    // The Java side's answer arrives as a named message to the client's object.
    z->GetPushTokenAndroid();
    EXPECT_TRUE(engine::Log::contains("RegisterPushNotifications failed"))
        << "this activity has no such method";
    const std::size_t before = backend.count("/zentro/device/register/apn");
    // The method is addressed by its name as text, so the compiler would not notice a rename; the
    // result tells whether the message found its target.
    ASSERT_TRUE(
        z->gameObject().sendMessage("OnDeviceRegistration", std::string("fake-push-token-second-road")));
    ASSERT_TRUE(pump([&] { return backend.count("/zentro/device/register/apn") == before + 1; }));
    EXPECT_FALSE(engine::Log::contains("fake-push-token-second-road"));
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

// Replaces the reconnect with a counter, so the test sees that the store was asked without a real
// store behind it.
class CountingStore : public PurchaseManager {
    HF_BEHAVIOUR(CountingStore, PurchaseManager)

  public:
    void ReconnectToStore() override { ++reconnects; }
    int reconnects = 0;
};

// A network return hands the social plug-in and the store their restarts, with or without a
// backend to log in to.
class ZentroNetworkReturnTest : public ZentroClientTest, public ::testing::WithParamInterface<bool> {};

// The social plug-in and the store are restarted by the network's return itself, not by a login,
// so both have to happen in the run without a backend too.
TEST_P(ZentroNetworkReturnTest, RestartsTheSocialPlugInAndReconnectsTheStore) {
    const bool configured = GetParam();
    if (configured) {
        boot();
        ASSERT_TRUE(loginChainDone());
    } else {
        // Calls the base boot directly, because the one of this class always sets up a backend.
        ZentroFixture::boot(false);
        settle(2);
    }
    auto& store = engine::GameObject::create("store").addComponent<CountingStore>();
    // Registered under the base type, which is the type the client would look a store up by.
    hf::core::addManager<PurchaseManager>(*root, store);
    // Taken after the boot, which may have initialised the plug-in already; only the difference
    // counts.
    const int inits = hf::platform::SocialNetwork::current().initCalls();
    const std::size_t logins = backend.count("/zentro/user/login");
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(NetworkStatus::Offline);
    // Lets the offline state take effect on its own, so that a restart on the way down would show
    // before the network returns.
    settle(2);
    EXPECT_EQ(store.reconnects, 0) << "going offline restarts nothing";
    Tavlin::Core::NetworkState::Instance()->SetNetworkState(NetworkStatus::Online);
    settle(5);
    EXPECT_EQ(store.reconnects, 1);
    EXPECT_EQ(hf::platform::SocialNetwork::current().initCalls(), inits + 1);
    if (configured) {
        // Waits for one login more than at the start; the run without a backend must not have sent
        // any at all.
        EXPECT_TRUE(pump([&] { return backend.count("/zentro/user/login") == logins + 1; }));
    } else {
        EXPECT_EQ(backend.count("/zentro/user/login"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, ZentroNetworkReturnTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             // These names end the test's full name in place of 0 and 1; gtest
                             // requires them to be unique and without spaces.
                             return i.param ? "WithABackend" : "WithoutABackend";
                         });

}  // namespace
}  // namespace hftest
