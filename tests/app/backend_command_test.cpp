// The backend settings and "hollowfield backend ping" as a user meets them, against the
// loopback fake backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "AppRunner.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::FakeBackend;
using hftest::FakeReply;
// Runs the program with a command line against a loopback FakeBackend and checks the exit status,
// the printed text and the requests the fake logged. Each test has its own temporary directory,
// and runs that share it see what earlier runs saved. Replies and the settings file have to be in
// place before the program starts. The tests build up from the handshake and the settings file,
// through the boot services, to the client's logins, score posts, reminders and boards. Destroying
// a fake between runs is how a test takes the backend away.
constexpr auto run = hftest::runLine;

// Tests using this text expect the handshake at /base/handshake, while those using
// clientSettingsText prepare it at /api/handshake, so the two are not interchangeable.
std::string settingsFor(const FakeBackend& backend) { return backend.settingsText(false); }

std::filesystem::path write(const std::filesystem::path& file, const std::string& text) {
    // An ofstream does not create directories, and data/ may not exist yet when a test writes
    // data/backend.json before the first run.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the program is started.
    std::ofstream(file) << text;
    return file;
}

TEST(BackendPing, HandshakesAndPrintsTheAddressAndTheRoundTrip) {
    hftest::TempDir dir;
    FakeBackend backend;
    backend.reply("/base/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
    const auto file = write(dir.path() / "backend.json", settingsFor(backend));
    const auto r = run("backend ping --backend-config " + file.string(), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("address: " + backend.url() + "/api\n"), std::string::npos) << r.out;
    // The time differs from run to run, so only its shape is checked: digits, a point and exactly
    // one decimal, as in "round trip: 12.3 ms".
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(round trip: \d+\.\d ms)"))) << r.out;
    EXPECT_EQ(r.err, "");
    const auto log = backend.requests();
    // This has to stop the test when the count is wrong, because log[0] is read next and an empty
    // log has no first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/base/handshake");
    EXPECT_NE(log[0].body.find(R"("key":"fake-app-key")"), std::string::npos);
}

TEST(BackendPing, AFailedHandshakeSaysWhyAndExits1) {
    hftest::TempDir dir;
    FakeBackend backend;
    struct Case {
        FakeReply reply;
        const char* says;
    } cases[] = {
        {{500, "{}"}, "handshake failed: HTTPUnhandled, HTTP status 500"},
        {{200, R"({"address":"http://example.test/api"})"}, "the returned address was refused"},
        {{200, R"({"nothing":1})"}, "the reply has no address"},
    };
    // One settings file serves all the cases, since the fake's address stays the same and only its
    // reply changes.
    const auto file = write(dir.path() / "backend.json", settingsFor(backend));
    for (const auto& c : cases) {
        // Each case relies on the new reply taking the place of the one set for the same path in
        // the round before.
        backend.reply("/base/handshake", c.reply);
        const auto r = run("backend ping --backend-config " + file.string(), dir.path());
        // Status 1 means the backend could not be used; a settings file that cannot be used gives
        // 2, as the tests further down check.
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("ready"), std::string::npos) << r.out;
    }
}

// For ping, having no backend is a failure. Playing without settings is not: that exits 0, as a
// later test checks.
TEST(BackendPing, WithoutSettingsItIsOfflineAndExits1) {
    hftest::TempDir dir;
    const auto r = run("backend ping", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no backend settings"), std::string::npos) << r.err;
}

TEST(BackendSettingsFile, AnInvalidFileStopsEveryBootingCommandWithExit2) {
    hftest::TempDir dir;
    // This is well-formed JSON whose content is refused; broken syntax is tried separately at the
    // end of the test.
    const auto bad = write(dir.path() / "bad.json", R"({"server_url": "http://api.example.test"})");
    // The loop variable is a std::string, not a const char*, so that the options can be appended
    // to it with +.
    for (const std::string command : {"backend ping", "play --runs 1", "menu", "run --frames 1"}) {
        const auto r = run(command + " --backend-config " + bad.string(), dir.path());
        EXPECT_EQ(r.status, 2) << command << "\n" << r.out;
        EXPECT_NE(r.err.find("backend settings " + bad.string() + ": "), std::string::npos)
            << command << r.err;
    }
    // A file named on the command line must exist. Only when none is named does a missing file
    // mean playing offline.
    const auto missing =
        run("play --runs 1 --backend-config " + (dir.path() / "none.json").string(), dir.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    // The data dir's own file is read too.
    write(dir.path() / "data" / "backend.json", "{not json");
    // No --backend-config here, so the error can only come from the data directory's own
    // backend.json.
    const auto own = run("play --runs 1", dir.path());
    EXPECT_EQ(own.status, 2);
    EXPECT_NE(own.err.find("not valid JSON"), std::string::npos) << own.err;
}

TEST(BackendSettingsFile, APlayedSessionHandshakesWithTheDataDirsBackend) {
    hftest::TempDir dir;
    FakeBackend backend;
    backend.reply("/base/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
    write(dir.path() / "data" / "backend.json", settingsFor(backend));
    // No command word is given, and a session is played all the same. Its closing line starts with
    // "session:", where the tests that say "play" look for "summary:".
    const auto r = run("--runs 1", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("session: 1 of 1 runs played"), std::string::npos) << r.out;
    EXPECT_EQ(backend.count("/base/handshake"), 1u);
}

TEST(BackendSettingsFile, WithoutAFileTheGamePlaysOfflineAndSaysSoOnce) {
    hftest::TempDir dir;
    // The fake runs but no settings name it, so its request log must still be empty at the end.
    FakeBackend backend;
    // Two runs are played so that a notice repeated for each run would be counted twice and fail
    // the check.
    const auto r = run("play --runs 2 --max-seconds 5 --debug", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t n = 0;
    // Stepping one past each match is what ends the loop; searching again from the same position
    // would find the same match forever.
    for (std::size_t at = 0; (at = r.err.find("playing offline", at)) != std::string::npos; ++at) ++n;
    EXPECT_EQ(n, 1u) << r.err;
    EXPECT_TRUE(backend.requests().empty());
}

}  // namespace

namespace {

using hftest::FakeBackend;

// The fake plays the backend's services, and the settings file at `file` points at it.
void serveServices(FakeBackend& backend, const std::filesystem::path& file) {
    backend.serveServices();
    write(file, settingsFor(backend));
}

// No line of the program's output carries a token or the session.
void expectNoSecrets(const hftest::AppResult& r) {
    // Both streams are searched, as the tests often run with --debug. The social token and the
    // client's own session are not in this list, so tests that use them check for them separately.
    for (const char* secret :
         {"fake-session-0001", "fake-guid-token", "fake-push-token", "fake-identity-token"}) {
        EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << "\n" << r.out;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << secret << "\n" << r.err;
    }
}

TEST(BackendServices, BootReachesEveryServiceAndAnOfflineRestartKeepsTheConfiguration) {
    hftest::TempDir dir;
    // Declared outside the block so that the second run can use the same settings after the fake
    // they point at is gone.
    std::filesystem::path file;
    {
        FakeBackend backend;
        file = dir.path() / "backend.json";
        serveServices(backend, file);
        const auto r =
            hftest::runLine("backend services --debug --backend-config " + file.string(), dir.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Some of these stop early on purpose: "offset " ends before a number that changes from
        // run to run. Texts that end in a newline pin the rest of their line.
        for (const char* line : {"services: 11 started\n", "backend: ready\n", "time: synchronised, offset ",
                                 "configuration: 2 resources fetched: VersionNumber 7, Tuning 2\n",
                                 "user: logged in, backend id 4242, anonymous\n", "device: registered",
                                 "user state: UpToDate, 1 keys\n", "inbox: 2 messages\n"})
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        expectNoSecrets(r);
        // The login created an anonymous account, then logged in with its login; the device followed.
        for (const char* path :
             {"/base/handshake", "/api/time", "/api/app_config/get", "/api/user/login/create",
              "/api/user/login/login", "/api/device/set", "/api/user/state/load", "/api/inbox/get"})
            EXPECT_EQ(backend.count(path), 1u) << path;
    }
    // The backend is gone: the configuration kept from the last fetch is there, and the command
    // says it did not reach the backend.
    const auto offline = hftest::runLine("backend services --backend-config " + file.string(), dir.path());
    // The kept configuration is printed, yet the status is 1, because this command reports whether
    // the backend was reached.
    EXPECT_EQ(offline.status, 1) << offline.out;
    EXPECT_NE(
        offline.out.find("configuration: 2 resources kept from the last fetch: VersionNumber 7, Tuning 2\n"),
        std::string::npos)
        << offline.out;
    EXPECT_NE(offline.err.find("the backend was not reached"), std::string::npos) << offline.err;
    EXPECT_EQ(offline.out.find("backend: ready"), std::string::npos);
}

TEST(BackendServices, AFailingServiceSaysWhichAndExits1) {
    hftest::TempDir dir;
    FakeBackend backend;
    const auto file = dir.path() / "backend.json";
    serveServices(backend, file);
    // Set after serveServices so that it is the reply in force for this path. The HTTP status
    // stays 200; the failure is only in the body's error code, which the program names
    // ExpiredSession.
    backend.reply("/api/user/login/login", {200, R"({"error":{"code":1101}})"});
    const auto r = hftest::runLine("backend services --backend-config " + file.string(), dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("the login failed (ExpiredSession)"), std::string::npos) << r.err;
    // A login that failed must not also be reported as done further down the output.
    EXPECT_EQ(r.out.find("user: logged in"), std::string::npos) << r.out;
    expectNoSecrets(r);
}

TEST(BackendServices, APlayedSessionAgainstTheServicesFakePlaysOnAndOffline) {
    hftest::TempDir dir;
    std::filesystem::path file = dir.path() / "backend.json";
    std::string first;
    {
        FakeBackend backend;
        serveServices(backend, file);
        const auto r = hftest::runLine(
            "play --runs 1 --max-seconds 20 --debug --backend-config " + file.string(), dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("summary: 1 of 1 runs played"), std::string::npos) << r.out;
        EXPECT_EQ(backend.count("/base/handshake"), 1u);
        expectNoSecrets(r);
        first = r.out;
    }
    // The backend is gone: the game still plays, the same way.
    const auto offline = hftest::runLine(
        "play --runs 1 --max-seconds 20 --debug --backend-config " + file.string(), dir.path());
    // Unlike "backend services", which exits 1 when nothing answers, a played session counts as a
    // success without its backend.
    EXPECT_EQ(offline.status, 0) << offline.err;
    EXPECT_NE(offline.out.find("summary: 1 of 1 runs played"), std::string::npos) << offline.out;
    expectNoSecrets(offline);
}

}  // namespace

namespace {

using hftest::FakeBackend;

std::string clientSettingsText(const FakeBackend& backend) { return backend.settingsText(); }

// The fake plays the whole backend (the services and the client's own paths), and the settings
// file at `file` points at it.
void serveClient(FakeBackend& backend, const std::filesystem::path& file) {
    backend.serveServices();
    backend.serveZentro();
    // The handshake sends the program on to /api on this same fake, where serveServices answers
    // the service paths such as /api/time.
    backend.reply("/api/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
    write(file, clientSettingsText(backend));
}

// The "login" objects of the client's logins the fake received, in arrival order.
std::vector<std::string> loginTypes(const FakeBackend& backend) {
    std::vector<std::string> out;
    for (const auto& r : backend.requests()) {
        if (r.path != "/zentro/user/login") continue;
        const auto at = r.body.find(R"("type":")");
        // The marker "type":" is 8 characters long, so the value starts at at + 8. In
        // {"type":"guid"} the marker is at 1, the value at 9 and the closing quote at 13, which
        // gives a length of 13 - 1 - 8 = 4.
        if (at != std::string::npos) out.push_back(r.body.substr(at + 8, r.body.find('"', at + 8) - at - 8));
    }
    return out;
}

// Advances by one character, not by the length of the match, so overlapping matches count too:
// "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
}

// The board names of every score post the fake received, in arrival order.
std::vector<std::string> postedBoards(const FakeBackend& backend) {
    std::vector<std::string> out;
    for (const auto& r : backend.requests()) {
        if (r.path != "/zentro/leaderboards/post") continue;
        const auto at = r.body.find(R"("name":")");
        // The same slice as in loginTypes, as "name":" is also 8 characters long. Only the first
        // name in a body is taken, so each post adds at most one board.
        if (at != std::string::npos) out.push_back(r.body.substr(at + 8, r.body.find('"', at + 8) - at - 8));
    }
    return out;
}

TEST(BackendClient, APlayedSessionLogsInPostsItsBoardsAndResubmitsWhatAnOfflineSessionLeft) {
    hftest::TempDir dir;
    const std::filesystem::path file = dir.path() / "backend.json";
    // All three sessions use this same command and directory; what changes between them is the
    // backend behind the settings file.
    const std::string play = "play --runs 1 --seed 1 --debug --backend-config " + file.string();
    {
        FakeBackend backend;
        serveClient(backend, file);
        const auto r = hftest::runLine(play, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("summary: 1 of 1 runs played"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("backend: logged in as user 4242, no social account bound\n"), std::string::npos)
            << r.out;
        // Not logged in socially, the board shows the player's own best alone.
        EXPECT_NE(r.out.find("  results: leaderboard, rank 1, friends list: not signed in\n"),
                  std::string::npos)
            << r.out;
        // Comparing the whole list also proves that no social login was tried and that the device
        // login was not repeated.
        EXPECT_EQ(loginTypes(backend), (std::vector<std::string>{"guid"}));
        EXPECT_EQ(backend.count("/zentro/device/set"), 1u);
        EXPECT_EQ(backend.count("/zentro/inbox/get"), 1u);
        const auto boards = postedBoards(backend);
        // A run may post other boards as well, so this looks for one known board and does not
        // compare the list.
        EXPECT_NE(std::find(boards.begin(), boards.end(), "totaldistance"), boards.end()) << r.err;
        expectNoSecrets(r);
        EXPECT_EQ(r.err.find("fake-zentro-session"), std::string::npos);
    }
    // The backend is gone: the session plays on, says so once, and keeps the scores for later.
    write(file, clientSettingsText(FakeBackend()));
    const auto offline = hftest::runLine(play, dir.path());
    EXPECT_EQ(offline.status, 0) << offline.err;
    EXPECT_NE(offline.out.find("summary: 1 of 1 runs played"), std::string::npos) << offline.out;
    EXPECT_NE(offline.out.find("backend: not logged in; the game played offline\n"), std::string::npos)
        << offline.out;
    // Many requests may fail in a session without a backend, but the player is to be told once,
    // not once per request.
    EXPECT_EQ(occurrences(offline.err, "the backend was not reached"), 1u) << offline.err;
    {
        FakeBackend backend;
        // Writes the settings again as well, because the file still points at the fake that is
        // gone.
        serveClient(backend, file);
        const auto r = hftest::runLine(play, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        // The run's own posts, then the bests again.
        const auto boards = postedBoards(backend);
        // One post comes from this run and at least one more from the bests sent again, so a
        // single "totaldistance" would mean the offline scores were never resubmitted.
        EXPECT_GE(std::count(boards.begin(), boards.end(), "totaldistance"), 2) << r.err;
    }
}

TEST(BackendClient, ASavedSocialLoginLogsInSociallyAfterTheDeviceAndGrantsTheZombiePackOnce) {
    hftest::TempDir dir;
    const std::filesystem::path file = dir.path() / "backend.json";
    const std::string play =
        "play --runs 1 --seed 1 --debug --social-login --backend-config " + file.string();
    // Without a backend the social login binds nothing, so nothing is granted.
    const auto offline = hftest::runLine("play --runs 1 --seed 1 --social-login", dir.path());
    ASSERT_EQ(offline.status, 0) << offline.err;
    // The dump must not mention the pack at all, so the grant seen in the loop below cannot be
    // left over from this session.
    EXPECT_EQ(hftest::runLine("profile dump", dir.path()).out.find("ZOMBIE_PACK_NAZI"), std::string::npos);
    // Both starts use the same profile but a fresh fake, so the saved grant carries over while the
    // request counts begin again at zero.
    for (int start = 0; start < 2; ++start) {
        FakeBackend backend;
        serveClient(backend, file);
        const auto r = hftest::runLine(play, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("social network: a saved login was found\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("backend: logged in as user 4242, bound to the social account\n"),
                  std::string::npos)
            << r.out;
        // The results board is the backend's reply, and the rank the backend's.
        EXPECT_NE(
            r.out.find("  results: leaderboard, rank 3 on the backend's board, friends list: logged in: "
                       "fake-alias"),
            std::string::npos)
            << r.out;
        // The device login first; the social one rides on its session.
        EXPECT_EQ(loginTypes(backend), (std::vector<std::string>{"guid", "facebook"})) << r.err;
        // The fake accepts the social login, so there is nothing to bind. The next test covers the
        // refusal that leads to a bind.
        EXPECT_EQ(backend.count("/zentro/user/bind"), 0u);
        EXPECT_GE(backend.count("/zentro/user/friends"), 1u);
        for (const auto& q : backend.requests()) {
            if (q.path == "/zentro/user/login" && q.body.find(R"("type":"facebook")") != std::string::npos) {
                // The social login has to carry the session that the device login returned, which
                // is why the order of the two matters.
                EXPECT_NE(q.body.find(R"("session_id":"fake-zentro-session")"), std::string::npos) << q.body;
            }
        }
        // The pack is granted at the first social login of the profile only.
        EXPECT_EQ(occurrences(r.err, "Setting zombie new store icon to 1"), start == 0 ? 1u : 0u) << r.err;
        EXPECT_EQ(r.out.find("fake-social-token"), std::string::npos);
        EXPECT_EQ(r.err.find("fake-social-token"), std::string::npos);
        expectNoSecrets(r);
        const auto dump = hftest::runLine("profile dump", dir.path());
        ASSERT_EQ(dump.status, 0) << dump.err;
        // Still 1 after the second start, so the pack is kept and not added again.
        EXPECT_NE(dump.out.find(R"("ZOMBIE_PACK_NAZI": 1)"), std::string::npos) << dump.out;
        EXPECT_NE(dump.out.find(R"("NEW_STORE_CONTENT": 1)"), std::string::npos) << dump.out;
    }
}

TEST(BackendClient, ARejectedSocialLoginBindsTheSocialAccountOnce) {
    hftest::TempDir dir;
    const std::filesystem::path file = dir.path() / "backend.json";
    FakeBackend backend;
    serveClient(backend, file);
    // Device and social logins share one path, so a fixed reply cannot accept one and refuse the
    // other; the handler decides by the type in the body. It is installed after serveClient so
    // that it is the one in force.
    backend.respond("/zentro/user/login", [](const hftest::LoggedRequest& q) {
        if (q.body.find(R"("type":"facebook")") != std::string::npos)
            return FakeReply{200, R"({"error":{"code":1200,"message":"unknown social account"}})"};
        return FakeReply{
            200,
            R"({"login":{"alias":"fake-alias","user_id":4242,"name":"Fake","session_id":"fake-zentro-session"}})"};
    });
    const auto r = hftest::runLine(
        "play --runs 1 --seed 1 --debug --social-login --backend-config " + file.string(), dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The refused social login appears once, so the program goes on to bind and does not try the
    // login again.
    EXPECT_EQ(loginTypes(backend), (std::vector<std::string>{"guid", "facebook"}));
    ASSERT_EQ(backend.count("/zentro/user/bind"), 1u);
    for (const auto& q : backend.requests()) {
        if (q.path == "/zentro/user/bind") {
            // The token belongs in the request to the backend; the check at the end of the test
            // makes sure it does not also reach the log.
            EXPECT_NE(q.body.find(R"("token":"fake-social-token")"), std::string::npos) << q.body;
        }
    }
    // Binding ends in the same state as an accepted social login, with the same line printed.
    EXPECT_NE(r.out.find("backend: logged in as user 4242, bound to the social account\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err.find("fake-social-token"), std::string::npos);
}

TEST(BackendClient, ThePlayedDeviceRegistrationSendsThePushTokenAndQueuesTheReminders) {
    hftest::TempDir dir;
    const std::filesystem::path file = dir.path() / "backend.json";
    FakeBackend backend;
    serveClient(backend, file);
    // Offline, nothing allows the reminders.
    const auto offline = hftest::runLine("play --runs 1 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(offline.status, 0) << offline.err;
    const auto before = hftest::runLine("notifications --date 2027-01-05T12:00:00Z", dir.path());
    ASSERT_EQ(before.status, 0) << before.err;
    // Output that is not JSON cannot pass as an empty list: the parse then gives a discarded
    // value, whose size is 1, not 0.
    EXPECT_EQ(nlohmann::json::parse(before.out, nullptr, false).size(), 0u) << before.out;
    const auto r = hftest::runLine(
        "play --runs 1 --seed 1 --debug --date 2027-01-05T10:00:00Z --backend-config " + file.string(),
        dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(backend.count("/zentro/device/set"), 1u);
    // Stops the test if the request never came; the lookup below would otherwise return an empty
    // request and the body checks would fail with less to go on.
    ASSERT_EQ(backend.count("/zentro/device/register/apn"), 1u) << r.err;
    // The lambda returns a copy of the request, and binding it to a const reference keeps that
    // copy alive until the end of the test.
    const auto& apn = [&] {
        for (const auto& q : backend.requests())
            if (q.path == "/zentro/device/register/apn") return q;
        return hftest::LoggedRequest{};
    }();
    // The pattern has no closing quote, so a token that only begins with this text matches as
    // well.
    EXPECT_NE(apn.body.find(R"("push_token":"fake-push-token)"), std::string::npos) << apn.body;
    EXPECT_NE(apn.body.find(R"("channel":"android")"), std::string::npos) << apn.body;
    expectNoSecrets(r);
    // The registration allowed notifications: the reminders are on the device now.
    const auto after = hftest::runLine("notifications --date 2027-01-05T12:00:00Z", dir.path());
    ASSERT_EQ(after.status, 0) << after.err;
    // Same directory and same date as the earlier check that found none, so the two reminders come
    // from the session that registered the device.
    EXPECT_EQ(nlohmann::json::parse(after.out, nullptr, false).size(), 2u) << after.out;
}

TEST(BackendClient, TheFrontEndBoardsConnectLogsInSociallyAndListTheBackendsBoard) {
    hftest::TempDir dir;
    const std::filesystem::path file = dir.path() / "backend.json";
    FakeBackend backend;
    serveClient(backend, file);
    // Replaces the board with two known rows, one for another player and one for user 4242, who is
    // the one logged in.
    backend.reply(
        "/zentro/leaderboards/get",
        {200, R"({"status":"ok","leaderboard":[{"alias":"fake-rival","score":900,"user_id":7,"rank":2},)"
              R"({"alias":"fake-alias","score":300,"user_id":4242,"rank":3}]})"});
    // The presses are carried out in order: open the boards, choose to connect, then confirm. No
    // --social-login is given, so the social login can only come from these presses.
    const auto r = hftest::runLine(
        "menu --backend-config " + file.string() +
            " --press LeaderboardsButton --press buttons/ButtonConnect --press buttons/ButtonOk",
        dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The device login comes first here too, with the social one following it.
    EXPECT_EQ(loginTypes(backend), (std::vector<std::string>{"guid", "facebook"})) << r.err;
    EXPECT_GE(backend.count("/zentro/leaderboards/get"), 1u);
    // The rival's name is only in the reply set above, so seeing it shows that the list came from
    // the backend and not from the player's own scores.
    EXPECT_NE(r.out.find(R"(value_name  "fake-rival")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"(value_name  "fake-alias")"), std::string::npos) << r.out;
    expectNoSecrets(r);
    EXPECT_EQ(r.err.find("fake-social-token"), std::string::npos);
}

}  // namespace
