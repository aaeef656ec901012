#pragma once
// The maker's notification library. Nothing in the game calls it (the re-engagement
// notifications go through the phone's scheduler, see NotificationHandler): it offers a
// local-notification record with its builder, a facade over the maker's Java class with the
// payload it sends, and the older handler generation's interfaces with their desktop forms.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/JavaBridge.h"
#include "engine/Object.h"

namespace Tavlin::Notifications {

// A date and time of a stated kind; Unspecified reads as local time.
struct DateTimeValue {
    enum class Kind { Unspecified, Utc, Local };
    engine::CivilTime time;
    Kind kind = Kind::Unspecified;
    // Milliseconds since 1970-01-01 00:00 UTC.
    std::int64_t ToUnixMillisUtc() const;
};

class LocalNotification {
  public:
    class Builder;

    int Identifier = 0;
    std::string Icon;
    std::string Title;
    std::string Message;
    DateTimeValue ScheduledTime;
    int BadgeNumber = 0;
    std::optional<std::string> DeepLink;  // an absolute URI
    // Negative: Identifier is the OS id.
    int AndroidNotificationIdentifier = -1;
    std::string AndroidChannel;
};

class LocalNotification::Builder {
  public:
    Builder& SetID(int id);
    Builder& SetIcon(std::string icon);
    Builder& SetTitle(std::string title);
    Builder& SetMessage(std::string message);
    Builder& SetScheduledTime(DateTimeValue time);
    Builder& SetBadgeNumber(int badge);
    Builder& SetDeepLink(std::optional<std::string> uri);
    Builder& SetAndroidNotificationIdentifier(int id);
    Builder& SetAndroidChannel(std::string channel);
    LocalNotification Build() const { return values_; }

  private:
    LocalNotification values_;
};

namespace Platform {

class ILocalNotificationsPlatform {
  public:
    virtual ~ILocalNotificationsPlatform() = default;
    virtual void SetApplicationIconBadgeNumber(int badge) = 0;
    virtual void CancelNotification(int id) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void ScheduleNotification(const LocalNotification& notification) = 0;
};

class LocalNotificationsPlatform_Android : public ILocalNotificationsPlatform {
  public:
    static constexpr const char* kJavaClass = "com.tavlin.notifications.LocalNotifications";
    static constexpr const char* TITLE_KEY = "title";
    static constexpr const char* MESSAGE_KEY = "message";
    static constexpr const char* SMALL_ICON_KEY = "small_icon";
    static constexpr const char* NOTIFICATION_ID_KEY = "notification_id";
    static constexpr const char* BADGE_NUMBER_KEY = "badge_number";
    static constexpr const char* DEEP_LINK_KEY = "deep_link";
    static constexpr const char* CHANNEL_ID_KEY = "channel_id";

    // Makes the Java object and initialises it (its answer is not used).
    LocalNotificationsPlatform_Android();
    ~LocalNotificationsPlatform_Android() override { Dispose(); }

    void SetApplicationIconBadgeNumber(int) override {}
    void CancelNotification(int id) override;
    void CancelAllNotifications() override;
    void ScheduleNotification(const LocalNotification& notification) override;
    void Dispose();

    // The OS id: AndroidNotificationIdentifier when 0 or more, else Identifier.
    static int OsIdentifier(const LocalNotification& n);
    // The compact JSON the Java side receives, keys in a fixed order.
    static std::string Payload(const LocalNotification& n);
    // "/path?query" of an absolute URI.
    static std::string PathAndQuery(const std::string& uri);

    engine::JavaObject m_javaObject;
};

class LocalNotificationsPlatform_Stub : public ILocalNotificationsPlatform {
  public:
    void SetApplicationIconBadgeNumber(int) override {}
    void CancelNotification(int) override {}
    void CancelAllNotifications() override {}
    void ScheduleNotification(const LocalNotification&) override {}
    void Dispose() {}
};

}  // namespace Platform

class LocalNotifications {
  public:
    // Made with its Android platform on first read.
    static LocalNotifications& Instance();

    void SetApplicationIconBadgeNumber(int badge) {
        m_localNotifications->SetApplicationIconBadgeNumber(badge);
    }
    void CancelNotification(int id) { m_localNotifications->CancelNotification(id); }
    void CancelNotification(const LocalNotification& n) { CancelNotification(n.Identifier); }
    // Cancels every notification, then clears the badge.
    void CancelAllNotifications();
    // Always none: the library keeps no record of what it scheduled.
    std::optional<LocalNotification> GetNotification(int) const { return std::nullopt; }
    void ScheduleNotification(const LocalNotification& n) { m_localNotifications->ScheduleNotification(n); }

    std::shared_ptr<Platform::ILocalNotificationsPlatform> m_localNotifications;
};

namespace Component {
class LocalNotificationsComponent : public engine::Behaviour {
    HF_BEHAVIOUR(LocalNotificationsComponent, engine::Behaviour)
};
}  // namespace Component

}  // namespace Tavlin::Notifications

// The older generation: handler interfaces and their desktop simulation.
namespace Tavlin::Services::Notifications {

class ILocalNotificationHandler {
  public:
    virtual ~ILocalNotificationHandler() = default;
    virtual bool Initialise() = 0;
    virtual void CancelNotification(int id) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void ScheduleNotification(int id, const std::string& title, const std::string& message,
                                      const Tavlin::Notifications::DateTimeValue& time, int badgeNumber,
                                      const std::string& deepLink) = 0;
};

// The desktop simulation: a notification with a deep link sends it to "NativeHandler" when due.
class LocalNotificationHandler_Default : public ILocalNotificationHandler {
  public:
    static constexpr const char* kReceiver = "NativeHandler";
    bool Initialise() override { return true; }
    void CancelNotification(int id) override;
    // Only ids 0 and 1 exist in the simulation.
    void CancelAllNotifications() override;
    void ScheduleNotification(int id, const std::string& title, const std::string& message,
                              const Tavlin::Notifications::DateTimeValue& time, int badgeNumber,
                              const std::string& deepLink) override;
};

// Over the older Java class "com/tavlin/services/notifications/LocalNotifications"; every
// operation does nothing without its Java object.
class LocalNotificationHandler_Android : public ILocalNotificationHandler {
  public:
    static constexpr const char* kJavaClass = "com/tavlin/services/notifications/LocalNotifications";
    ~LocalNotificationHandler_Android() override;
    // False when the Java object could not be made.
    bool Initialise() override;
    void CancelNotification(int id) override;
    void CancelAllNotifications() override;
    void ScheduleNotification(int id, const std::string& title, const std::string& message,
                              const Tavlin::Notifications::DateTimeValue& time, int badgeNumber,
                              const std::string& deepLink) override;

    engine::JavaObject m_javaObject;
};

class IPushNotifcationHandler {
  public:
    virtual ~IPushNotifcationHandler() = default;
    virtual bool Initialise() = 0;
    virtual void Register() = 0;
    virtual void Unregister() = 0;
    virtual std::string CheckForDeepLink() = 0;
};

class PushNotificationHandler_Android : public IPushNotifcationHandler {
  public:
    static constexpr const char* kJavaClass = "com/tavlin/services/notifications/PushNotifications";
    ~PushNotificationHandler_Android() override;
    bool Initialise() override;
    void Register() override;
    void Unregister() override;
    // Empty without the Java object.
    std::string CheckForDeepLink() override;

    engine::JavaObject m_javaObject;
};

class PushNotificationHandler_Default : public IPushNotifcationHandler {
  public:
    bool Initialise() override { return true; }
    void Register() override {}
    void Unregister() override {}
    std::string CheckForDeepLink() override { return {}; }
};

// The older push component: one object "PushNotifications" kept across scenes. The registration id
// is kept in memory only.
class PushNotifications : public engine::Behaviour {
    HF_BEHAVIOUR(PushNotifications, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnDeviceRegistered), HF_METHOD(OnDeviceRegistrationError))

    using DeviceRegistered = std::function<void(const std::string& registrationId)>;
    using DeviceRegistrationError = std::function<void(const std::string& error)>;

    static PushNotifications* Instance();
    void awake() override;
    void onDestroy() override;
    void Initialise();
    void Register() {
        if (m_handler) m_handler->Register();
    }
    void Unregister() {
        if (m_handler) m_handler->Unregister();
    }
    void OnDeviceRegistered(const std::string& id);
    void OnDeviceRegistrationError(const std::string& error);
    const std::string& RegistrationId() const { return m_registrationId; }

    std::unique_ptr<IPushNotifcationHandler> m_handler;
    std::string m_registrationId;
    engine::Event<const std::string&> DeviceRegisteredEvent;
    engine::Event<const std::string&> DeviceRegistrationErrorEvent;
};

}  // namespace Tavlin::Services::Notifications

// Holds the simulated deep links and sends them as "OnOpenURL" to its own object.
class DeepLinkTest : public engine::Behaviour {
    HF_BEHAVIOUR(DeepLinkTest, engine::Behaviour)
    HF_METHODS(HF_METHOD(SendDeepLink0), HF_METHOD(SendDeepLink1))

    void awake() override { deepLinks.clear(); }
    void AddDeepLink(int id, const std::string& link) { deepLinks[id] = link; }
    void SendDeepLink0() { send(0); }
    void SendDeepLink1() { send(1); }

    std::map<int, std::string> deepLinks;

  private:
    void send(int id);
};
