// The connection manager against the loopback fake backend: handshake, retry, refusal while not
// ready, the upgrade alert and the network dropping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/AWSServicesService.h"
#include "backend/BackendFixture.h"
#include "backend/BlobService.h"
#include "backend/DeviceService.h"
#include "backend/LeaderboardService.h"
#include "backend/MessagingService.h"
#include "backend/OmbrelManager.h"
#include "backend/PrivateUserStateService.h"
#include "backend/PublicUserStateService.h"
#include "backend/RemoteConfigService.h"
#include "backend/RewardService.h"
#include "backend/TimeService.h"
#include "backend/UserService.h"
#include "backend/WWWDownloader.h"
#include "core/bridges/NetworkState.h"
#include "core/util/Links.h"
#include "engine/Object.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;
using Tavlin::Core::NetworkState;
using Status = Tavlin::Core::NetworkStatus;

// Tests choose the network state and the fake's replies first, then build the manager, then let
// frames run with pump, settle or step. Retries and timeouts follow the fake clock, so a test that
// needs one advances the clock and runs frames afterwards.
class ConnectionManagerTest : public BackendFixture {
  protected:
    // The manager on its own object, enabled (and so initialised) at once.
    OmbrelManager& makeManager(std::optional<hf::backend::BackendSettings> settings) {
        // Settings go in before addComponent, because the component initialises inside that call
        // and a later change would come after its start.
        hf::backend::BackendSettings::SetCurrent(std::move(settings));
        auto& obj = engine::GameObject::create("OmbrelRoot");
        manager = &obj.addComponent<OmbrelManager>();
        // The listener is attached once initialisation is over, so it records changes from the
        // frames that follow. Tests compare the whole history, which also catches a repeated or
        // extra change.
        manager->ReadyStateChanged.add([this](OmbrelManager&, bool ready) { readyChanges.push_back(ready); });
        return *manager;
    }
    // The handshake is served under /base and hands back an address under /api, so the path of a
    // later request shows which of the two addresses the manager used.
    OmbrelManager& makeOnlineManager() {
        backend.reply("/base/handshake", {200, handshakeReply(backend.url() + "/api")});
        return makeManager(fakeSettings());
    }
    void setNetwork(Status s) { NetworkState::Instance()->SetNetworkState(s); }
    // The callback keeps a reference to the caller's counter, so the counter must live until the
    // request completes. Dropping the session requirement lets a request go out without a login.
    // When the manager is not ready the callback has already run by the time this returns.
    std::shared_ptr<Request> send(const std::string& path, int& calls) {
        auto r = std::make_shared<Request>(path, [&calls](Request&) { ++calls; });
        r->SetRequiresSession(false);
        manager->SendRequest(r);
        return r;
    }
    // Counts the recorded Show calls, so the number only grows: an alert shown, closed and shown
    // again gives 2.
    std::size_t alertsShown() const {
        std::size_t n = 0;
        for (const auto& c : plugins->calls) n += c.name == "AlertView.Show";
        return n;
    }

    // Set by makeManager and null before it. The engine object holds the component, so nothing
    // here deletes it.
    OmbrelManager* manager = nullptr;
    // One entry for each change of readiness, in order: a connect, a drop and a reconnect give
    // true, false, true.
    std::vector<bool> readyChanges;
};

TEST_F(ConnectionManagerTest, HandshakesOnTheFirstOnlineFrameThenSendsToTheReturnedAddress) {
    setNetwork(Status::Online);
    auto& m = makeOnlineManager();
    backend.reply("/api/time", {200, R"({"time":5})"});
    // These three are checked before any frame has run: the manager must register itself and the
    // downloader while it initialises, not when it connects.
    EXPECT_EQ(CoreObjectManager::ServerConnection, &m);
    EXPECT_EQ(CoreObjectManager::ServiceManager, &m);
    ASSERT_NE(CoreObjectManager::Downloader, nullptr);
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    EXPECT_EQ(readyChanges, std::vector<bool>{true});
    EXPECT_EQ(m.m_connectionConfig->ServerURL, backend.url() + "/api");
    const auto hs = backend.requests();
    ASSERT_EQ(hs.size(), 1u);
    EXPECT_EQ(hs[0].path, "/base/handshake");
    // The handshake comes before any session exists, so its body must not carry one.
    EXPECT_EQ(hs[0].body.find("session_id"), std::string::npos);

    int calls = 0;
    auto r = send("/time", calls);
    ASSERT_TRUE(pump([&] { return calls > 0; }));
    EXPECT_TRUE(r->IsSuccessful());
    // The request path is appended to the current server address, so "/time" arrives as /api/time.
    // The second count shows that sending did not cause another handshake.
    EXPECT_EQ(backend.count("/api/time"), 1u);
    EXPECT_EQ(backend.count("/base/handshake"), 1u);
}

// Pins an order inside the manager: listeners hear of readiness before the returned address
// replaces the base. A request sent from the listener therefore reaches /base/early and not
// /api/early. Swapping those two steps would leave this request without its reply at the expected
// path.
TEST_F(ConnectionManagerTest, AListenerSendingOnReadyStillUsesTheHandshakeAddress) {
    setNetwork(Status::Online);
    auto& m = makeOnlineManager();
    backend.reply("/base/early", {200, "{}"});
    int calls = 0;
    m.ReadyStateChanged.add([&](OmbrelManager&, bool ready) {
        if (ready) send("/early", calls);
    });
    ASSERT_TRUE(pump([&] { return calls > 0; }));
    EXPECT_EQ(backend.count("/base/early"), 1u);
}

TEST_F(ConnectionManagerTest, FailedHandshakesAreRetriedTenSecondsLater) {
    struct Case {
        const char* name;
        FakeReply reply;
    };
    // Each reply fails at a different point: no address in valid JSON, an error object under HTTP
    // 200, an HTTP error, an address without a host, a plain http address on a foreign host, and a
    // body that is not JSON. All must end in the same retry.
    const std::vector<Case> cases = {
        {"no address", {200, R"({"hello":1})"}},
        {"backend error", {200, R"({"error":{"code":1001}})"}},
        {"http 500", {500, "{}"}},
        {"relative address", {200, handshakeReply("/api")}},
        {"plain http to another host", {200, handshakeReply("http://example.test/api")}},
        {"not JSON", {200, "<html>", "text/html"}},
    };
    setNetwork(Status::Online);
    auto& m = makeManager(fakeSettings());
    // Handshakes the fake should have seen so far. It is 0 only in the first round, where the
    // manager connects without a wait, so the clock steps are skipped there.
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.reply("/base/handshake", c.reply);
        if (expected > 0) {
            // Brackets the delay from both sides: at 9.9 s nothing may have been sent, and 0.2 s
            // more makes 10.1 s, which must bring the next attempt.
            clock->advance(9.9);
            settle(5);
            EXPECT_EQ(backend.count("/base/handshake"), expected) << "retried before 10 s";
            clock->advance(0.2);
        }
        ++expected;
        // Arrival at the fake is not enough. The manager must also have read the reply and let go
        // of its request, otherwise the checks below could run before the failure is recorded and
        // the next wait could be measured from too early.
        ASSERT_TRUE(
            pump([&] { return backend.count("/base/handshake") == expected && !m.HandshakeRequest(); }));
        EXPECT_FALSE(m.IsReady());
        EXPECT_FALSE(m.LastHandshakeFailure().empty());
        // A failed handshake must leave the base address alone, even when the reply named another
        // one; the next attempt depends on it.
        EXPECT_EQ(m.m_connectionConfig->ServerURL, backend.url() + "/base");
    }
    // Then a good answer: ready.
    backend.reply("/base/handshake", {200, handshakeReply(backend.url() + "/api")});
    // The last bad case also started a wait, so the good reply is fetched only after another 10.1
    // s. Success then clears the stored failure text.
    clock->advance(10.1);
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    EXPECT_TRUE(m.LastHandshakeFailure().empty());
}

TEST_F(ConnectionManagerTest, AHungHandshakeTimesOutAndIsRetried) {
    setNetwork(Status::Online);
    // The last two members of the reply are a delay of 0 and the hang flag: the fake takes the
    // request and holds it until releaseHangs.
    backend.reply("/base/handshake",
                  {200, handshakeReply(backend.url() + "/api"), "application/json", 0, true});
    auto& m = makeManager(fakeSettings());
    // The clock may move only once the fake holds the request; advanced earlier, the time would
    // not count against a handshake that is under way.
    ASSERT_TRUE(pump([&] { return backend.inHandler() == 1; }));
    clock->advance(15.1);
    settle(2);
    EXPECT_FALSE(m.HandshakeRequest());
    EXPECT_NE(m.LastHandshakeFailure().find("OmbrelTimeOut"), std::string::npos);
    // The good reply is set before the hang is released and before the clock moves on, so the
    // retry cannot meet the hanging reply again.
    backend.reply("/base/handshake", {200, handshakeReply(backend.url() + "/api")});
    backend.releaseHangs();
    clock->advance(10.1);
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    // A single true shows that the released answer to the abandoned handshake did not make the
    // manager ready a second time.
    EXPECT_EQ(readyChanges, std::vector<bool>{true});
}

TEST_F(ConnectionManagerTest, NotReadyGives503AtOnceWithoutTheNetwork) {
    setNetwork(Status::Offline);
    auto& m = makeOnlineManager();  // no handshake while offline
    settle(3);
    int calls = 0;
    auto r = send("/time", calls);
    // No frame runs between the send and this check, so the refusal must call back from inside
    // SendRequest. A caller has to expect its callback before the send returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->Status->OmbrelError, Error::ServiceUnavailable);
    EXPECT_EQ(r->Status->Description.value_or(""), "SERVER NOT READY!");
    EXPECT_FALSE(m.IsReady());
    // Neither the refused request nor a handshake reached the fake.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ConnectionManagerTest, ANetworkDropMakesItNotReadyAndTheReturnReconnects) {
    setNetwork(Status::Online);
    auto& m = makeOnlineManager();
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    setNetwork(Status::Offline);
    // One frame is enough for the manager to notice the new network state and tell its listeners.
    eng().step();
    EXPECT_EQ(readyChanges, (std::vector<bool>{true, false}));
    int calls = 0;
    auto r = send("/time", calls);
    EXPECT_EQ(r->Status->OmbrelError, Error::ServiceUnavailable);
    // The returned address stays the base until the program ends: the next handshake goes there.
    backend.reply("/api/handshake", {200, handshakeReply(backend.url() + "/api")});
    // Going online again needs no clock step: the reconnect starts on the following frames and
    // does not wait out the ten-second retry delay.
    setNetwork(Status::Online);
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    EXPECT_EQ(backend.count("/api/handshake"), 1u);
    EXPECT_EQ(readyChanges, (std::vector<bool>{true, false, true}));
}

TEST_F(ConnectionManagerTest, WithoutSettingsItStaysOfflineAndNeverConnects) {
    setNetwork(Status::Online);
    auto& m = makeManager(std::nullopt);
    settle(10);
    // Thirty seconds would cover three retry intervals, so a hidden retry timer would show up
    // here.
    clock->advance(30);
    settle(5);
    EXPECT_FALSE(m.HasSettings());
    EXPECT_FALSE(m.IsReady());
    EXPECT_EQ(m.HandshakeAttempts(), 0);
    EXPECT_TRUE(backend.requests().empty());
    // The fake can only report what reaches it. This check on the HTTP service also rules out a
    // request to some other address that is still open.
    EXPECT_EQ(eng().findService<engine::HttpService>()->inFlight(), 0u);
    int calls = 0;
    EXPECT_EQ(send("/x", calls)->Status->OmbrelError, Error::ServiceUnavailable);
}

TEST_F(ConnectionManagerTest, TwoOldAppVersionErrorsShowOneAlertWhoseButtonOpensTheStore) {
    setNetwork(Status::Online);
    auto& m = makeOnlineManager();
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    backend.reply("/api/old", {200, R"({"error":{"code":1150,"message":"upgrade"}})"});
    std::vector<std::string> opened;
    // The opener is replaced so that the address is recorded and no browser opens. The replacement
    // refers to the local vector, which is why the former opener is put back at the end.
    auto previous = Tavlin::Core::Links::SetOpener([&](const std::string& a) { opened.push_back(a); });
    int calls = 0;
    // Both requests are sent before a frame runs, so the second error arrives while the alert of
    // the first is still open and must not add another.
    send("/old", calls);
    send("/old", calls);
    ASSERT_TRUE(pump([&] { return calls == 2; }));
    EXPECT_EQ(alertsShown(), 1u);
    ASSERT_EQ(plugins->alerts.size(), 1u);
    // The map's key is the id the plugin gave the alert, and the button press below has to name
    // it.
    auto& [id, alert] = *plugins->alerts.begin();
    EXPECT_EQ(alert.title, "Update");
    EXPECT_EQ(alert.message, "A new version is out");
    EXPECT_EQ(alert.buttons[0].value_or(""), "OK");
    EXPECT_TRUE(alert.displayAlways);
    // The press comes back through the plugin bridge, so a few frames run before the opened
    // address is checked.
    plugins->pressAlertButton(id, 0);
    settle(2);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.test/hollowfield"});
    // Closed: a later 1150 shows it again.
    send("/old", calls);
    ASSERT_TRUE(pump([&] { return calls == 3; }));
    EXPECT_EQ(alertsShown(), 2u);
    Tavlin::Core::Links::SetOpener(previous);
}

TEST_F(ConnectionManagerTest, ErrorHandlersRunByCodeThenByHttpStatus) {
    auto& m = makeManager(fakeSettings());
    std::vector<std::string> order;
    auto byCode = MakeErrorHandler([&](Request&) { order.push_back("code"); });
    auto byHttp = MakeErrorHandler([&](Request&) { order.push_back("http"); });
    // Handlers are kept as named objects because removal takes the same handler again; a fresh one
    // made from an equal lambda would be a different object.
    HandleRequestError late = MakeErrorHandler([&](Request&) { order.push_back("late"); });
    // Adds a handler to the list that is being run. The new one must still get its turn in the
    // same pass, so the manager's loop has to survive the list growing under it.
    auto adds = MakeErrorHandler([&](Request&) {
        order.push_back("adds");
        m.AddErrorHandler(Error::InternalError, late);
    });
    // The HTTP handler is registered first on purpose: it still runs last, which shows that the
    // kind of key decides and not the time of registration.
    m.AddErrorHandler(500, byHttp);
    m.AddErrorHandler(Error::InternalError, byCode);
    m.AddErrorHandler(Error::InternalError, adds);
    Request r("/x");
    // The status carries both keys, the backend code and HTTP 500, so one call to HandleErrors has
    // to serve both lists.
    RequestStatus st(Error::InternalError, "boom");
    st.HttpStatusCode = 500;
    r.Complete(st, std::nullopt);
    m.HandleErrors(r);
    EXPECT_EQ(order, (std::vector<std::string>{"code", "adds", "late", "http"}));
    order.clear();
    // The list was code, adds, late after the first pass and now ends with a second late. Removing
    // late takes out one entry, not both, and with adds and the HTTP handler gone, code and one
    // late are left.
    m.AddErrorHandler(Error::InternalError, late);
    m.RemoveErrorHandler(Error::InternalError, late);
    m.RemoveErrorHandler(Error::InternalError, adds);
    m.RemoveErrorHandler(500, byHttp);
    m.HandleErrors(r);
    EXPECT_EQ(order, (std::vector<std::string>{"code", "late"}));  // the first "late" went, the second stays
}

TEST_F(ConnectionManagerTest, TheElevenServicesComeInOrderAndLaterOnesStartAtOnce) {
    // Counts its starts and still calls the base, so the service is set up as a normal one would
    // be.
    struct Probe : OnlineService {
        int starts = 0;
        void Start(IRequestManager& rm, IOnlineServiceManager& sm) override {
            OnlineService::Start(rm, sm);
            ++starts;
        }
    };
    // Is never added, so asking for it must give null.
    struct Other : OnlineService {};
    auto& m = makeManager(fakeSettings());
    const auto& services = m.Services();
    ASSERT_EQ(services.size(), 11u);
    // The pointer argument is always null and only carries the type, which the lambda turns into a
    // cast of the service at that index. The order is part of the contract checked here, so a new
    // service in the middle would shift the indexes below.
    auto is = [&](std::size_t i, auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        return std::dynamic_pointer_cast<T>(services[i]) != nullptr;
    };
    EXPECT_TRUE(is(0, (UserService*)nullptr));
    EXPECT_TRUE(is(1, (LeaderboardService*)nullptr));
    EXPECT_TRUE(is(2, (MessagingService*)nullptr));
    EXPECT_TRUE(is(3, (PublicUserStateService*)nullptr));
    EXPECT_TRUE(is(4, (RewardService*)nullptr));
    EXPECT_TRUE(is(5, (PrivateUserStateService*)nullptr));
    EXPECT_TRUE(is(6, (TimeService*)nullptr));
    EXPECT_TRUE(is(7, (RemoteConfigService*)nullptr));
    EXPECT_TRUE(is(8, (AWSServicesService*)nullptr));
    EXPECT_TRUE(is(9, (BlobService*)nullptr));
    EXPECT_TRUE(is(10, (DeviceService*)nullptr));
    auto first = std::make_shared<Probe>();
    auto second = std::make_shared<Probe>();
    m.AddService(first);
    m.AddService(second);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(second->starts, 1);
    // With two services of one type the lookup returns the one added first.
    EXPECT_EQ(m.GetService<Probe>(), first);
    EXPECT_EQ(m.GetService<Other>(), nullptr);
}

TEST_F(ConnectionManagerTest, TheLanguageHeaderComesFromTheDeviceLanguageTable) {
    setNetwork(Status::Online);
    auto& m = makeOnlineManager();
    // Set before any frame runs, so the handshake itself already carries the header. The fake
    // lists header names in lower case, while the client's own table keeps the usual spelling.
    m.SetLanguageAcceptHeader(engine::SystemLanguage::French);
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    EXPECT_EQ(m.m_languageAcceptHeader, "fr,en;q=0.7,*;q=0.5");
    EXPECT_EQ(backend.requests().at(0).headers.at("accept-language"), "fr,en;q=0.7,*;q=0.5");
    m.SetLanguageAcceptHeader(std::string());
    EXPECT_EQ(WWWRequestManager::Headers().count("Accept-Language"), 0u);
}

TEST_F(ConnectionManagerTest, ForceDisconnectTwiceTurnsAutomaticConnectionBackOn) {
    setNetwork(Status::Online);
    auto& m = makeOnlineManager();
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
    // Each call flips automatic connection. The first disconnects and turns it off, so five online
    // frames bring no reconnect; the second turns it on again.
    m.ForceDisconnect();
    EXPECT_FALSE(m.IsReady());
    EXPECT_FALSE(m.m_connectAutomatically);
    settle(5);
    EXPECT_FALSE(m.IsReady());
    m.ForceDisconnect();
    EXPECT_TRUE(m.m_connectAutomatically);
    // The address from the first handshake is still the base, so the reconnect asks /api/handshake
    // and needs a reply there.
    backend.reply("/api/handshake", {200, handshakeReply(backend.url() + "/api")});
    ASSERT_TRUE(pump([&] { return m.IsReady(); }));
}

TEST_F(ConnectionManagerTest, DownloadsRouteBundlesToTheCacheAndOtherFilesToAPlainGet) {
    // The manager is built only because it creates the downloader. Nothing waits for readiness:
    // downloads use full addresses and do not depend on the handshake.
    auto& m = makeManager(fakeSettings());
    (void)m;
    const std::string pack =
        engine::ContentBundleCache::encode(engine::ContentBundle{{{"splash", "DLC/splash"}}});
    backend.reply("/files/a.HFPACK", {200, pack, "application/octet-stream"});
    backend.reply("/files/notes.txt", {200, "hello", "text/plain"});
    PayloadDescription bundle;
    bundle.URL = backend.url() + "/files/a.HFPACK";
    bundle.Version = 2;
    // Computed over the encoded bytes, the same ones the fake serves, so the cache's check of the
    // download passes.
    bundle.CRC = engine::ContentBundleCache::crc32(pack);
    PayloadDescription plain;
    plain.URL = backend.url() + "/files/notes.txt";
    PayloadDescription missing;
    missing.URL = backend.url() + "/files/gone.txt";
    std::vector<std::string> finished;
    // The context is a std::any and the cast needs the exact type, so callers pass a std::string.
    // A plain literal would be stored as a char pointer and the cast would throw.
    auto onDone = [&](const std::any& ctx, WWWDownload& d) {
        finished.push_back(std::any_cast<std::string>(ctx) + ":" + (d.error().empty() ? "ok" : d.error()));
    };
    auto b = CoreObjectManager::Downloader->DownloadPayload(bundle, std::string("bundle"), onDone);
    auto p = CoreObjectManager::Downloader->DownloadPayload(plain, std::string("plain"), onDone);
    // The returned download is dropped here, yet its callback must still come: the downloader, not
    // the caller, keeps it going.
    CoreObjectManager::Downloader->DownloadPayload(missing, std::string("missing"), onDone);
    ASSERT_TRUE(pump([&] { return finished.size() == 3; }));
    ASSERT_TRUE(b->bundle());
    EXPECT_TRUE(b->bundle()->contains("splash"));
    EXPECT_EQ(p->text(), "hello");
    // Searched for instead of read at an index, because the three downloads may finish in any
    // order. The missing file has no reply in the fake and ends as a 404.
    EXPECT_NE(std::find(finished.begin(), finished.end(), "missing:HTTP status 404"), finished.end());
    // Only the bundle went through the cache, so the plain file and the missing one took the other
    // route.
    EXPECT_EQ(engine::ContentBundleCache::current().fetched(), std::vector<std::string>{bundle.URL});
}

}  // namespace
}  // namespace hftest
