#pragma once
// Local re-engagement notifications, added to the app root object at start. While the device key
// NOTIFICATIONS_ENABLED is set, every start (and every later queue call: a device registration,
// the enable-notifications popup) replaces the app's notifications with two, 3 and 7 days ahead in
// the device's local time, on the default channel of the phone's scheduler.
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "platform/NotificationScheduler.h"

class IEngineNotificationHandler {
  public:
    virtual ~IEngineNotificationHandler() = default;
    virtual void Start() = 0;
    virtual void QueueEngagementNotifications() = 0;
};

class EngineNotificationHandler_Android : public IEngineNotificationHandler {
  public:
    static constexpr const char* kChannelId = "default_channel";
    static constexpr const char* kGroup = "engagement";
    static constexpr const char* kSmallIcon = "qx_notification_icon";
    static constexpr const char* kLargeIcon = "app_icon";
    static constexpr int kFirstDays = 3;
    static constexpr int kSecondDays = 7;

    void Start() override { QueueEngagementNotifications(); }
    void QueueEngagementNotifications() override;
    // The default channel's id; registered with the scheduler the first time it is needed.
    const std::string& GetDefaultChannelId();

    hf::platform::NotificationChannel _defaultChannel;  // empty until first used
};

// Not used: the handler component always makes the Android one.
class EngineNotificationHandler_Default : public IEngineNotificationHandler {
  public:
    void Start() override {}
    void QueueEngagementNotifications() override {}
};

class NotificationHandler : public engine::Behaviour {
    HF_BEHAVIOUR(NotificationHandler, engine::Behaviour)

    void start() override;
    void QueueReengagementNotifications();
    // The daily challenges' notification: none on this platform. The number of challenges
    // completed is kept for tests.
    void QueueToTVNotification(int challengesCompleted) {
        queuedTVNotifications.push_back(challengesCompleted);
    }

    bool started = false;
    std::vector<int> queuedTVNotifications;
    std::unique_ptr<IEngineNotificationHandler> _handler;
};
