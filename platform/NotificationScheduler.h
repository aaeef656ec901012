#pragma once
// Stand-in for the phone's local-notification scheduler with notification channels. Channels and
// scheduled notifications are kept in "notifications.json" in the persistent folder, as the phone
// keeps them between runs of the app; a notification whose fire time has passed was shown and is
// no longer pending. Fire times are given in the device's local time and kept in UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"

namespace hf::platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 0;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern;  // milliseconds; empty: none
    int lockScreenVisibility = 0;
};

// A notification as the game hands it over. Everything not set keeps the scheduler's zero value.
struct LocalNotificationRequest {
    std::string title;
    std::string text;
    std::string smallIcon;  // resource names
    std::string largeIcon;
    engine::CivilTime fireTime;  // the device's local time
    std::string group;
    bool groupSummary = false;
    int style = 0;
    int number = 0;
    bool shouldAutoCancel = false;
    bool usesStopwatch = false;
    std::string sortKey;
    std::string intentData;
    bool showTimestamp = false;
    std::optional<std::uint32_t> color;            // ARGB; none: the system's
    std::optional<std::int64_t> repeatIntervalMs;  // none: shown once
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    std::int64_t fireTimeUtcMs = 0;
    LocalNotificationRequest notification;
};

class NotificationScheduler : public engine::Service {
  public:
    static constexpr std::string_view kFileName = "notifications.json";

    static NotificationScheduler& current();

    // Adds or replaces the channel of that id.
    void RegisterNotificationChannel(const NotificationChannel& channel);
    // The OS id of the new notification; -1 (logged) when the channel is not registered.
    int SendNotification(const LocalNotificationRequest& notification, std::string_view channelId);
    void CancelAllNotifications();

    // Notifications still to fire at the engine's current time, by fire time then id.
    std::vector<ScheduledNotification> Pending() const;
    const std::vector<NotificationChannel>& Channels() const;
    // Calls this run, for tests.
    int channelRegistrations = 0;
    int cancelAllCalls = 0;

    // What a file holds; none, with the reason, when it does not read as the scheduler's file.
    struct Contents {
        int nextId = 1;
        std::vector<NotificationChannel> channels;
        std::vector<ScheduledNotification> notifications;
    };
    static std::optional<Contents> Parse(std::string_view text, std::string& error);
    static std::string Serialise(const Contents& contents);
    // The file in the folder: empty contents when there is none.
    static std::optional<Contents> ReadFolder(const std::string& folder, std::string& error);
    // "2027-01-08T10:00:00Z".
    static std::string UtcText(std::int64_t utcMs);

    void endOfFrame() override;
    void shutdown() override { save(); }

  private:
    void load() const;
    void save();
    mutable bool loaded_ = false;
    mutable Contents contents_;
    bool dirty_ = false;
};

}  // namespace hf::platform
