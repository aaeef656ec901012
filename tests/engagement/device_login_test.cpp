// The device-code login on the login screen: the code request and its required keys, the poll's
// answers on the engine's clock, closing from each panel, the automatic login at wake, the
// stored token's move out of the plain preferences, and logging out.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engagement/ExtrasSettings.h"
#include "engagement/FBLoginForDevices.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Texture.h"
#include "engine/ui/SpriteText.h"
#include "platform/SecretStore.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::FakeReply;
using hftest::LoggedRequest;

// The fake graph accepts this token alone. Several poll replies below spell out the same text by
// hand, so a change here must be made there too, or those logins would end in a 401.
constexpr const char* kToken = "fake-device-token";
// An interval of 2 sets the expected spacing of the polls, while 600 seconds of life is far beyond
// what a test using this reply waits, so it cannot expire by accident.
const std::string kCode =
    R"({"code":"fake-device-code","user_code":"FAKE-1","verification_uri":"https://login.example.test/d",)"
    R"("expires_in":600,"interval":2})";

// A 1x1 PNG.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
    "\0\0\0\rIDATx\x9c"
    "c\xf8\x0f\0\0\x01\x01\0\x05\x18\xd8N\0\0\0\0IEND\xae"
    "B`\x82",
    67);

// The message goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string pollError(const std::string& message) {
    return R"({"error":{"message":")" + message + R"("}})";
}

// Joins a fake login host with an in-memory secret store. A test scripts the host with serve(),
// opens the screen with open(), steps the engine with until(), then looks at the panel, the poll
// times and the stored values.
class DeviceLoginTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A new store for each test keeps tokens from carrying over. The fixture holds on to the
        // pointer so that tests can plant and read values behind the screen's back.
        secrets = std::make_shared<hf::platform::MemorySecretStore>();
        hf::platform::installSecretStore(secrets);
        hf::engagement::ExtrasSettings s;
        s.allowInsecureLoopback = true;
        // Code requests and polls share the /login address and are told apart by their body. The
        // client id and the permission list reappear as client_id and scope in the code request.
        s.deviceLogin = hf::engagement::DeviceLoginSettings{
            host.url() + "/login", host.url() + "/me", "fake-client", {"public_profile"}};
        hf::engagement::ExtrasSettings::SetCurrent(s);
        host.respond("/me", [this](const LoggedRequest& r) {
            // The flag is read at each request, so a test can switch the outage on or off between
            // logins. It comes before the token check, which makes even a good token meet a 503.
            if (graphDown) return FakeReply{503, "{}"};
            // The count() test must come first, since at() throws on a missing key. The whole
            // header value has to match, "Bearer " included.
            if (r.headers.count("authorization") == 0 ||
                r.headers.at("authorization") != std::string("Bearer ") + kToken)
                return FakeReply{401, R"({"error":{"message":"bad token"}})"};
            // The picture address points back at this host, so a login's profile picture is the
            // 1x1 PNG served below.
            return FakeReply{200,
                             R"({"name":"Player","picture":{"data":{"url":")" + host.url() + R"(/pic"}}})"};
        });
        host.reply("/pic", {200, kPng, "image/png"});
    }
    void TearDown() override {
        // The settings are shared by the process, so empty ones go back in to keep this host's
        // addresses out of the next test.
        hf::engagement::ExtrasSettings::SetCurrent({});
        EngineFixture::TearDown();
    }

    // The screen as the front end builds it, opened (awake and enabled).
    FBLoginForDevices& open() {
        // Each opening gets its own parent object, and a test removes the whole screen by
        // destroying that parent.
        engine::GameObject& parent = engine::GameObject::create("Settings");
        FBLoginForDevices* login = hf::engagement::buildDeviceLoginScreen(parent);
        EXPECT_NE(login, nullptr);
        // Activation wakes the screen, and with a stored token the automatic login starts right
        // there. The secret store and graphDown must therefore be set before open() is called.
        login->gameObject().setActive(true);
        return *login;
    }
    // The login host answers the code request with `code`, then the polls in order (the last repeats).
    void serve(std::string code, std::vector<FakeReply> polls) {
        // The handler's captures are constant, so the poll count sits behind a shared pointer,
        // where every call can raise it. Each serve() starts again from zero.
        auto seen = std::make_shared<std::size_t>(0);
        host.respond("/login", [code, polls, seen](const LoggedRequest& r) {
            if (r.body.find("type=device_code") != std::string::npos) return FakeReply{200, code};
            // The index stops at the last answer: with two answers the polls get 0, 1, 1, 1 and so
            // on. At least one answer is required, because size() - 1 would wrap round on an empty
            // list.
            const std::size_t i = std::min((*seen)++, polls.size() - 1);
            return polls[i];
        });
        // The host's request log keeps growing through a test, so the polls already in it are
        // noted here and subtracted later.
        pollsBefore = polls_();
    }
    // Polls the host has received since the last serve().
    std::size_t polls_() const {
        // The count runs over the host's whole log. For the polls since serve(), subtract
        // pollsBefore, as until() does.
        std::size_t n = 0;
        for (const LoggedRequest& r : host.requests())
            n += r.body.find("type=device_token") != std::string::npos;
        return n;
    }
    // Frames, letting the network move, until the predicate holds (false after `seconds` of game time).
    bool until(const std::function<bool()>& done, double seconds = 60.0) {
        // The limit is on the engine's clock, so how long the network takes in real time does not
        // use it up directly.
        const double end = eng().time().realtimeSinceStartup + seconds;
        while (!done()) {
            // The predicate is tried before the limit, so a condition met on the very last frame
            // still counts as success.
            if (eng().time().realtimeSinceStartup > end) return false;
            // With a request under way, the loop pauses for network activity before it steps.
            // Otherwise frames could race through the allowed game time while the reply was still
            // on its way.
            if (auto* http = eng().findService<engine::HttpService>(); http && http->inFlight() > 0)
                http->waitForActivity(20);
            eng().step();
            // Polls that arrived during this step all get the time after it, hence the precision
            // of one frame. The list is filled here alone, so polls sent during other stepping are
            // added at the next until().
            while (pollTimes.size() < polls_() - pollsBefore)
                pollTimes.push_back(eng().time().realtimeSinceStartup);
        }
        return true;
    }
    // A missing label reads as "?", which makes a comparison fail with a readable value instead of
    // following a null reference.
    static std::string text(const engine::Ref<engine::SpriteText>& label) {
        return label ? label->text() : "?";
    }

    hftest::FakeBackend host;
    std::shared_ptr<hf::platform::MemorySecretStore> secrets;
    // When each poll reached the host (to a frame), since the last serve().
    std::vector<double> pollTimes;
    std::size_t pollsBefore = 0;
    // Atomic because a test writes it while the host's handler, which may run on another thread,
    // reads it.
    std::atomic<bool> graphDown{false};
};

TEST_F(DeviceLoginTest, ACodeReplyLackingAnyOfItsKeysIsAFailureAndNothingIsPolled) {
    const char* keys[] = {"code", "user_code", "verification_uri", "expires_in", "interval"};
    for (const char* missing : keys) {
        SCOPED_TRACE(missing);
        std::string reply = kCode;
        // The quotes are part of the search, so "code" does not match inside "user_code". The
        // replacement below covers the name plus its two quotes, and the value stays: the first
        // round sends {"renamed":"fake-device-code",...}.
        const std::size_t at = reply.find(std::string("\"") + missing + "\"");
        ASSERT_NE(at, std::string::npos);
        reply.replace(at, std::string(missing).size() + 2, "\"renamed\"");
        pollTimes.clear();
        // The scripted poll would hand out a good token, so an error panel has to come from the
        // code reply itself.
        serve(reply, {{200, R"({"access_token":"fake-device-token"})"}});
        FBLoginForDevices& login = open();
        login.BeginLogin();
        ASSERT_TRUE(until([&] { return login.CurrentPanel() == login.LoginErrorPanel.get(); }));
        // The label must equal the fixed failure text, with nothing from the reply added to it.
        EXPECT_EQ(text(login.ErrorDescription), login.HttpRequestFailure);
        runFrames(10);
        EXPECT_TRUE(pollTimes.empty());
        engine::destroy(&login.gameObject().transform().parent()->gameObject());
        runFrames(1);
    }
    // The whole request as sent.
    const auto sent = host.requests();
    ASSERT_FALSE(sent.empty());
    // The first request of the test is the first round's code request. Comparing its full body
    // pins the fields, their order and their separators.
    EXPECT_EQ(sent[0].body, "type=device_code&client_id=fake-client&scope=public_profile");
}

TEST_F(DeviceLoginTest, ThePollAnswersOnTheEnginesClock) {
    const FakeReply pending{400, pollError("authorization_pending")};
    const FakeReply token{200, R"({"access_token":"fake-device-token"})"};
    // A case expects one poll more than it has gaps, so an empty list means a single poll. After
    // slow_down the interval is 2 + 5 = 7 and stays there, so the pending reply that follows also
    // leads to a gap of 7. With expires_in 5 and an interval of 2, three polls go out before the
    // code runs out.
    struct Case {
        const char* name;
        std::string code;
        std::vector<FakeReply> polls;
        std::vector<double> gaps;  // seconds between polls, at least (and under one more second)
        const char* reason;        // empty: logged in
    } cases[] = {
        {"pending, then the token", kCode, {pending, token}, {2}, ""},
        {"slow_down adds five seconds", kCode, {{400, pollError("slow_down")}, pending, token}, {7, 7}, ""},
        {"neither error nor token is asked again at once", kCode, {{200, "{}"}, token}, {0}, ""},
        {"an interval of 0 counts as 5 s",
         R"({"code":"c","user_code":"u","verification_uri":"https://x.example.test","expires_in":600,"interval":0})",
         {pending, token},
         {5},
         ""},
        {"declined",
         kCode,
         {pending, {400, pollError("authorization_declined")}},
         {2},
         "The login was declined"},
        {"expired by the server", kCode, {{400, pollError("code_expired")}}, {}, "The code has expired"},
        {"expires_in ends the polling",
         R"({"code":"c","user_code":"u","verification_uri":"https://x.example.test","expires_in":5,"interval":2})",
         {pending},
         {2, 2},
         "The code has expired"},
        {"another message",
         kCode,
         {{400, pollError("fake-device-code leaked")}},
         {},
         "The login service could not be reached: status 400, "},
        {"not an object",
         kCode,
         {{200, "[1]"}},
         {},
         "The login service could not be reached: status 200, 3 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is emptied together with serve(), which moves the baseline. until() compares
        // the list's length with the polls since that baseline, so one without the other would
        // miscount.
        pollTimes.clear();
        serve(c.code, c.polls);
        // A case that logged in has left its token in the store. If it stayed, the next opening
        // would begin an automatic login.
        secrets->values.clear();
        FBLoginForDevices& login = open();
        login.BeginLogin();
        ASSERT_TRUE(until([&] { return login.CurrentPanel() == login.ConfirmationCodePanel.get(); }));
        EXPECT_EQ(text(login.ConfirmationCode), c.code == kCode ? "FAKE-1" : "u");
        ASSERT_TRUE(until([&] {
            return login.CurrentPanel() == login.LoginSuccessfulPanel.get() ||
                   login.CurrentPanel() == login.LoginErrorPanel.get();
        }));
        if (*c.reason) {
            EXPECT_EQ(login.CurrentPanel(), login.LoginErrorPanel.get());
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. It lets "status 400, " pass whatever byte count follows.
            EXPECT_EQ(text(login.ErrorDescription).rfind(c.reason, 0), 0u) << text(login.ErrorDescription);
            EXPECT_FALSE(login.IsLoggedIn());
            EXPECT_FALSE(login.IsPolling());
        } else {
            EXPECT_EQ(text(login.UserName), "Player");
            ASSERT_TRUE(login.UserProfilePicture && login.UserProfilePicture->texture);
            EXPECT_EQ(login.UserProfilePicture->texture->width(), 1);
            EXPECT_TRUE(login.IsLoggedIn());
            EXPECT_EQ(secrets->values[FBLoginForDevices::FacebookAccessTokenKey], kToken);
        }
        // One case puts the device code into the server's own message, which proves that the
        // message is not copied to the screen.
        EXPECT_EQ(text(login.ErrorDescription).find("fake-device-code"), std::string::npos);
        // An assertion rather than an expectation, because the loop reads pollTimes[i + 1].
        ASSERT_EQ(pollTimes.size(), c.gaps.size() + 1);
        for (std::size_t i = 0; i < c.gaps.size(); ++i) {
            const double gap = pollTimes[i + 1] - pollTimes[i];
            // The small tolerance absorbs rounding in the subtraction, and the extra second below
            // allows for the frame and the network. A gap of 7 may thus measure anything from 7 to
            // just under 8.
            EXPECT_GE(gap, c.gaps[i] - 1e-6) << "poll " << i + 1;
            EXPECT_LT(gap, c.gaps[i] + 1.0) << "poll " << i + 1;
        }
        // Polling has stopped.
        const std::size_t polls = pollTimes.size();
        // The predicate never holds, so this simply runs ten seconds of game time. That is longer
        // than the longest interval above, 7 s, so a poll still scheduled would show up.
        until([] { return false; }, 10.0);
        EXPECT_EQ(pollTimes.size(), polls);
        engine::destroy(&login.gameObject().transform().parent()->gameObject());
        runFrames(1);
    }
    EXPECT_FALSE(engine::Log::contains("fake-device-code"));
    EXPECT_FALSE(engine::Log::contains(kToken));
}

TEST_F(DeviceLoginTest, CloseCancelsOnTheCodePanelAndDismissesFromAnyOther) {
    // The host answers pending for as long as it is asked, so only closing the screen can end the
    // polling.
    serve(kCode, {{400, pollError("authorization_pending")}});
    secrets->values[FBLoginForDevices::FacebookAccessTokenKey] = "fake-stale";
    graphDown = true;
    // From the intro panel: the screen goes, the stored token stays.
    {
        FBLoginForDevices& login = open();
        ASSERT_EQ(login.CurrentPanel(), login.LoginIntroPanel.get());
        login.AllowAutoLogin = false;
        // No frame is stepped between opening and closing, so the check begun at wake has had no
        // chance to fail and take the stale token with it.
        login.Close();
        EXPECT_FALSE(login.gameObject().activeSelf());
        EXPECT_EQ(secrets->values.count(FBLoginForDevices::FacebookAccessTokenKey), 1u);
    }
    // From the code panel: cancelled, shown as an error, polling stopped, the token gone.
    secrets->values.clear();
    FBLoginForDevices& login = open();
    login.BeginLogin();
    // Waiting for a first poll makes sure that the close falls in the middle of polling, not while
    // the code is still being requested.
    ASSERT_TRUE(until([&] { return pollTimes.size() >= 1; }));
    login.Close();
    EXPECT_EQ(login.CurrentPanel(), login.LoginErrorPanel.get());
    EXPECT_EQ(text(login.ErrorDescription), login.LoginCancelled);
    // A cancelled login keeps the screen up so that the player can read why it ended. It takes the
    // second Close() below to hide it.
    EXPECT_TRUE(login.gameObject().activeSelf());
    const std::size_t polls = pollTimes.size();
    until([] { return false; }, 10.0);
    EXPECT_EQ(pollTimes.size(), polls);
    // From the error panel: dismissed.
    login.Close();
    EXPECT_FALSE(login.gameObject().activeSelf());
}

TEST_F(DeviceLoginTest, TheAutomaticLoginAtWakeChecksSilentlyAndAFailureForgetsTheToken) {
    struct Case {
        const char* name;
        bool graphDown;
        bool loggedIn;
    } cases[] = {{"the check passes", false, true}, {"the network is down", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphDown = c.graphDown;
        secrets->values[FBLoginForDevices::FacebookAccessTokenKey] = kToken;
        FBLoginForDevices& login = open();
        // Checked before any frame runs: the login is already under way when activation returns.
        EXPECT_TRUE(login.IsLoggingIn());
        ASSERT_TRUE(until([&] { return !login.IsLoggingIn(); }));
        EXPECT_EQ(login.IsLoggedIn(), c.loggedIn);
        EXPECT_EQ(login.CurrentPanel(), login.LoginIntroPanel.get()) << "no panel change";
        // A 503 costs the stored token as well, so an outage has the same effect here as a refused
        // token. The player then has to log in with a code again.
        EXPECT_EQ(secrets->values.count(FBLoginForDevices::FacebookAccessTokenKey), c.loggedIn ? 1u : 0u);
        engine::destroy(&login.gameObject().transform().parent()->gameObject());
        runFrames(1);
    }
    // The first line proves that the automatic login was logged, so the absence of the token in
    // the next one is not just an empty log.
    EXPECT_TRUE(engine::Log::contains("stored access token for an automatic login"));
    EXPECT_FALSE(engine::Log::contains(kToken));
}

TEST_F(DeviceLoginTest, APlainTokenOfAnEarlierVersionIsReadOnceAndMovedIntoTheSecretStore) {
    engine::PrefsStore& prefs = engine::Prefs::store();
    prefs.setString(FBLoginForDevices::FacebookAccessTokenKey, kToken);
    // The first load finds the token in the plain preferences, returns it, and moves it: written
    // to the secret store, then gone from the preferences.
    EXPECT_EQ(FBLoginForDevices::LoadStoredToken(), kToken);
    EXPECT_FALSE(prefs.hasKey(FBLoginForDevices::FacebookAccessTokenKey));
    EXPECT_EQ(secrets->values[FBLoginForDevices::FacebookAccessTokenKey], kToken);
    // The plain copy no longer exists, so this second load can only be answered from the secret
    // store.
    EXPECT_EQ(FBLoginForDevices::LoadStoredToken(), kToken);

    // A secret store that cannot take it: the token stays where it was rather than being lost.
    secrets->values.clear();
    // With writes refused, the load must still return the token and leave the plain copy alone, so
    // that a later start can try the move again.
    secrets->failPuts = true;
    prefs.setString(FBLoginForDevices::FacebookAccessTokenKey, kToken);
    EXPECT_EQ(FBLoginForDevices::LoadStoredToken(), kToken);
    EXPECT_TRUE(prefs.hasKey(FBLoginForDevices::FacebookAccessTokenKey));
    // Deleting removes it from both.
    secrets->failPuts = false;
    // The plain copy is still there from the failed move. Planting a second one here means the
    // deletion has something to remove in both places.
    secrets->values[FBLoginForDevices::FacebookAccessTokenKey] = kToken;
    FBLoginForDevices::DeleteStoredToken();
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_FALSE(prefs.hasKey(FBLoginForDevices::FacebookAccessTokenKey));
}

TEST_F(DeviceLoginTest, LogoutForgetsTheTokenAndTheNextLoginAsksForANewCode) {
    serve(kCode, {{200, R"({"access_token":"fake-device-token"})"}});
    // The planted token logs the screen in at wake through /me alone, without a code request.
    secrets->values[FBLoginForDevices::FacebookAccessTokenKey] = kToken;
    FBLoginForDevices& login = open();
    ASSERT_TRUE(until([&] { return login.IsLoggedIn(); }));
    login.Logout();
    EXPECT_FALSE(login.IsLoggedIn());
    EXPECT_TRUE(secrets->values.empty());
    login.BeginLogin();
    ASSERT_TRUE(until([&] { return login.CurrentPanel() == login.ConfirmationCodePanel.get(); }));
    // Both numbers cover the host's whole log, so their difference is the number of code requests:
    // none from the automatic login and one from BeginLogin().
    EXPECT_EQ(host.count("/login") - polls_(), 1u) << "one code request";
}

}  // namespace
