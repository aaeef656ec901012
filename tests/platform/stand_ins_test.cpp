// The phone stand-ins the notifications and prompts use: the scheduler's kept file and the browser.
#include <gtest/gtest.h>

#include "engine/AppInfo.h"
#include "platform/NotificationScheduler.h"
#include "platform/UrlOpener.h"
#include "support/EngineFixture.h"

namespace {

using hf::platform::NotificationScheduler;

class StandInsTest : public hftest::EngineFixture {};

// Fills a schedule, writes it, reads it back and writes it again. Equal texts show that reading
// loses nothing that was written; the single fields are checked as well, because a field left out
// of the writing would not show in the texts.
TEST_F(StandInsTest, TheScheduleFileReadsBackAsWritten) {
    NotificationScheduler::Contents c;
    c.nextId = 9;
    hf::platform::NotificationChannel ch;
    ch.id = "default_channel";
    ch.name = "Default";
    ch.description = "Generic notifications";
    ch.importance = 3;
    ch.canShowBadge = true;
    ch.vibrationPattern = {0, 250, 100};
    ch.lockScreenVisibility = -1;
    c.channels.push_back(ch);
    hf::platform::ScheduledNotification s;
    s.id = 8;
    s.channel = "default_channel";
    // Differs from the notification's own fireTime below by about two hours, so reading one into
    // the place of the other would change the second text.
    s.fireTimeUtcMs = 1799488800017;
    auto& n = s.notification;
    n.title = "Hollowfield";
    // Umlauts and quotation marks have to survive the escaping both ways.
    n.text = "Die Felder sind überrannt. \"Komm\"!";
    n.smallIcon = "qx_notification_icon";
    n.largeIcon = "app_icon";
    n.fireTime = engine::civil::fromUnixMillis(1799488800000 + 7'200'000);
    n.group = "engagement";
    n.groupSummary = true;
    n.style = 2;
    n.number = 4;
    n.shouldAutoCancel = n.usesStopwatch = n.showTimestamp = true;
    n.sortKey = "a";
    n.intentData = "open=store";
    // The top bit is set, so the value does not fit a signed 32-bit integer.
    n.color = 0xFF112233u;
    n.repeatIntervalMs = 86'400'000;
    c.notifications.push_back(s);

    const std::string text = NotificationScheduler::Serialise(c);
    std::string error;
    const auto back = NotificationScheduler::Parse(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(NotificationScheduler::Serialise(*back), text);
    EXPECT_EQ(back->nextId, 9);
    EXPECT_EQ(back->notifications[0].notification.text, n.text);
    EXPECT_EQ(back->notifications[0].notification.color, n.color);
    EXPECT_EQ(back->channels[0].vibrationPattern, ch.vibrationPattern);

    // In turn: no text, an array where an object belongs, a next id of 0, and a channel whose id
    // is a number. Each is refused with a reason in error.
    for (const char* bad : {"", "[]", "{\"next_id\": 0, \"channels\": [], \"notifications\": []}",
                            "{\"next_id\": 1, \"channels\": [{\"id\": 3}], \"notifications\": []}"}) {
        EXPECT_FALSE(NotificationScheduler::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(StandInsTest, ANotificationForAnUnknownChannelIsDropped) {
    auto& scheduler = NotificationScheduler::current();
    hf::platform::LocalNotificationRequest n;
    n.fireTime = engine::civil::fromUnixMillis(engine::Clock::utcMillis() + 60'000);
    // The refusal uses up no id: the first notification accepted below still gets 1.
    EXPECT_EQ(scheduler.SendNotification(n, "default_channel"), -1);
    EXPECT_TRUE(logContains("no channel \"default_channel\""));
    hf::platform::NotificationChannel ch;
    ch.id = "default_channel";
    scheduler.RegisterNotificationChannel(ch);
    // Registering the same id again leaves one channel, not two.
    scheduler.RegisterNotificationChannel(ch);
    EXPECT_EQ(scheduler.Channels().size(), 1u);
    EXPECT_EQ(scheduler.SendNotification(n, "default_channel"), 1);
    EXPECT_EQ(scheduler.Pending().size(), 1u);
}

TEST_F(StandInsTest, TheBrowserOpensOnlyWebAddressesAndCanFail) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {{"https://links.example.com/services/links/play/hollowfield", true},
                          {"HTTP://example.com", true},
                          {"http://example.com?x=1", true},
                          {"market://details?id=x", false},
                          {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false},
                          {"https://", false},
                          {"https:///path", false},
                          {"https://exa mple.com", false},
                          {"", false}};
    for (const Case& c : cases) EXPECT_EQ(hf::platform::UrlOpener::IsWebAddress(c.url), c.web) << c.url;

    auto& browser = hf::platform::UrlOpener::current();
    EXPECT_TRUE(browser.Open("https://links.example.com/a?session=fake-secret"));
    EXPECT_FALSE(browser.Open("market://details?id=x"));
    browser.failing = true;
    EXPECT_FALSE(browser.Open("https://links.example.com/b?session=fake-secret"));
    EXPECT_EQ(browser.opened(), std::vector<std::string>{"https://links.example.com/a?session=fake-secret"});
    // Both failures are kept here, the address that is not a web address and the one the browser
    // could not start; opened() holds just the success.
    EXPECT_EQ(browser.refused().size(), 2u);
    EXPECT_EQ(engine::AppInfo::current().openedUrls(), browser.opened());
    EXPECT_TRUE(logContains("could not be started for https://links.example.com/b"));
    // The log line names the address without its query, because the query can carry a session
    // secret.
    EXPECT_FALSE(logContains("fake-secret"));
}

}  // namespace
