/*
 * Registers the device for push messages and passes its token on to listeners. A token travels
 * from the messaging service to the Android platform, then through the component's event to the
 * facade, which stores it and raises its own event. Errors reported to the component follow the
 * same last steps but are not stored. The facade must be listening to the component before the
 * platform is created, because creation registers at once.
 */
#include "engagement/PushNotifications.h"

#include "core/bridges/JavaCalls.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "platform/DevicePlugins.h"
#include "platform/PushMessaging.h"

namespace Tavlin::Notifications {
namespace {

std::unique_ptr<PushNotifications> s_instance;

HF_STATIC_RESET(pushNotificationsFacade) {
    s_instance.reset();
}

bool googlePlayServicesExist() {
    return Tavlin::Core::Platform::JavaBool(Tavlin::Core::Platform::CallJavaStatic(
        "Notifications", hf::platform::kUtilitiesClass, "DoesGooglePlayServicesExist"));
}

}  // namespace

void Component::PushNotificationsComponent::OnPushNotificationsDeviceRegistrationError(
    const std::string& error) {
    engine::Log::warning("PUSH ERROR: " + error);
    DeviceRegistrationError.invoke(error);
}

namespace Platform {

std::shared_ptr<PushNotificationsPlatform_Android> PushNotificationsPlatform_Android::Create(
    Component::PushNotificationsComponent* callback) {
    auto platform = std::make_shared<PushNotificationsPlatform_Android>(callback);
    // Registration runs here and not in the constructor because it calls shared_from_this, which
    // needs a shared_ptr to own the object already.
    platform->RegisterDevice();
    return platform;
}

PushNotificationsPlatform_Android::PushNotificationsPlatform_Android(
    Component::PushNotificationsComponent* callback)
    : m_callbackObject(callback) {}

void PushNotificationsPlatform_Android::RegisterDevice() {
    engine::Log::info("[Notifications]: RegisterDevice()");
    // Without the play services no token ever arrives in this run.
    if (!googlePlayServicesExist()) return;
    // The flag keeps repeated calls from subscribing twice; UnregisterDevice clears it so that a
    // later call subscribes again.
    if (!m_initialised) {
        engine::Log::info("[Notifications]: Registering push token...");
        auto& push = hf::platform::PushMessaging::current();
        push.logLevel = hf::platform::PushMessaging::LogLevel::Debug;
        // The callbacks capture a raw this, so the weak owner is passed along to tie them to the
        // platform's lifetime.
        std::weak_ptr<const void> owner = shared_from_this();
        messageSubscription_ =
            push.MessageReceived.add([this](const std::string& m) { OnMessageReceived(m); }, owner);
        tokenSubscription_ =
            push.TokenReceived.add([this](const std::string& t) { OnTokenReceived(t); }, owner);
        m_initialised = true;
    }
    // Registering again with a token in hand announces it again at once, without waiting for the
    // service.
    if (!m_token.empty() && m_callbackObject) m_callbackObject->OnPushNotificationsDeviceRegistered(m_token);
}

void PushNotificationsPlatform_Android::UnregisterDevice() {
    if (!m_initialised) return;
    // Emptying the token makes Enabled false. The facade's own copy is not touched.
    m_token.clear();
    m_initialised = false;
    auto& push = hf::platform::PushMessaging::current();
    push.TokenReceived.remove(tokenSubscription_);
    push.MessageReceived.remove(messageSubscription_);
}

void PushNotificationsPlatform_Android::OnTokenReceived(const std::string& token) {
    // The token itself never goes to the log.
    engine::Log::info("[Notifications]: Push token received (" + std::to_string(token.size()) +
                      " characters)");
    m_token = token;
    if (m_callbackObject) m_callbackObject->OnPushNotificationsDeviceRegistered(token);
}

void PushNotificationsPlatform_Android::OnMessageReceived(const std::string&) {
    engine::Log::info("[Notifications]: Push message received");
}

}  // namespace Platform

PushNotifications* PushNotifications::Existing() {
    return s_instance.get();
}

PushNotifications& PushNotifications::Instance() {
    if (!s_instance) {
        s_instance = std::make_unique<PushNotifications>();
        PushNotifications* facade = s_instance.get();
        auto* component = Component::PushNotificationsComponent::Instance();
        // Both listeners are added before Create below, so a token announced during registration
        // is not missed.
        component->DeviceRegistered.add([facade](const std::string& t) { facade->OnDeviceRegistration(t); });
        component->DeviceRegistrationError.add(
            [facade](const std::string& e) { facade->OnDeviceRegistrationError(e); });
        facade->m_notificationsPlatform = Platform::PushNotificationsPlatform_Android::Create(component);
    }
    return *s_instance;
}

void PushNotifications::OnDeviceRegistration(const std::string& token) {
    // Stored before the event is raised, so listeners that read PushToken see the new value.
    pushToken_ = token;
    DeviceRegistered.invoke(token);
}

}  // namespace Tavlin::Notifications
