// The re-engagement notifications on the stand-in phone scheduler, and push registration.
#include <gtest/gtest.h>

#include <fstream>

#include "core/app_root/AppRootFixture.h"
#include "core/bridges/DevicePlatform.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/NotificationHandler.h"
#include "engagement/PushNotifications.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "platform/NotificationScheduler.h"
#include "platform/PushMessaging.h"

namespace {

using hf::platform::NotificationScheduler;
using hf::platform::PushMessaging;
using Tavlin::Notifications::PushNotifications;

// Starts the game at chosen times and reads back what the phone scheduler holds, then drives push
// messages into the registration facade. The first fixture restarts the engine with a set clock,
// writes the enabled flag and builds the app root, whose handler cancels the old reminders and
// queues two new ones. Quitting saves to disk, so a later start in the same test finds the earlier
// schedule. The second fixture holds back the token until a test delivers it, which separates
// subscribing from receiving.
constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kStart = 1799488800;  // 2027-01-09T10:00:00Z

class NotificationsTest : public hftest::AppRootFixture {
  protected:
    // The start time is in UTC seconds but the zone offset is in minutes, so 120 means two hours
    // east.
    engine::EngineConfig at(std::int64_t utc, int zoneMinutes = 0) {
        engine::EngineConfig cfg = defaultConfig();
        cfg.utcStartSeconds = utc;
        cfg.timeZoneOffsetMinutes = zoneMinutes;
        return cfg;
    }
    // One start of the game: the app root wakes and its notification handler starts.
    Hollowfield& startGame(std::int64_t utc, int notificationsEnabled, int zoneMinutes = 0) {
        // The flag is written after the restart and before the root is built, because the handler
        // decides during those first frames whether to queue anything.
        restart(at(utc, zoneMinutes));
        PlayerProfile::SetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED, notificationsEnabled);
        Hollowfield& root = makeRoot();
        runFrames(2);
        return root;
    }
    // Quits as the game does: the profile and the phone's schedule are kept on disk.
    void quit() {
        // The engine goes last: the profile and preferences have to be written out while it still
        // exists, or the next start would not see them.
        PlayerProfile::SaveToDevice();
        engine::Prefs::save();
        engine_.reset();
    }
};

// A start with the flag on cancels once and registers one channel, so zero for both shows that the
// second start did neither and that the counters began again with the restart.
TEST_F(NotificationsTest, WithTheFlagOffAStartLeavesEarlierNotificationsAlone) {
    startGame(kStart, 1);
    quit();
    startGame(kStart + kDay, 0);
    auto& scheduler = NotificationScheduler::current();
    EXPECT_EQ(scheduler.cancelAllCalls, 0);
    EXPECT_EQ(scheduler.channelRegistrations, 0);
    // The two from the first start are still there.
    ASSERT_EQ(scheduler.Pending().size(), 2u);
    // Dividing by 1000 drops the few milliseconds the first frames add, so this can be an exact
    // match: 1799488800 + 259200 = 1799748000, counted from the first start and not the second.
    EXPECT_EQ(scheduler.Pending()[0].fireTimeUtcMs / 1000, kStart + 3 * kDay);
}

TEST_F(NotificationsTest, NeverEnabledSchedulesNothing) {
    startGame(kStart, 0);
    EXPECT_TRUE(NotificationScheduler::current().Pending().empty());
    EXPECT_TRUE(NotificationScheduler::current().Channels().empty());
}

// Both starts queue a pair. Without the cancel at the beginning of the second, four would be
// pending instead of two.
TEST_F(NotificationsTest, TwoStartsADayApartLeaveTwoFromTheSecondStart) {
    startGame(kStart, 1);
    quit();
    startGame(kStart + kDay, 1);
    const auto pending = NotificationScheduler::current().Pending();
    ASSERT_EQ(pending.size(), 2u);
    // The second start is at 1799575200, so the reminders are due at 1799834400 (three days on)
    // and 1800180000 (seven days on).
    const std::int64_t second = kStart + kDay;
    const std::int64_t fires[] = {second + 3 * kDay, second + 7 * kDay};
    const char* texts[] = {"TXT_3DAY_NOTIFICATION", "TXT_7DAY_NOTIFICATION"};
    const StringTable& strings = *Hollowfield::Instance()->strings;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& s = pending[i];
        const auto& n = s.notification;
        SCOPED_TRACE(i);
        EXPECT_EQ(s.channel, "default_channel");
        // The start's first frame has moved the clock on by a few milliseconds.
        EXPECT_NEAR(double(s.fireTimeUtcMs) / 1000.0, double(fires[i]), 1.0);
        EXPECT_EQ(n.title, strings.Translate("GAME_NAME"));
        EXPECT_EQ(n.text, strings.Translate(texts[i]));
        // Guards the comparison above, which would also pass if the lookup merely handed the key
        // back.
        EXPECT_NE(n.text, texts[i]);
        EXPECT_EQ(n.smallIcon, "qx_notification_icon");
        EXPECT_EQ(n.largeIcon, "app_icon");
        EXPECT_EQ(n.group, "engagement");
        // Just the later, seven-day reminder is the group summary. Another test relies on this to
        // tell which of the two is left.
        EXPECT_EQ(n.groupSummary, i == 1);
        EXPECT_EQ(n.style, 0);
        EXPECT_EQ(n.number, 0);
        EXPECT_FALSE(n.shouldAutoCancel);
        EXPECT_FALSE(n.usesStopwatch);
        EXPECT_TRUE(n.sortKey.empty());
        EXPECT_TRUE(n.intentData.empty());
        EXPECT_FALSE(n.showTimestamp);
        EXPECT_FALSE(n.color);
        EXPECT_FALSE(n.repeatIntervalMs);
    }
    // Ids keep counting on the phone: the first start's were cancelled.
    EXPECT_GT(pending[0].id, 2);
}

// The start queues once and the direct call queues again. That makes two cancels and still two
// pending reminders, but one channel registration, since the second pass finds the channel already
// registered.
TEST_F(NotificationsTest, TheDefaultChannelIsRegisteredOnceWithItsSettings) {
    Hollowfield& root = startGame(kStart, 1);
    root.GetNotifications()->QueueReengagementNotifications();
    auto& scheduler = NotificationScheduler::current();
    EXPECT_EQ(scheduler.channelRegistrations, 1);
    EXPECT_EQ(scheduler.cancelAllCalls, 2);
    EXPECT_EQ(scheduler.Pending().size(), 2u);
    ASSERT_EQ(scheduler.Channels().size(), 1u);
    const auto& c = scheduler.Channels()[0];
    EXPECT_EQ(c.id, "default_channel");
    EXPECT_EQ(c.name, "Default");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.importance, 3);
    // The flags are joined with "or", so a single one switched on fails the check.
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
    EXPECT_TRUE(c.vibrationPattern.empty());
    EXPECT_EQ(c.lockScreenVisibility, 0);
}

TEST_F(NotificationsTest, FireTimesAreLocalTimeDaysAhead) {
    // Two hours east of UTC: the local fire time is the local start plus three days.
    startGame(kStart, 1, 120);
    const auto pending = NotificationScheduler::current().Pending();
    ASSERT_EQ(pending.size(), 2u);
    // This is the local calendar time, not UTC: 10:00 on the 9th in UTC is 12:00 at this offset,
    // and three days later is the 12th at 12:00.
    const engine::CivilTime local = pending[0].notification.fireTime;
    EXPECT_EQ(local.hour, 12);
    EXPECT_EQ(local.day, 12);
    // The zone must not move the real instant. If the local time were used as UTC, this would be
    // 7200 seconds off, far beyond the one second allowed.
    EXPECT_NEAR(double(pending[0].fireTimeUtcMs) / 1000.0, double(kStart + 3 * kDay), 1.0);
}

TEST_F(NotificationsTest, ShownNotificationsAreNoLongerPending) {
    startGame(kStart, 1);
    quit();
    // No app root is built this time, so no handler runs to cancel or requeue. Four days on, the
    // three-day reminder has fired and the seven-day one remains.
    restart(at(kStart + 4 * kDay));
    const auto pending = NotificationScheduler::current().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending[0].notification.groupSummary);
}

TEST_F(NotificationsTest, ADamagedScheduleFileIsReportedAndReplaced) {
    // The folder has to exist first, because opening an output stream does not create missing
    // directories.
    std::filesystem::create_directories(dir_.path() / "persistent");
    { std::ofstream(dir_.path() / "persistent" / "notifications.json") << "{\"next_id\": \"x\"}"; }
    std::string error;
    // Reading the folder directly shows that text in place of a number is refused, and that the
    // error names the file.
    EXPECT_FALSE(NotificationScheduler::ReadFolder((dir_.path() / "persistent").string(), error));
    EXPECT_NE(error.find("notifications.json"), std::string::npos) << error;
    // The damage must cost no more than a log line: the game still starts and queues its usual
    // pair.
    startGame(kStart, 1);
    EXPECT_TRUE(logContains("could not be read"));
    EXPECT_EQ(NotificationScheduler::current().Pending().size(), 2u);
    quit();
    restart();
    // After a quit and another start the same folder reads without error, so the damaged contents
    // have been replaced by a valid schedule.
    EXPECT_TRUE(NotificationScheduler::ReadFolder((dir_.path() / "persistent").string(), error)) << error;
}

// ---- push registration

class PushTest : public hftest::AppRootFixture {
  protected:
    // With immediate answers off, a token arrives when a test calls deliverToken, so the state
    // before it can be checked.
    void SetUp() override {
        AppRootFixture::SetUp();
        plugins = hf::core::installDevicePlugins();
        push().answerAtOnce = false;
    }
    static PushMessaging& push() { return PushMessaging::current(); }
    hf::core::InstalledPlugins plugins;
};

// Fetching the facade already registers it, so the explicit call below is the second registration.
// One subscriber on each event shows that it did not subscribe again.
TEST_F(PushTest, RegisteringTwiceBeforeATokenSubscribesOnce) {
    PushNotifications& facade = PushNotifications::Instance();
    facade.RegisterDevice();
    EXPECT_EQ(push().TokenReceived.size(), 1u);
    EXPECT_EQ(push().MessageReceived.size(), 1u);
    EXPECT_EQ(push().logLevel, PushMessaging::LogLevel::Debug);
    EXPECT_FALSE(facade.PushToken());
    EXPECT_FALSE(facade.IsEnabled());
}

TEST_F(PushTest, AKnownTokenIsRaisedAgainOnEveryRegistration) {
    PushNotifications& facade = PushNotifications::Instance();
    std::vector<std::string> got;
    facade.DeviceRegistered.add([&](const std::string& t) { got.push_back(t); });
    // No explicit registration is needed before this delivery, as the facade has been listening
    // since it was created.
    push().deliverToken();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(facade.PushToken(), *push().token);
    EXPECT_TRUE(facade.IsEnabled());
    facade.RegisterDevice();
    facade.RegisterDevice();
    // Three copies: one from the delivery and one from each of the two registrations, which raise
    // the stored token at once without asking for a new one.
    EXPECT_EQ(got, std::vector<std::string>(3, *push().token));
    EXPECT_EQ(push().TokenReceived.size(), 1u);
}

TEST_F(PushTest, TheTokenArrivesOnItsOwnAndNeverReachesTheLog) {
    // Set before the facade is created, because the request made at that moment is the one to be
    // answered.
    push().answerAtOnce = true;
    PushNotifications& facade = PushNotifications::Instance();
    runFrames(1);
    ASSERT_TRUE(facade.PushToken());
    EXPECT_TRUE(logContains("[Notifications]: Push token received"));
    // Every log entry is searched for the token text, so a message that printed it anywhere would
    // fail here.
    for (const auto& entry : engine::Log::entries())
        EXPECT_EQ(entry.message.find(*push().token), std::string::npos) << entry.message;
}

TEST_F(PushTest, WithoutPlayServicesNoTokenEverArrives) {
    // This has to change before the facade first registers. Without Play services it does not
    // subscribe at all, so even the forced delivery below finds no listener.
    plugins.device->answers.playServices = false;
    push().answerAtOnce = true;
    PushNotifications& facade = PushNotifications::Instance();
    int raised = 0;
    facade.DeviceRegistered.add([&](const std::string&) { ++raised; });
    facade.RegisterDevice();
    runFrames(3);
    push().deliverToken();
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(facade.PushToken());
    EXPECT_TRUE(push().TokenReceived.empty());
}

TEST_F(PushTest, UnregisteringForgetsTheTokenAndStopsListening) {
    PushNotifications& facade = PushNotifications::Instance();
    push().deliverToken();
    // After this, a stored token no longer means push is on. IsEnabled is the one to ask, as
    // PushToken still returns the old value.
    facade.UnregisterDevice();
    EXPECT_FALSE(facade.IsEnabled());
    EXPECT_TRUE(push().TokenReceived.empty());
    // The facade keeps the last token it was given.
    EXPECT_TRUE(facade.PushToken());
}

// The order a successful backend device registration follows.
TEST_F(PushTest, ADeviceRegistrationTurnsNotificationsOnAndQueuesThem) {
    Hollowfield& root = makeRoot();
    runFrames(2);
    EXPECT_TRUE(NotificationScheduler::current().Pending().empty());
    push().deliverToken();  // nobody listens yet: nothing happens
    PushNotifications& facade = PushNotifications::Instance();
    std::vector<std::string> sent;
    facade.DeviceRegistered.add([&](const std::string& t) { sent.push_back(t); });
    // The flag must be on before the queue call, since queuing with it off leaves the schedule
    // empty, as the start above did.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED, 1);
    facade.RegisterDevice();
    root.GetNotifications()->QueueReengagementNotifications();
    EXPECT_EQ(NotificationScheduler::current().Pending().size(), 2u);
    push().deliverToken();
    // One and not two: the token delivered before the facade existed is not passed on later.
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
