// The notification library's record, the payload its Android platform sends, and the desktop
// simulation of the older handlers.
#include <gtest/gtest.h>

#include "engagement/LocalNotifications.h"
#include "engine/JavaBridge.h"
#include "support/EngineFixture.h"

namespace {

namespace N = Tavlin::Notifications;
using Platform = N::Platform::LocalNotificationsPlatform_Android;

// Checks the notification code at three levels: the record and the payload text built from it, the
// facade that passes both to a Java class, and the older handlers with their desktop simulation.
// No real Java runs; scripted classes registered with the bridge note each call, so the tests
// compare call names, argument counts and values. Whether a class is registered decides what
// happens: without one, handlers fail to initialise and calls do nothing. The simulation needs no
// Java and delivers its links to a component on the object named NativeHandler as the engine's
// clock moves on.
class NotificationLibraryTest : public hftest::EngineFixture {
  protected:
    // The maker's Java class, recording what it is asked.
    void installJava() {
        // The handlers capture this and write to calls and scheduled, so the class may be used
        // only while the fixture lives. The test installs it before it first asks for the facade,
        // so that Initialise is recorded too.
        auto cls = std::make_shared<engine::ScriptedJavaClass>();
        cls->constructible();
        cls->method("Initialise", [this](const engine::JavaArgs&) -> engine::JavaValue {
            calls.push_back("Initialise");
            return true;
        });
        cls->method("ScheduleNotification", [this](const engine::JavaArgs& a) -> engine::JavaValue {
            calls.push_back("ScheduleNotification");
            scheduled = a;
            return {};
        });
        for (const char* m : {"CancelNotification", "CancelAllNotifications"})
            cls->method(m, [this, m](const engine::JavaArgs&) -> engine::JavaValue {
                calls.push_back(m);
                return {};
            });
        engine::JavaBridge::current().registerClass(Platform::kJavaClass, cls);
    }
    static N::LocalNotification record(std::optional<std::string> link, int osId = -1) {
        N::LocalNotification::Builder b;
        b.SetID(7)
            .SetIcon("qx_notification_icon")
            .SetTitle("Hollowfield")
            .SetMessage("Run \"again\"")
            .SetBadgeNumber(2)
            .SetAndroidChannel("default_channel")
            .SetDeepLink(std::move(link));
        // -1 stands for no OS id and leaves the field unset. 0 is a real id and must get through,
        // hence the comparison with >= 0.
        if (osId >= 0) b.SetAndroidNotificationIdentifier(osId);
        N::DateTimeValue when;
        when.time = engine::civil::fromUnixMillis(1799488800000);
        // The kind goes with the time: the milliseconds are meant as UTC, and the facade test
        // expects the same number back unchanged.
        when.kind = N::DateTimeValue::Kind::Utc;
        return b.SetScheduledTime(when).Build();
    }
    std::vector<std::string> calls;
    engine::JavaArgs scheduled;
};

TEST_F(NotificationLibraryTest, ThePayloadKeepsItsKeyOrderAndTheDeepLinkOnlyWhenSet) {
    // Compared as text, so a change in key order fails as well. The quotes inside the message must
    // come out escaped, and no deep_link key may appear when none was set, not even an empty one.
    EXPECT_EQ(Platform::Payload(record(std::nullopt)),
              R"({"title":"Hollowfield","message":"Run \"again\"","small_icon":"qx_notification_icon",)"
              R"("badge_number":2,"notification_id":7,"channel_id":"default_channel"})");
    EXPECT_EQ(
        Platform::Payload(record("hollowfield://open/store?tab=2#top", 40)),
        R"({"title":"Hollowfield","message":"Run \"again\"","small_icon":"qx_notification_icon",)"
        R"("badge_number":2,"notification_id":40,"channel_id":"default_channel","deep_link":"/store?tab=2"})");
}

TEST_F(NotificationLibraryTest, TheOsIdFallsBackToTheIdentifier) {
    EXPECT_EQ(Platform::OsIdentifier(record(std::nullopt)), 7);
    // An OS id of 0 counts as set, so the fallback must test for presence and not for a nonzero
    // value.
    EXPECT_EQ(Platform::OsIdentifier(record(std::nullopt, 0)), 0);
    EXPECT_EQ(Platform::OsIdentifier(record(std::nullopt, 12)), 12);
}

TEST_F(NotificationLibraryTest, TheFacadeSchedulesInUtcMillisecondsAndClearsTheBadge) {
    installJava();
    N::LocalNotifications& facade = N::LocalNotifications::Instance();
    facade.ScheduleNotification(record(std::nullopt, 12));
    ASSERT_EQ(scheduled.size(), 4u);
    // std::get also fixes the type: it throws if the argument was passed as another one. The
    // identifier comes first, then the OS id, then the time as a 64-bit value, since the
    // milliseconds do not fit in 32 bits.
    EXPECT_EQ(std::get<int>(scheduled[0]), 7);
    EXPECT_EQ(std::get<int>(scheduled[1]), 12);
    EXPECT_EQ(std::get<std::int64_t>(scheduled[2]), 1799488800000);
    facade.CancelAllNotifications();
    facade.CancelNotification(record(std::nullopt));
    // Initialise stands once at the head although three calls follow, so the Java object is set up
    // a single time and then reused.
    EXPECT_EQ(calls, (std::vector<std::string>{"Initialise", "ScheduleNotification", "CancelAllNotifications",
                                               "CancelNotification"}));
    EXPECT_FALSE(facade.GetNotification(7));
}

TEST_F(NotificationLibraryTest, WithoutTheJavaClassNothingIsCalled) {
    // installJava() is left out on purpose, so the bridge knows no class under this name and both
    // calls have to return quietly.
    N::LocalNotifications& facade = N::LocalNotifications::Instance();
    facade.ScheduleNotification(record(std::nullopt));
    facade.CancelAllNotifications();
    EXPECT_TRUE(calls.empty());
}

// Receives the simulated deep links.
class LinkReceiver : public engine::Behaviour {
    // The simulation is never handed this component. It is reached through the object it sits on,
    // by the method name listed here, so renaming OnOpenURL would cut the connection.
    HF_BEHAVIOUR(LinkReceiver, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnOpenURL))
  public:
    void OnOpenURL(const std::string& link) { links.push_back(link); }
    std::vector<std::string> links;
};

TEST_F(NotificationLibraryTest, TheDesktopSimulationSendsDeepLinksWhenDueAndCancelsOnlyItsTwoIds) {
    // The object must carry exactly this name, as the simulation attaches its DeepLinkTest
    // component to it.
    engine::GameObject& handler = engine::GameObject::create("NativeHandler");
    auto& receiver = handler.addComponent<LinkReceiver>();
    Tavlin::Services::Notifications::LocalNotificationHandler_Default sim;
    N::DateTimeValue soon{engine::civil::fromUnixMillis(engine::Clock::utcMillis() + 1000),
                          N::DateTimeValue::Kind::Utc};
    sim.ScheduleNotification(0, "t", "m", soon, 0, "hollowfield://open/a");
    sim.ScheduleNotification(1, "t", "m", soon, 0, "hollowfield://open/b");
    sim.ScheduleNotification(2, "t", "m", soon, 0, "");
    auto* test = handler.getComponent<DeepLinkTest>();
    ASSERT_NE(test, nullptr);
    // Three notifications were scheduled but only ids 0 and 1 carry a link; id 2 with its empty
    // link is not queued.
    EXPECT_EQ(test->deepLinks.size(), 2u);
    sim.CancelNotification(1);
    EXPECT_TRUE(logContains("Canceled notification 1"));
    // At 0.9 s the time set 1 s ahead has not come. After 0.3 s more it has, and only link a
    // arrives because id 1 was cancelled.
    runSeconds(0.9);
    EXPECT_TRUE(receiver.links.empty());
    runSeconds(0.3);
    EXPECT_EQ(receiver.links, std::vector<std::string>{"hollowfield://open/a"});
    // The time in soon has already passed, so this link would be due at once; no frame may run
    // before the cancel below. Id 0 has been delivered and no longer counts, hence "Canceled 1
    // notifications".
    sim.ScheduleNotification(1, "t", "m", soon, 0, "hollowfield://open/b");
    sim.CancelAllNotifications();
    EXPECT_TRUE(logContains("Canceled 1 notifications"));
    runSeconds(2.0);
    EXPECT_EQ(receiver.links.size(), 1u);
}

namespace Old = Tavlin::Services::Notifications;

// The older Java classes, recording their calls.
std::shared_ptr<std::vector<std::string>> installOlderJava(bool initialises) {
    // Shared between the caller and the scripted methods, so the log stays valid after this
    // function returns.
    auto calls = std::make_shared<std::vector<std::string>>();
    for (const char* name : {Old::LocalNotificationHandler_Android::kJavaClass,
                             Old::PushNotificationHandler_Android::kJavaClass}) {
        auto cls = std::make_shared<engine::ScriptedJavaClass>();
        cls->constructible();
        cls->method("Initialise",
                    [initialises](const engine::JavaArgs&) -> engine::JavaValue { return initialises; });
        // One script serves both classes, so it offers the methods of either. Each entry is the
        // name and the argument count, such as "Register/0"; Initialise and CheckForDeepLink leave
        // no entry.
        for (const char* m : {"ScheduleNotification", "CancelNotification", "CancelAllNotifications",
                              "Register", "Unregister"})
            cls->method(m, [calls, m](const engine::JavaArgs& a) -> engine::JavaValue {
                calls->push_back(std::string(m) + "/" + std::to_string(a.size()));
                return {};
            });
        cls->method("CheckForDeepLink", [](const engine::JavaArgs&) -> engine::JavaValue {
            return std::string("hollowfield://open/x");
        });
        engine::JavaBridge::current().registerClass(name, cls);
    }
    return calls;
}

TEST_F(NotificationLibraryTest, TheOlderAndroidHandlersCallTheirJavaClassesOnlyOnceMade) {
    Old::LocalNotificationHandler_Android local;
    Old::PushNotificationHandler_Android push;
    // No class is registered yet, so both fail, and the calls after them must do nothing or give
    // an empty text.
    EXPECT_FALSE(local.Initialise());
    EXPECT_FALSE(push.Initialise());
    local.CancelAllNotifications();
    EXPECT_EQ(push.CheckForDeepLink(), "");
    auto calls = installOlderJava(true);
    // The same two objects succeed now, so a failed attempt is not final and Initialise() can be
    // repeated once the classes exist.
    EXPECT_TRUE(local.Initialise());
    EXPECT_TRUE(push.Initialise());
    local.ScheduleNotification(3, "t", "m",
                               {engine::civil::fromUnixMillis(1000), N::DateTimeValue::Kind::Utc}, 1, "");
    local.CancelNotification(3);
    push.Register();
    EXPECT_EQ(push.CheckForDeepLink(), "hollowfield://open/x");
    // The six values given to ScheduleNotification all reach Java, the empty link included, so it
    // is passed on rather than left out.
    EXPECT_EQ(*calls,
              (std::vector<std::string>{"ScheduleNotification/6", "CancelNotification/1", "Register/0"}));
}

TEST_F(NotificationLibraryTest, TheOlderPushComponentIsOneObjectAndNeedsADelegate) {
    // No Java class is registered here. The failure is logged, but the component exists all the
    // same and keeps serving as the single instance.
    Old::PushNotifications* first = Old::PushNotifications::Instance();
    EXPECT_TRUE(logContains("PushNotification handler failed to initialise"));
    EXPECT_EQ(Old::PushNotifications::Instance(), first);
    engine::GameObject::create("another").addComponent<Old::PushNotifications>();
    // The second component is removed together with its object, and that takes effect only once a
    // frame has run.
    runFrames(1);
    EXPECT_EQ(Old::PushNotifications::Instance(), first);
    EXPECT_EQ(engine::GameObject::find("another"), nullptr);

    first->OnDeviceRegistered("fake-registration-id");
    // The id is kept even though nobody listens to the event; the missing delegate is merely
    // logged.
    EXPECT_EQ(first->RegistrationId(), "fake-registration-id");
    EXPECT_TRUE(logContains("No delegate attached to PushNotifications DeviceRegisteredEvent"));
    std::vector<std::string> errors;
    // The handler holds errors by reference, so the event must not be raised after this test's
    // body has ended.
    first->DeviceRegistrationErrorEvent.add([&](const std::string& e) { errors.push_back(e); });
    first->OnDeviceRegistrationError("no network");
    EXPECT_EQ(errors, std::vector<std::string>{"no network"});
}

}  // namespace
