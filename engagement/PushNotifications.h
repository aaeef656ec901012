#pragma once
// Push registration: the facade the backend client and the enable-notifications popup use, its
// Android platform over the push-messaging service, and the hidden component that raises the
// registration events. The token is kept in memory only and never written to the log.
#include <memory>
#include <optional>
#include <string>

#include "core/util/Singleton.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace Tavlin::Notifications {

namespace Component {

class PushNotificationsComponent : public Tavlin::Core::SingletonBehaviour<PushNotificationsComponent> {
    HF_BEHAVIOUR(PushNotificationsComponent, engine::Behaviour)

    engine::Event<const std::string&> DeviceRegistered;
    engine::Event<const std::string&> DeviceRegistrationError;

    void OnPushNotificationsDeviceRegistered(const std::string& token) { DeviceRegistered.invoke(token); }
    void OnPushNotificationsDeviceRegistrationError(const std::string& error);
};

}  // namespace Component

namespace Platform {

class IPushNotificationsPlatform {
  public:
    virtual ~IPushNotificationsPlatform() = default;
    virtual void RegisterDevice() = 0;
    virtual void UnregisterDevice() = 0;
    virtual bool Enabled() const = 0;
};

class PushNotificationsPlatform_Android
    : public IPushNotificationsPlatform,
      public std::enable_shared_from_this<PushNotificationsPlatform_Android> {
  public:
    // Made through Create, which runs the first RegisterDevice.
    static std::shared_ptr<PushNotificationsPlatform_Android> Create(
        Component::PushNotificationsComponent* callback);
    explicit PushNotificationsPlatform_Android(Component::PushNotificationsComponent* callback);

    void RegisterDevice() override;
    void UnregisterDevice() override;
    bool Enabled() const override { return !m_token.empty(); }
    void Dispose() { UnregisterDevice(); }

    // The push service's answers.
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const std::string& message);

    bool m_initialised = false;
    std::string m_token;
    engine::Ref<Component::PushNotificationsComponent> m_callbackObject;

  private:
    engine::EventToken tokenSubscription_ = 0;
    engine::EventToken messageSubscription_ = 0;
};

// Not used.
class PushNotificationsPlatform_Stub : public IPushNotificationsPlatform {
  public:
    bool Initialise(Component::PushNotificationsComponent*) { return true; }
    void RegisterDevice() override {}
    void UnregisterDevice() override {}
    bool Enabled() const override { return false; }
    void Dispose() {}
};

}  // namespace Platform

class PushNotifications {
  public:
    // Created on first read: its component, then the Android platform (which registers at once).
    static PushNotifications& Instance();
    // The facade when it was created, else null.
    static PushNotifications* Existing();

    engine::Event<const std::string&> DeviceRegistered;
    engine::Event<const std::string&> DeviceRegistrationError;
    // The last token received; none until one arrives.
    const std::optional<std::string>& PushToken() const { return pushToken_; }

    void RegisterDevice() { m_notificationsPlatform->RegisterDevice(); }
    void UnregisterDevice() { m_notificationsPlatform->UnregisterDevice(); }
    bool IsEnabled() const { return m_notificationsPlatform->Enabled(); }

    void OnDeviceRegistration(const std::string& token);
    void OnDeviceRegistrationError(const std::string& error) { DeviceRegistrationError.invoke(error); }

    std::shared_ptr<Platform::IPushNotificationsPlatform> m_notificationsPlatform;

  private:
    std::optional<std::string> pushToken_;
};

}  // namespace Tavlin::Notifications
