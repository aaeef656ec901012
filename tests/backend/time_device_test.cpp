// The time service's offset and reliability, and the device service's registrations, against
// the loopback fake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backend/BackendHooks.h"
#include "backend/DeviceService.h"
#include "backend/ServicesFixture.h"
#include "backend/TimeService.h"
#include "backend/UserService.h"
#include "core/app/Application.h"
#include "core/app/Parameters.h"
#include "core/bridges/DevicePlatform.h"
#include "engagement/PushNotifications.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/PushMessaging.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;
using R = TimeService::Reliability;
using Tavlin::Core::NetworkState;
using Tavlin::Core::NetworkStatus;

// Collects each Synchronised event as a pair of success flag and server time. The tests count
// these pairs to tell when a sync has finished, and read the last one for its result.
class TimeServiceTest : public ServicesFixture {
  protected:
    std::shared_ptr<TimeService> time() { return service<TimeService>(); }
    void SetUp() override {
        ServicesFixture::SetUp();
        time()->Synchronised.add([this](bool ok, std::int64_t t) { syncs.emplace_back(ok, t); });
    }
    // The backend answers with `utc` (given as JSON text).
    bool syncWith(const std::string& utc) {
        backend.reply("/api/time", {200, R"({"utc":)" + utc + "}"});
        // Read before the call, so that a completion raised inside Synchronise still counts as
        // new.
        const std::size_t before = syncs.size();
        time()->Synchronise(true);
        // False both when no event comes and when the sync failed. The size check comes first, so
        // back() is not reached on an empty vector.
        return pump([&] { return syncs.size() > before; }) && syncs.back().first;
    }
    std::vector<std::pair<bool, std::int64_t>> syncs;
};

// Truncation goes towards zero: a device 30.6 s ahead gives t - (t + 30.6) = -30.6 and an offset
// of -30, where rounding down would give -31. Both 0.4 cases give 0.
TEST_F(TimeServiceTest, TheOffsetIsTheServersWholeSecondsMinusTheDeviceTimeTruncated) {
    // The reply handled at an exact device time: t received at t - 30.6 and at t + 30.6.
    struct Case {
        double deviceMinusServer;
        std::int64_t offset;
    } cases[] = {{-30.6, 30}, {30.6, -30}, {0.4, 0}, {-0.4, 0}};
    const std::int64_t t = 1767225600 + 3600;
    for (const auto& c : cases) {
        // The clock is moved by the distance to the wanted time, so a case does not depend on
        // where the one before left it.
        eng().advanceUtc(double(t) + c.deviceMinusServer - engine::Clock::utcSeconds());
        Request reply("/time");
        reply.Complete(RequestStatus(Error::None, ""), hf::VariantDict{{"utc", t}});
        // The reply is completed by hand and handed straight to the handler, so no network delay
        // comes between setting the clock and computing the offset.
        time()->OnSyncCompleted(reply);
        EXPECT_EQ(time()->LocalToServerOffsetRaw, c.offset) << c.deviceMinusServer;
        EXPECT_EQ(time()->LastServerTimeRaw, t);
        EXPECT_EQ(time()->ServerTimeReliability, R::TimeReliable);
        EXPECT_EQ(syncs.back(), std::make_pair(true, t));
    }
    // Through the fake: the device time when the reply is handled is what counts.
    double deviceAtReply = 0;
    time()->Synchronised.add([&](bool, std::int64_t) { deviceAtReply = engine::Clock::utcSeconds(); });
    // The fraction of the device time is dropped here, so the offset can be 499 rather than 500:
    // with the device at 100.7, 600 is reported, and a reply handled at 100.9 gives 499.1.
    const std::int64_t reported = std::int64_t(engine::Clock::utcSeconds()) + 500;
    ASSERT_TRUE(syncWith(std::to_string(reported)));
    EXPECT_EQ(time()->LocalToServerOffsetRaw, std::int64_t(std::trunc(double(reported) - deviceAtReply)));
    EXPECT_FALSE(lastMessage("/api/time").contains("session_id"));
}

// Both inputs are exact ties. 1767225600.5 goes down to the even 1767225600 and 1767225601.5 up to
// the even 1767225602; rounding halves up would turn the first into 1767225601.
TEST_F(TimeServiceTest, AFractionalReplyRoundsToTheNearestEvenSecond) {
    ASSERT_TRUE(syncWith("1767225600.5"));
    EXPECT_EQ(time()->LastServerTimeRaw, 1767225600);
    ASSERT_TRUE(syncWith("1767225601.5"));
    EXPECT_EQ(time()->LastServerTimeRaw, 1767225602);
}

TEST_F(TimeServiceTest, ReliabilityFollowsPauseResumeAndTheNetwork) {
    const std::string utc = std::to_string(std::int64_t(engine::Clock::utcSeconds()) + 100);
    backend.reply("/api/time", {200, R"({"utc":)" + utc + "}"});
    EXPECT_EQ(time()->ServerTimeReliability, R::NoTime);
    // Resuming synchronises unless reliable.
    Tavlin::Core::Application::ApplicationPaused().invoke(false);
    ASSERT_TRUE(pump([&] { return !syncs.empty(); }));
    EXPECT_EQ(time()->ServerTimeReliability, R::TimeReliable);
    // Little time has passed since the reply: the computed server time is close to the reported one.
    EXPECT_NEAR(double(time()->ComputedCurrentServerTimeRaw() - time()->LastServerTimeRaw), 0.0, 2.0);
    time()->Synchronise(false);
    Tavlin::Core::Application::ApplicationPaused().invoke(false);
    // The frames give an unwanted request time to reach the backend; without them the count below
    // could pass too early.
    settle(5);
    EXPECT_EQ(backend.count("/api/time"), 1u) << "reliable: no request";
    Tavlin::Core::Application::ApplicationPaused().invoke(true);
    EXPECT_EQ(time()->ServerTimeReliability, R::TimeUnreliableLostFocus);
    Tavlin::Core::Application::ApplicationPaused().invoke(false);
    // Exactly two: the first resume and this one. The unforced Synchronise and the resume while
    // reliable added no event.
    ASSERT_TRUE(pump([&] { return syncs.size() == 2; }));
    EXPECT_EQ(time()->ServerTimeReliability, R::TimeReliable);

    // The network drops: disconnected. It returns before the manager is ready again: refused at
    // once with 503, reported as a failure.
    NetworkState::Instance()->SetNetworkState(NetworkStatus::Offline);
    EXPECT_EQ(time()->ServerTimeReliability, R::TimeUnreliableDisconnected);
    eng().step();
    ASSERT_FALSE(manager->IsReady());
    NetworkState::Instance()->SetNetworkState(NetworkStatus::Online);
    // Checked without pumping, because the refused sync reports its failure inside the
    // SetNetworkState call.
    ASSERT_EQ(syncs.size(), 3u);
    EXPECT_EQ(syncs.back(), std::make_pair(false, std::int64_t(0)));
    EXPECT_EQ(time()->ServerTimeReliability, R::TimeUnreliableDisconnected);
    // A pause does not lower a state below reliable.
    Tavlin::Core::Application::ApplicationPaused().invoke(true);
    EXPECT_EQ(time()->ServerTimeReliability, R::TimeUnreliableDisconnected);
}

TEST_F(TimeServiceTest, RepliesWithoutAUsableTimeFail) {
    ASSERT_TRUE(syncWith("5"));
    // In order: no time at all, a time given as text, an error next to a usable time, and an HTTP
    // failure. The third shows that an error outweighs the time sent with it.
    for (const FakeReply& r : {FakeReply{200, "{}"}, FakeReply{200, R"({"utc":"12"})"},
                               FakeReply{200, R"({"error":{"code":1001},"utc":5})"}, FakeReply{404, "{}"}}) {
        backend.reply("/api/time", r);
        time()->Synchronise(true);
        // Read after the call, unlike in syncWith. This relies on the reply being handled during
        // the pump; a completion inside Synchronise would already be counted and the wait would
        // see nothing new.
        const std::size_t before = syncs.size();
        ASSERT_TRUE(pump([&] { return syncs.size() > before; }));
        EXPECT_EQ(syncs.back(), std::make_pair(false, std::int64_t(0))) << r.body;
        EXPECT_EQ(time()->ServerTimeReliability, R::TimeUnreliableDisconnected);
        EXPECT_EQ(time()->LastServerTimeRaw, 5) << "the last good time stays";
    }
}

class DeviceServiceTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        device = hf::core::installDevicePlugins();
        backend.serveServices();
    }
    hf::core::InstalledPlugins device;
    // Logs in through the user service and waits for its callback. The device registration that
    // follows a login may still be under way on return, so the tests wait for it separately.
    void login() {
        auto users = service<UserService>();
        bool done = false;
        users->Login([&](bool, std::shared_ptr<User>, const std::optional<RequestStatus>&) { done = true; },
                     "guid", "fake-guid-token");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(pump([&] { return done; }));
        ASSERT_TRUE(users->IsCurrentUserAuthenticated());
    }
};

TEST_F(DeviceServiceTest, ALoginRegistersTheDeviceThenItsPushTokenOnce) {
    auto& push = hf::platform::PushMessaging::current();
    // Holds the token back, so that the device registration completes while there is still nothing
    // to send.
    push.answerAtOnce = false;
    Tavlin::Notifications::PushNotifications::Instance();
    login();
    ASSERT_TRUE(pump([&] { return backend.count("/api/device/set") == 1; }));
    const auto set = lastMessage("/api/device/set");
    EXPECT_EQ(json(*set.find("device_id_type")), R"("odin1_id")");
    EXPECT_EQ(json(*set.find("device_identifier")), json(hf::Variant(Tavlin::Core::Parameters::UDID())));
    EXPECT_TRUE(set.contains("security_score"));
    EXPECT_EQ(json(*set.find("session_id")), R"("fake-session-0001")");
    auto device = service<DeviceService>();
    // Attaching follows a successful registration; the next test shows that it stays false after a
    // failed one.
    ASSERT_TRUE(pump([&] { return device->AttachedToPushService(); }));
    settle(5);
    EXPECT_EQ(backend.count("/api/device/register/apn"), 0u) << "no token yet";
    // The token arrives later: sent on arrival, once.
    push.deliverToken();
    ASSERT_TRUE(pump([&] { return backend.count("/api/device/register/apn") == 1; }));
    const auto apn = lastMessage("/api/device/register/apn");
    EXPECT_EQ(json(*apn.find("push_token")), json(hf::Variant(*push.token)));
    EXPECT_EQ(json(*apn.find("channel")), R"("android")");
    // Another login registers the device again, but the token has been sent.
    login();
    ASSERT_TRUE(pump([&] { return backend.count("/api/device/set") == 2; }));
    // The same token is delivered a second time on purpose: neither the new registration nor the
    // new delivery may send it again.
    push.deliverToken();
    settle(10);
    EXPECT_EQ(backend.count("/api/device/register/apn"), 1u);
}

TEST_F(DeviceServiceTest, ATokenThatCameFirstIsSentRightAfterTheRegistrationAndAFailedOneSendsNothing) {
    Tavlin::Notifications::PushNotifications::Instance();
    // The token has to be there before the login, or this would test the same order as the test
    // above.
    ASSERT_TRUE(pump([&] { return !hf::backend::hooks::pushToken().empty(); }));
    // The HTTP status is 200, so it is the error object in the body that makes the registration
    // fail.
    backend.reply("/api/device/set", {200, R"({"error":{"code":1001}})"});
    login();
    ASSERT_TRUE(pump([&] { return backend.count("/api/device/set") == 1; }));
    settle(10);
    EXPECT_FALSE(service<DeviceService>()->AttachedToPushService());
    EXPECT_EQ(backend.count("/api/device/register/apn"), 0u);
    backend.reply("/api/device/set", {200, "{}"});
    // The token held since before the first login goes out now, with no new delivery, once a
    // registration succeeds.
    login();
    ASSERT_TRUE(pump([&] { return backend.count("/api/device/register/apn") == 1; }));
    EXPECT_TRUE(service<DeviceService>()->PushTokenSent());
}

}  // namespace
}  // namespace hftest
