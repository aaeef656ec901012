/*
 * Queues two reminder notifications that bring the player back after some days away. The
 * component's start creates the Android handler, whose own Start queues at once; later requests go
 * through the same handler. Queueing checks the player's setting, clears the scheduler, then sends
 * both notifications on a channel registered on first use.
 */
#include "engagement/NotificationHandler.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace {

// Falls back to the text id itself while the root object or its string table is missing.
std::string translate(const char* id) {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->strings ? root->strings->Translate(id) : std::string(id);
}

// The device's local time now, plus whole days.
engine::CivilTime localNowPlusDays(int days) {
    const engine::CivilTime now = engine::Clock::localNow();
    // The shift is made on local clock fields, so 10:30 stays 10:30. Widening before multiplying
    // avoids int overflow from 25 days up.
    return engine::civil::fromUnixMillis(engine::civil::toUnixMillis(now) + std::int64_t(days) * 86'400'000);
}

}  // namespace

const std::string& EngineNotificationHandler_Android::GetDefaultChannelId() {
    // An empty id marks the channel as not yet registered, so it is registered once per handler.
    if (_defaultChannel.id.empty()) {
        _defaultChannel.id = kChannelId;
        _defaultChannel.name = "Default";
        _defaultChannel.description = "Generic notifications";
        _defaultChannel.importance = 3;
        hf::platform::NotificationScheduler::current().RegisterNotificationChannel(_defaultChannel);
    }
    return _defaultChannel.id;
}

void EngineNotificationHandler_Android::QueueEngagementNotifications() {
    if (PlayerProfile::GetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED) == 0) return;
    auto& scheduler = hf::platform::NotificationScheduler::current();
    // Clearing first keeps repeated queueing from piling up duplicates.
    scheduler.CancelAllNotifications();
    const std::string title = translate("GAME_NAME");
    const std::string first = translate("TXT_3DAY_NOTIFICATION");
    const std::string second = translate("TXT_7DAY_NOTIFICATION");

    hf::platform::LocalNotificationRequest n;
    n.title = title;
    n.text = first;
    n.smallIcon = kSmallIcon;
    n.largeIcon = kLargeIcon;
    n.fireTime = localNowPlusDays(kFirstDays);
    n.group = kGroup;
    n.groupSummary = false;
    scheduler.SendNotification(n, GetDefaultChannelId());

    // The request is reused, so title, icons and group carry over from the first.
    n.text = second;
    // The clock is read again for the second one.
    n.fireTime = localNowPlusDays(kSecondDays);
    n.groupSummary = true;
    scheduler.SendNotification(n, GetDefaultChannelId());
}

void NotificationHandler::start() {
    started = true;
    _handler = std::make_unique<EngineNotificationHandler_Android>();
    _handler->Start();
}

void NotificationHandler::QueueReengagementNotifications() {
    // A call before the first start is answered by the start itself.
    if (_handler) _handler->QueueEngagementNotifications();
}
