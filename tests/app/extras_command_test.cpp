// The device login and the cross-promotion in played sessions, against loopback fakes of the
// login, graph and cross-promotion hosts named in the data dir's extras.json; the page is shown
// by the web-view stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "AppRunner.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"
#include "support/SilentHost.h"

namespace {

using hftest::AppResult;
using hftest::FakeBackend;
using hftest::FakeReply;
using hftest::has;
using hftest::LoggedRequest;

// Each test drives the program's menu command and judges it by exit status, printed text and the
// requests the fake host logged. SetUp lays down the settings and the default replies; a test then
// adds the login behaviour or replaces a setting or reply before it calls menu. The data directory
// lasts for the whole test, so successive menu calls act as successive starts of one installation.
// The request log also spans those starts, which is why later checks count the requests of earlier
// ones.
constexpr const char* kToken = "fake-device-token-abc";
constexpr const char* kDeviceCode = "fake-device-code-xyz";

// A 1x1 PNG.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
    "\0\0\0\rIDATx\x9c"
    "c\xf8\x0f\0\0\x01\x01\0\x05\x18\xd8N\0\0\0\0IEND\xae"
    "B`\x82",
    67);

// Every test gets its own directory and fake host, so no stored token, closed page or poll count
// leaks between tests. The one host plays the login, graph and cross-promotion servers, told apart
// by path.
class ExtrasCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dataDir());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before any start reads it. The host's address is spliced in because it is known
        // only at run time.
        std::ofstream(dataDir() / "extras.json")
            << R"({"device_login": {"login_url": ")" << host_.url() << R"(/device/login", "graph_url": ")"
            << host_.url() << R"(/graph/me", "application_id": "fake-app-id",
              "permissions": ["public_profile", "email"]},
            "cross_promo": {"host": ")"
            << host_.url() << R"(", "page_hosts": ["promo.example.test"]},
            "allow_insecure_loopback": true})";
        // Answers with a name only when the bearer token is the one serveLogin hands out, so
        // "logged in as Player" proves that the token made the whole trip. The count check comes
        // first because at() throws on an absent header.
        host_.respond("/graph/me", [this](const LoggedRequest& r) {
            if (r.headers.count("authorization") == 0 ||
                r.headers.at("authorization") != std::string("Bearer ") + kToken)
                return FakeReply{401, R"({"error":{"message":"bad token"}})"};
            return FakeReply{200, R"({"name":"Player","picture":{"data":{"url":")" + host_.url() +
                                      R"(/graph/picture.png"}}})"};
        });
        host_.reply("/graph/picture.png", {200, kPng, "image/png"});
        // The page's host is the one listed under page_hosts, not the host that is queried. The id
        // 7 comes back later as last_id once the page has been closed.
        host_.reply("/xpromo/",
                    {200, R"({"ResponseObject":{"url":"https://promo.example.test/page/7","id":7}})"});
    }

    // The login host: the code, then `pending` polls answered "authorization_pending", then the token
    // (never, with a negative count).
    void serveLogin(int pending) {
        // One path serves both steps of the login, told apart by the type field in the body. The
        // count is captured by value because the handler runs after this function has returned.
        host_.respond("/device/login", [this, pending](const LoggedRequest& r) {
            if (has(r.body, "type=device_code"))
                return FakeReply{
                    200,
                    std::string(R"({"code":")") + kDeviceCode +
                        R"(","user_code":"FAKE-1234","verification_uri":"https://login.example.test/device",
                                         "expires_in":600,"interval":0.1})"};
            // With pending 1 the first poll sees 0 < 1 and is refused, the second sees 1 < 1 and
            // gets the token, leaving polls_ at 2. A negative count short-circuits, so polls_ then
            // stays at 0.
            if (pending < 0 || polls_++ < pending)
                return FakeReply{400, R"({"error":{"message":"authorization_pending"}})"};
            return FakeReply{200, std::string(R"({"access_token":")") + kToken + R"("})"};
        });
    }

    // Builds one command line, with the data directory and date before "menu" and one --press pair
    // per control, in the order given. The date stands in for the clock, so tests can place starts
    // hours or days apart.
    AppResult menu(std::vector<std::string> presses, const std::string& date = "2027-01-05T10:00:00Z") {
        std::vector<std::string> args{"--data-dir", dataDir().string(), "--date", date, "menu"};
        for (const std::string& p : presses) args.insert(args.end(), {"--press", p});
        return hftest::runApp(args, tmp_.path().string());
    }

    // Compares the path without its query; the query stays readable in target. The result holds
    // copies, in the order of the host's log.
    std::vector<LoggedRequest> requestsTo(const std::string& path) const {
        std::vector<LoggedRequest> out;
        for (const LoggedRequest& r : host_.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    // The number after "key=" in the query.
    static long long queryNumber(const std::string& target, const std::string& key) {
        std::smatch m;
        // The key must follow "?" or "&" and the digits must run to "&" or the end, so "id" does
        // not match inside "last_id". A missing or malformed number gives -999, which fails the
        // equality and lower-bound checks below. The key goes into the pattern unescaped, so it
        // must hold no regex characters.
        if (!std::regex_search(target, m, std::regex("[?&]" + key + "=(-?[0-9]+)(&|$)"))) return -999;
        return std::stoll(m[1]);
    }

    std::filesystem::path dataDir() const { return tmp_.path() / "data"; }

    hftest::TempDir tmp_;
    FakeBackend host_;
    // Counts token polls only, not the request for the code. It is atomic so that the handler may
    // count on another thread than the one reading it.
    std::atomic<int> polls_{0};
};

// The last press is the one that starts the login; the first two only open its intro panel.
const std::vector<std::string> kOpenLogin = {"SettingsButton", "DeviceLoginButton",
                                             "DeviceLogin/LoginIntroPanel/LoginButton"};

TEST_F(ExtrasCommandTest, TheCodePanelShowsTheCodeAndTheAddressWhileThePlayerHasNotApproved) {
    // Approval never comes, yet the program must still end normally and print the panel it was on.
    serveLogin(-1);
    const AppResult r = menu(kOpenLogin);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "DeviceLogin/ConfirmationCodePanel/value_code  \"FAKE-1234\"")) << r.out;
    EXPECT_TRUE(
        has(r.out, "DeviceLogin/ConfirmationCodePanel/value_url  \"https://login.example.test/device\""))
        << r.out;
    EXPECT_FALSE(has(r.out, "button DeviceLogin/LoginIntroPanel/LoginButton")) << "one panel at a time\n"
                                                                               << r.out;
    const auto login = requestsTo("/device/login");
    // One request for the code and at least one poll; further polls depend on timing. The
    // assertion stops the test before login[1] could be read out of range.
    ASSERT_GE(login.size(), 2u);
    EXPECT_EQ(login[0].method, "POST");
    // The permissions are joined in settings order with a comma, which form encoding turns into
    // %2C.
    EXPECT_EQ(login[0].body, "type=device_code&client_id=fake-app-id&scope=public_profile%2Cemail");
    EXPECT_EQ(login[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login[1].body, std::string("type=device_token&client_id=fake-app-id&code=") + kDeviceCode);
    // The device code travels in the body only, and is never printed.
    for (const auto& q : login) EXPECT_FALSE(has(q.target, kDeviceCode)) << q.target;
    // Only the user code is meant for the screen; the device code is what the polls exchange for
    // the token.
    EXPECT_FALSE(has(r.out + r.err, kDeviceCode));
}

TEST_F(ExtrasCommandTest, ALoginHostThatTakesTheConnectionAndNeverAnswersEndsOnTheErrorPanel) {
    // The connection is made, no answer ever comes.
    const hftest::SilentHost host;
    ASSERT_TRUE(host.ok());
    const std::string& silent = host.url();
    // Replaces the file from SetUp. Only the login and graph addresses move to the silent host;
    // the cross-promotion still gets its answers, so the stall belongs to the login alone.
    std::ofstream(dataDir() / "extras.json")
        << R"({"device_login": {"login_url": ")" << silent << R"(/device/login", "graph_url": ")" << silent
        << R"(/graph/me", "application_id": "fake-app-id", "permissions": ["public_profile"]},
            "cross_promo": {"host": ")"
        << host_.url() << R"(", "page_hosts": ["promo.example.test"]}, "allow_insecure_loopback": true})";
    ::setenv("HOLLOWFIELD_HTTP_STALL_SECONDS", "1", 1);
    // The stall limit is set just around this start, which keeps the wait short and leaves later
    // tests with the default.
    const AppResult r = menu(kOpenLogin);
    ::unsetenv("HOLLOWFIELD_HTTP_STALL_SECONDS");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "DeviceLogin/LoginErrorPanel/value_reason  \"no answer from the server\""))
        << r.out;
    EXPECT_FALSE(has(r.out, "DeviceLogin/LoadingPanel")) << "the loading panel is left\n" << r.out;
}

TEST_F(ExtrasCommandTest, ClosingOnTheCodePanelCancelsTheLoginAndStopsPolling) {
    serveLogin(-1);
    std::vector<std::string> presses = kOpenLogin;
    // This button sits on the code panel, so the press also needs the host's code reply to have
    // arrived.
    presses.push_back("DeviceLogin/ConfirmationCodePanel/CloseButton");
    const AppResult r = menu(presses);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Cancelling takes the same road as a failure: the same reason appears in the log line and on
    // the error panel, and the exit status stays 0.
    EXPECT_TRUE(has(r.out, "device login: failed: The login was cancelled")) << r.out;
    EXPECT_TRUE(has(r.out, "DeviceLogin/LoginErrorPanel/value_reason  \"The login was cancelled\"")) << r.out;
}

TEST_F(ExtrasCommandTest, AnApprovedLoginIsKeptInTheSecretStoreAndTheNextStartChecksItSilently) {
    serveLogin(1);
    const AppResult first = menu(kOpenLogin);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    // Both lines are matched as one string, so the pending answer between them must print nothing.
    EXPECT_TRUE(
        has(first.out,
            "device login: the code panel shows the code to enter at https://login.example.test/device\n"
            "device login: logged in as Player\n"))
        << first.out;
    EXPECT_TRUE(has(first.out, "DeviceLogin/LoginSuccessfulPanel/value_name  \"Player\"")) << first.out;
    EXPECT_EQ(polls_.load(), 2) << "one pending answer, then the token";
    // The token is in the owner-only secret store, not in the plain preferences.
    const auto secrets = dataDir() / "secrets.json";
    struct stat st {};
    // lstat does not follow a symbolic link, so the mode checked belongs to the entry itself.
    ASSERT_EQ(::lstat(secrets.c_str(), &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::stringstream text;
    text << std::ifstream(secrets).rdbuf();
    EXPECT_TRUE(has(text.str(), kToken));
    std::stringstream prefs;
    prefs << std::ifstream(dataDir() / "prefs.json").rdbuf();
    EXPECT_FALSE(has(prefs.str(), kToken));

    // The login button is not pressed this time, so the login line can come only from the stored
    // token.
    const AppResult second = menu({"SettingsButton", "DeviceLoginButton"});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_TRUE(has(second.out, "device login: the stored login was checked: logged in as Player"))
        << second.out;
    EXPECT_TRUE(has(second.out, "button DeviceLogin/LoginIntroPanel/LoginButton")) << "no panel change\n"
                                                                                   << second.out;
    const auto graph = requestsTo("/graph/me");
    // One request per start: the first fetches the name after the token arrives, the second checks
    // the stored token.
    ASSERT_EQ(graph.size(), 2u);
    for (const auto& g : graph) {
        EXPECT_EQ(g.target, "/graph/me?fields=name,picture");
        EXPECT_EQ(g.headers.at("authorization"), std::string("Bearer ") + kToken);
    }
    for (const AppResult* r : {&first, &second}) EXPECT_FALSE(has(r->out + r->err, kToken));
}

TEST_F(ExtrasCommandTest, TheCrossPromotionPageIsShownAtTheMainMenuAndAClosedOneIsNamedInTheNextQuery) {
    const AppResult first = menu({}, "2027-01-05T10:00:00Z");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_TRUE(has(first.out,
                    "cross-promotion: page 7 loading from promo.example.test\n"
                    "cross-promotion: page 7 shown\n"))
        << first.out;
    auto queries = requestsTo("/xpromo/");
    ASSERT_EQ(queries.size(), 1u);
    // This refers into queries, so it must not be used after queries is assigned again for the
    // third start.
    const std::string& q = queries[0].target;
    EXPECT_TRUE(has(q, "/xpromo/?games[]=Hollowfield&sessions=")) << q;
    // No page has been closed yet, so the id is 0 and the seconds are counted from the Unix epoch,
    // giving roughly the start date itself.
    EXPECT_EQ(queryNumber(q, "last_id"), 0) << q;
    const long long t1 = 1799143200;  // 2027-01-05T10:00:00Z
    EXPECT_GE(queryNumber(q, "seconds_since_last"), t1) << q;
    // The 30 seconds allow for the time between the start and the query.
    EXPECT_LE(queryNumber(q, "seconds_since_last"), t1 + 30) << q;
    EXPECT_TRUE(has(q, "&xpromo_version=2")) << q;

    // The next start (a day later): the page again, closed by the player this time.
    const AppResult second = menu({"CrossClose"}, "2027-01-06T10:00:00Z");
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_TRUE(has(second.out, "pressed CrossClose\ncross-promotion: page 7 closed by the player"))
        << second.out;

    // An hour after that: the query names page 7 and the seconds since it was closed.
    const AppResult third = menu({}, "2027-01-06T11:00:00Z");
    ASSERT_EQ(third.status, 0) << third.out << third.err;
    queries = requestsTo("/xpromo/");
    // One query from each of the three starts, so index 2 is the newest.
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queryNumber(queries[2].target, "last_id"), 7) << queries[2].target;
    const long long since = queryNumber(queries[2].target, "seconds_since_last");
    // The close falls a little after 10:00 and the query a little after 11:00. Closed at 10:00:05
    // and asked at 11:00:02 gives 3597, hence a margin on both sides of 3600.
    EXPECT_GT(since, 3600 - 60) << queries[2].target;
    EXPECT_LE(since, 3600 + 30) << queries[2].target;
}

TEST_F(ExtrasCommandTest, MistakesSayWhatIsWrongAndExitNonZero) {
    // Replaces the default reply with one that has an id but no url, so there is no page to show
    // or close.
    host_.reply("/xpromo/", {200, R"({"ResponseObject":{"id":7}})"});
    const AppResult noPage = menu({"CrossClose"});
    EXPECT_EQ(noPage.status, 1) << noPage.out << noPage.err;
    EXPECT_TRUE(has(noPage.err, "no web page is shown to close with CrossClose")) << noPage.err;
    EXPECT_FALSE(has(noPage.out, "cross-promotion: page")) << noPage.out;

    // A plain http address that is not loopback, in settings that also lack
    // allow_insecure_loopback.
    std::ofstream(dataDir() / "extras.json") << R"({"cross_promo": {"host": "http://promo.example.test"}})";
    const AppResult badSettings = menu({});
    EXPECT_NE(badSettings.status, 0);
    EXPECT_TRUE(has(badSettings.err, "extras.json: \"cross_promo.host\" is not an accepted address"))
        << badSettings.err;
    // No panel line means the settings were refused before the menus were reached.
    EXPECT_FALSE(has(badSettings.out, "panel:")) << "nothing was played";
}

}  // namespace
