// The signed transport over real HTTP to the loopback fake backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/BackendFixture.h"
#include "backend/OmbrelManager.h"
#include "backend/WWWRequestManager.h"
#include "core/util/Json.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;

// Nonce bytes 0, 1, 2, ... for known bodies.
bool countingBytes(std::uint8_t* out, std::size_t n) {
    // The cast wraps after 255. A 32-byte nonce gets the bytes 00 to 1f, which are the 64 hex
    // digits in the expected bodies below.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(i);
    return true;
}

// Counts completions and keeps the last status.
struct Outcome {
    // A count rather than a flag, so that a request completed twice is noticed.
    int calls = 0;
    std::optional<RequestStatus> status;
    std::optional<hf::VariantDict> reply;
    // The callback holds a pointer to this Outcome, which must stay in place until the request has
    // completed.
    Request::Callback callback() {
        return [this](Request& r) {
            ++calls;
            status = r.Status;
            reply = r.ResponseData();
        };
    }
};

// Records every request handed to the registry.
struct RecordingHandler : IRequestErrorHandler {
    std::vector<std::string> seen;
    // Successful requests are handed over too, so the list shows how many requests completed and
    // not just the failures.
    void HandleErrors(Request& r) override { seen.push_back(r.URL); }
    void AddErrorHandler(Error, HandleRequestError) override {}
    void AddErrorHandler(int, HandleRequestError) override {}
    void RemoveErrorHandler(Error, const HandleRequestError&) override {}
    void RemoveErrorHandler(int, const HandleRequestError&) override {}
};

// Builds a transport directly from the fake settings, with a fixed nonce source and a recording
// handler. The tests poll it themselves through UpdateRequests, which lets them check what one
// single poll does.
class TransportTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        const auto s = fakeSettings();
        config = std::make_shared<ConnectionConfig>();
        config->AppKey = s.libraryAppKey;
        config->AppSecretBytes.Bytes = s.librarySecret;
        // The prefix belongs to the server address: a request for "/x" arrives at the backend as
        // "/api/x".
        config->ServerURL = backend.url() + "/api";
        hasher = std::make_shared<const HMACSHA1>(DeriveSigningKey(s.librarySecret, s.libraryControl));
        transport = std::make_unique<WWWRequestManager>(config, hasher, &handler);
        transport->SetRequestTimeout(15.0f);
        transport->SetNonceSource(&countingBytes);
    }
    void TearDown() override {
        // The header is shared between transports, so a value left behind would show up in the
        // requests of later tests.
        transport->SetLanguageAcceptHeader("");
        transport.reset();
        BackendFixture::TearDown();
    }
    // Sends a request that needs neither user nor session. The Outcome must outlive the request;
    // the returned pointer lets a test look at the request after completion.
    std::shared_ptr<Request> send(const std::string& path, Outcome& out) {
        auto r = std::make_shared<Request>(path, out.callback());
        r->SetRequiresSession(false);
        transport->SendRequest(r);
        return r;
    }
    // Polls the transport each frame until the outcome has a completion.
    bool waitFor(const Outcome& out) {
        // An Outcome that already has a completion ends the wait after one poll, so each request
        // to be awaited needs its own.
        return pump([&] {
            transport->UpdateRequests();
            return out.calls > 0;
        });
    }

    // Declared before the transport, which is given its address, so that it is destroyed after it.
    RecordingHandler handler;
    std::shared_ptr<ConnectionConfig> config;
    std::shared_ptr<const HMACSHA1> hasher;
    std::unique_ptr<WWWRequestManager> transport;
};

// Computed outside this code base: HMAC-SHA1 keyed with the hex text of (secret XOR control)
// for the first 16 bytes and zeros after.
constexpr const char* kGoldenKey = "a1a3a1a7a1a3a1afa1a3a1a7a1a3a1bf00000000";
constexpr const char* kGoldenBody =
    R"({"msg":{"alias":"Zo\u00eb","score":42,"app_version":"1.0","nonce":"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},"key":"test-app-key","hash":"fb27bbd6ae6372c73046d0807ba0ea774bd52e8b"})";

TEST_F(TransportTest, SignsAndPostsTheGoldenEnvelope) {
    EXPECT_EQ(hasher->Key(), kGoldenKey);
    // The version is part of the expected body. Stopping here gives a clearer failure than a
    // mismatch of the whole text.
    ASSERT_EQ(WWWRequestManager::GetAppVersion(), "1.0");
    backend.reply("/api/scores", {200, R"({"ok":true})"});
    Outcome out;
    auto r = std::make_shared<Request>("/scores", out.callback());
    r->SetRequiresSession(false);
    r->SetArgument("alias", "Zoë");
    r->SetArgument("score", 42);
    transport->SendRequest(r);
    ASSERT_TRUE(waitFor(out));
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/api/scores");
    EXPECT_EQ(log[0].body, kGoldenBody);
    EXPECT_EQ(log[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(log[0].headers.count("accept-language"), 0u);
    EXPECT_TRUE(r->IsSuccessful());
    EXPECT_EQ(r->Status->HttpStatusCode, 200);
    EXPECT_EQ(out.reply->find("ok")->asBool(), true);
    EXPECT_EQ(handler.seen, std::vector<std::string>{"/scores"});
}

TEST_F(TransportTest, AnUnsignedRequestPostsMsgAndKeyOnly) {
    backend.reply("/api/plain", {200, "{}"});
    Outcome out;
    auto r = std::make_shared<Request>("/plain", out.callback());
    r->SetVerifyMessage(false);
    r->SetRequiresSession(false);
    transport->SendRequest(r);
    ASSERT_TRUE(waitFor(out));
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].body,
              R"({"msg":{"app_version":"1.0","nonce":"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},"key":"test-app-key"})");
}

// Looks at the envelope before it becomes text, by calling BuildRequestDataDict directly; nothing
// is sent.
TEST_F(TransportTest, EnvelopeShapes) {
    // Unsigned: "msg" and "key" only.
    Request unsigned_("/x");
    unsigned_.SetVerifyMessage(false);
    unsigned_.SetRequiresSession(false);
    hf::VariantDict env = transport->BuildRequestDataDict(unsigned_);
    ASSERT_EQ(env.size(), 2u);
    EXPECT_EQ(env.at(0).key, "msg");
    EXPECT_EQ(env.at(1).key, "key");

    // A user with an empty session id sends it empty; an argument named "nonce" keeps its place.
    auto user = std::make_shared<User>();
    Request withUser("/x", user);
    withUser.SetArgument("nonce", "mine");
    withUser.SetArgument("a", 1);
    env = transport->BuildRequestDataDict(withUser);
    // Refers into env, so it is valid only until env is assigned again.
    const hf::VariantDict& msg = env.find("msg")->asDict();
    // The four are nonce, a, app_version and session_id.
    ASSERT_EQ(msg.size(), 4u);
    EXPECT_EQ(msg.at(0).key, "nonce");
    // "mine" has 4 characters, so a length of 64 shows that the caller's value was replaced by a
    // generated nonce although its position was kept.
    EXPECT_EQ(msg.at(0).value.asString().size(), 64u);
    EXPECT_EQ(msg.at(3).key, "session_id");
    EXPECT_EQ(msg.at(3).value.asString(), "");
    EXPECT_EQ(env.at(2).key, "hash");
}

TEST_F(TransportTest, NoncesComeFromTheRandomSourceAndDiffer) {
    transport->SetNonceSource(nullptr);  // back to RAND_bytes
    const std::string a = transport->CreateRandomNonce(32), b = transport->CreateRandomNonce(32);
    // Each of the 32 bytes becomes two hex digits.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

TEST_F(TransportTest, ARandomSourceFailureFailsTheRequestWithoutSendingIt) {
    transport->SetNonceSource([](std::uint8_t*, std::size_t) { return false; });
    Outcome out;
    send("/x", out);
    // The failure still arrives through the callback, so a caller waiting for completion is not
    // left hanging.
    ASSERT_TRUE(waitFor(out));
    EXPECT_EQ(out.status->OmbrelError, Error::Unknown);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(TransportTest, TheLanguageHeaderIsSharedByEveryTransportAndEmptyRemovesIt) {
    WWWRequestManager other(config, hasher, &handler);
    // Set on one transport and observed on the other: the requests below go out through the
    // fixture's transport.
    other.SetLanguageAcceptHeader("fr,en;q=0.7,*;q=0.5");
    backend.reply("/api/x", {200, "{}"});
    Outcome first;
    send("/x", first);
    ASSERT_TRUE(waitFor(first));
    transport->SetLanguageAcceptHeader("");
    Outcome second;
    send("/x", second);
    ASSERT_TRUE(waitFor(second));
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].headers.at("accept-language"), "fr,en;q=0.7,*;q=0.5");
    EXPECT_EQ(log[1].headers.count("accept-language"), 0u);
}

TEST_F(TransportTest, ReplyCases) {
    // An error code in the body outranks the HTTP status: 500 with code 1001 gives InternalError,
    // while 404 with an empty object gives HTTPUnhandled. A code sent as text is not taken as an
    // error, so that request succeeds. The reply is kept whenever the body is a JSON object, even
    // when the request failed.
    struct Case {
        const char* name;
        FakeReply reply;
        int http;
        Error code;
        bool successful;
        bool hasReply;
    } cases[] = {
        {"backend error",
         {200, R"({"error":{"code":1001,"message":"boom"}})"},
         200,
         Error::InternalError,
         false,
         true},
        {"error with status",
         {500, R"({"error":{"code":1001,"message":"boom"}})"},
         500,
         Error::InternalError,
         false,
         true},
        {"unknown code",
         {200, R"({"error":{"code":4242,"message":"odd"}})"},
         200,
         Error::Unknown,
         false,
         true},
        {"code as text", {200, R"({"error":{"code":"1001"}})"}, 200, Error::None, true, true},
        {"404 without error", {404, "{}"}, 404, Error::HTTPUnhandled, false, true},
        {"not JSON", {200, "<html>busy</html>", "text/html"}, 200, Error::Unknown, false, false},
        {"empty body", {200, "", "application/json"}, 200, Error::Unknown, false, false},
        {"JSON but not an object", {200, "[1,2]"}, 200, Error::Unknown, false, false},
        {"error not an object", {200, R"({"error":"nope"})"}, 200, Error::Unknown, false, true},
    };
    for (auto& c : cases) {
        backend.reply("/api/case", c.reply);
        Outcome out;
        auto r = send("/case", out);
        ASSERT_TRUE(waitFor(out)) << c.name;
        // More frames and one more poll, so that a second completion of the same request would
        // show in the count.
        settle(3);
        transport->UpdateRequests();
        EXPECT_EQ(out.calls, 1) << c.name;
        EXPECT_EQ(out.status->HttpStatusCode, c.http) << c.name;
        EXPECT_EQ(out.status->OmbrelError, c.code) << c.name;
        EXPECT_EQ(r->IsSuccessful(), c.successful) << c.name;
        EXPECT_EQ(out.reply.has_value(), c.hasReply) << c.name;
        EXPECT_EQ(transport->ActiveCount(), 0u) << c.name;
    }
}

TEST_F(TransportTest, ANonJsonReplyHoldsUpNothingElse) {
    backend.reply("/api/bad", {200, "<html>", "text/html"});
    backend.reply("/api/slow", {200, R"({"v":1})", "application/json", 0.3});
    Outcome slow, bad;
    // Sent first, so the bad reply has to overtake a request that is still open.
    send("/slow", slow);
    send("/bad", bad);
    ASSERT_TRUE(waitFor(bad));
    EXPECT_EQ(slow.calls, 0);
    EXPECT_EQ(bad.status->OmbrelError, Error::Unknown);
    ASSERT_TRUE(waitFor(slow));
    EXPECT_EQ(slow.status->OmbrelError, Error::None);
}

TEST_F(TransportTest, TransportErrorsCompleteWithUnknownAndTheTransportsText) {
    backend.reply("/api/drop", {200, R"({"v":1})", "application/json", 0, false, true});
    Outcome dropped;
    send("/drop", dropped);
    ASSERT_TRUE(waitFor(dropped));
    EXPECT_EQ(dropped.status->OmbrelError, Error::Unknown);
    // The wording comes from the transport, so the test asks only that there is some.
    EXPECT_FALSE(dropped.status->Description.value_or("").empty());
    EXPECT_FALSE(dropped.reply.has_value());

    // Nobody listens on the port any more.
    int closedPort = 0;
    {
        // Takes a port that was just in use and frees it when the scope ends, so the connection
        // below finds no listener.
        FakeBackend gone;
        closedPort = gone.port();
    }
    // The transport shares this config object, so the new address applies to the next request
    // without rebuilding anything.
    config->ServerURL = "http://127.0.0.1:" + std::to_string(closedPort);
    Outcome refused;
    send("/x", refused);
    ASSERT_TRUE(waitFor(refused));
    EXPECT_EQ(refused.status->OmbrelError, Error::Unknown);
    EXPECT_EQ(refused.status->HttpStatusCode, 0);
}

TEST_F(TransportTest, AHungRequestTimesOutOnceJustOver15SecondsAndTheLateReplyIsIgnored) {
    backend.reply("/api/hang", {200, R"({"late":true})", "application/json", 0, true});
    Outcome out;
    send("/hang", out);
    // The request must be held inside the backend before the clock moves, so that what times out
    // is a request that was really received.
    ASSERT_TRUE(pump([&] { return backend.inHandler() == 1; }));
    clock->advance(15.0);
    settle();
    transport->UpdateRequests();
    EXPECT_EQ(out.calls, 0) << "15 s is not over the limit";
    // The limit is exceeded, not reached: at 15.0 s the request is still open, at 15.01 s the next
    // poll ends it.
    clock->advance(0.01);
    transport->UpdateRequests();
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.status->OmbrelError, Error::OmbrelTimeOut);
    EXPECT_EQ(out.status->Description.value_or(""), "Timed out Ombrel side");
    EXPECT_EQ(out.status->HttpStatusCode, 0);
    EXPECT_EQ(transport->ActiveCount(), 0u);
    // The backend now answers a request the transport has already given up. Neither the callback
    // nor the error handler may hear of it again.
    backend.releaseHangs();
    settle(30);
    transport->UpdateRequests();
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.reply.has_value());
    EXPECT_EQ(handler.seen.size(), 1u);
}

TEST_F(TransportTest, ACallbackMaySendAndItsRequestCompletesInALaterPoll) {
    backend.reply("/api/a", {200, "{}"});
    backend.reply("/api/b", {200, "{}"});
    Outcome second;
    int firstCalls = 0;
    auto first = std::make_shared<Request>("/a", [&](Request&) {
        ++firstCalls;
        send("/b", second);
    });
    first->SetRequiresSession(false);
    transport->SendRequest(first);
    // Polled by hand because the first request has its own callback instead of an Outcome.
    ASSERT_TRUE(pump([&] {
        transport->UpdateRequests();
        return firstCalls > 0;
    }));
    EXPECT_EQ(second.calls, 0);
    // The one left is "/b": the first request is gone from the active list, and the one sent from
    // its callback waits for a later poll.
    EXPECT_EQ(transport->ActiveCount(), 1u);
    ASSERT_TRUE(waitFor(second));
}

TEST_F(TransportTest, NoSecretOrBodyReachesTheLog) {
    transport->LogLevel = OmbrelLogLevel::Full;
    backend.reply("/api/x", {200, R"({"token":"tok-secret-reply"})"});
    auto user = std::make_shared<User>();
    user->SessionID = "sess-secret-id";
    Outcome out;
    auto r = std::make_shared<Request>("/x", user, out.callback());
    r->SetArgument("password", "arg-secret-value");
    // Cleared just before sending, so that the checks cover this request alone.
    engine::Log::clear();
    transport->SendRequest(r);
    ASSERT_TRUE(waitFor(out));
    // These two lines prove that logging took place; without them an empty log would pass the
    // checks for absent secrets.
    EXPECT_TRUE(engine::Log::contains("WWWRequestManager Sending Request: " + backend.url() + "/api/x"));
    EXPECT_TRUE(engine::Log::contains("Final request: [Request:"));
    // "nonce" is a key of the message rather than a secret: finding it would mean that the message
    // body had been logged.
    for (const char* secret : {"sess-secret-id", "arg-secret-value", "tok-secret-reply", kGoldenKey, "nonce"})
        EXPECT_FALSE(engine::Log::contains(secret)) << secret;
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

TEST_F(TransportTest, AnHttpsPeerWhoseCertificateIsNotTrustedIsRefused) {
    FakeBackend untrusted(true);
    untrusted.reply("/api/x", {200, "{}"});
    config->ServerURL = untrusted.url() + "/api";
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // It makes sure that the fake really serves TLS.
    ASSERT_EQ(config->ServerURL.rfind("https://", 0), 0u);
    Outcome out;
    send("/x", out);
    ASSERT_TRUE(waitFor(out));
    EXPECT_EQ(out.status->OmbrelError, Error::Unknown);
    // Any transport failure gives Unknown, so the text is needed to show that the certificate was
    // the cause and not, for instance, a refused connection.
    EXPECT_NE(out.status->Description.value_or("").find("certificate"), std::string::npos)
        << out.status->Description.value_or("");
    EXPECT_TRUE(untrusted.requests().empty()) << "nothing was sent over the unverified connection";
}

}  // namespace
}  // namespace hftest
