/*
 * Schedules and cancels device notifications by turning them into calls on Java objects. A
 * LocalNotification filled by the Builder goes through the LocalNotifications singleton to its
 * Android platform, which converts the time to UTC milliseconds, packs the content as JSON and
 * calls Java. The handlers in the second namespace take loose arguments instead, and the desktop
 * one imitates delivery with a timed call on a DeepLinkTest component. A Java handle is released
 * by the object that holds it, and only while an engine is current. Static resets drop both
 * singletons, so the next Instance call builds new ones.
 */
#include "engagement/LocalNotifications.h"

#include <algorithm>

#include "core/bridges/JavaCalls.h"
#include "core/util/Json.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Notifications {
namespace {

constexpr const char* kBridge = "LocalNotifications";

std::unique_ptr<LocalNotifications> s_instance;
// The Java object belonged to the engine that is gone: it is forgotten, not released.
HF_STATIC_RESET(localNotificationsFacade) {
    // The handle has to be cleared before the reset below: the platform's destructor runs Dispose,
    // which would release a handle still set if an engine is current.
    if (s_instance)
        if (auto* android =
                dynamic_cast<Platform::LocalNotificationsPlatform_Android*>(s_instance->m_localNotifications.get()))
            android->m_javaObject = {};
    s_instance.reset();
}

}  // namespace

std::int64_t DateTimeValue::ToUnixMillisUtc() const {
    // The civil fields are first read as if they were UTC, which is already the answer for
    // Kind::Utc.
    const std::int64_t ms = engine::civil::toUnixMillis(time);
    if (kind == Kind::Utc) return ms;
    // Local and Unspecified both subtract the device's offset: 12:00 at +120 minutes loses
    // 7,200,000 ms and becomes 10:00 UTC.
    return ms - std::int64_t(engine::Clock::utcOffsetMinutes()) * 60'000;
}

using B = LocalNotification::Builder;
// The setters each overwrite one field and return the same builder, so they chain in any order and
// the last value wins. Build hands out a copy, so a builder can be changed and built again.
B& B::SetID(int id) {
    values_.Identifier = id;
    return *this;
}
B& B::SetIcon(std::string icon) {
    values_.Icon = std::move(icon);
    return *this;
}
B& B::SetTitle(std::string title) {
    values_.Title = std::move(title);
    return *this;
}
B& B::SetMessage(std::string message) {
    values_.Message = std::move(message);
    return *this;
}
B& B::SetScheduledTime(DateTimeValue time) {
    values_.ScheduledTime = time;
    return *this;
}
B& B::SetBadgeNumber(int badge) {
    values_.BadgeNumber = badge;
    return *this;
}
B& B::SetDeepLink(std::optional<std::string> uri) {
    values_.DeepLink = std::move(uri);
    return *this;
}
B& B::SetAndroidNotificationIdentifier(int id) {
    values_.AndroidNotificationIdentifier = id;
    return *this;
}
B& B::SetAndroidChannel(std::string channel) {
    values_.AndroidChannel = std::move(channel);
    return *this;
}

namespace Platform {

LocalNotificationsPlatform_Android::LocalNotificationsPlatform_Android()
    : m_javaObject(Tavlin::Core::Platform::NewJavaObject(kBridge, kJavaClass)) {
    // Without a Java object nothing is initialised, and the later calls on this platform quietly
    // do nothing.
    if (m_javaObject) Tavlin::Core::Platform::CallJava(kBridge, m_javaObject, "Initialise");
}

// Clearing the handle makes a second call harmless, which matters because the destructor calls
// this too. The engine check comes first because the bridge is reached through the current engine.
void LocalNotificationsPlatform_Android::Dispose() {
    if (m_javaObject && engine::Engine::hasCurrent()) engine::JavaBridge::current().release(m_javaObject);
    m_javaObject = {};
}

int LocalNotificationsPlatform_Android::OsIdentifier(const LocalNotification& n) {
    // 0 counts as a real OS id: with Identifier 5, a value of 0 gives 0, while the default -1
    // gives 5.
    return n.AndroidNotificationIdentifier >= 0 ? n.AndroidNotificationIdentifier : n.Identifier;
}

std::string LocalNotificationsPlatform_Android::PathAndQuery(const std::string& uri) {
    std::string_view rest = uri;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        const auto path = rest.find_first_of("/?#");
        rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
    } else if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        // A URI with a colon but no "://" loses only its scheme, so "app:?x=1" leaves "?x=1".
        rest.remove_prefix(colon + 1);
    }
    // Cuts the fragment. When there is no '#', find gives npos and substr keeps the whole text.
    rest = rest.substr(0, rest.find('#'));
    std::string out(rest);
    // Supplies the root path where none was given: an empty rest becomes "/", and "?x=1" becomes
    // "/?x=1". Other text without a leading slash is left as it is.
    if (out.empty() || out.front() == '?') out.insert(out.begin(), '/');
    return out;
}

std::string LocalNotificationsPlatform_Android::Payload(const LocalNotification& n) {
    hf::VariantDict d;
    d.set(TITLE_KEY, n.Title);
    d.set(MESSAGE_KEY, n.Message);
    d.set(SMALL_ICON_KEY, n.Icon);
    d.set(BADGE_NUMBER_KEY, n.BadgeNumber);
    d.set(NOTIFICATION_ID_KEY, OsIdentifier(n));
    d.set(CHANNEL_ID_KEY, n.AndroidChannel);
    // The key is left out when there is no link. A link that is present but empty is still sent,
    // as "/".
    if (n.DeepLink) d.set(DEEP_LINK_KEY, PathAndQuery(*n.DeepLink));
    return Tavlin::Core::JSON::Serialise(hf::Variant(std::move(d)));
}

void LocalNotificationsPlatform_Android::ScheduleNotification(const LocalNotification& n) {
    if (!m_javaObject) return;
    const std::int64_t fireTime = n.ScheduledTime.ToUnixMillisUtc();
    // Java gets both ids, the library's Identifier and the OS id, while cancelling sends a single
    // id. The facade's overload that takes a notification cancels by Identifier.
    Tavlin::Core::Platform::CallJava(kBridge, m_javaObject, "ScheduleNotification",
                                     {n.Identifier, OsIdentifier(n), fireTime, Payload(n)});
}

void LocalNotificationsPlatform_Android::CancelNotification(int id) {
    if (m_javaObject) Tavlin::Core::Platform::CallJava(kBridge, m_javaObject, "CancelNotification", {id});
}

void LocalNotificationsPlatform_Android::CancelAllNotifications() {
    if (m_javaObject) Tavlin::Core::Platform::CallJava(kBridge, m_javaObject, "CancelAllNotifications");
}

}  // namespace Platform

LocalNotifications& LocalNotifications::Instance() {
    if (!s_instance) {
        s_instance = std::make_unique<LocalNotifications>();
        s_instance->m_localNotifications = std::make_shared<Platform::LocalNotificationsPlatform_Android>();
    }
    return *s_instance;
}

void LocalNotifications::CancelAllNotifications() {
    m_localNotifications->CancelAllNotifications();
    // The Android platform's badge setter has an empty body, so there only the cancel reaches
    // Java.
    SetApplicationIconBadgeNumber(0);
}

}  // namespace Tavlin::Notifications

namespace Tavlin::Services::Notifications {
namespace {

// Finds the component that holds the simulated links. Scheduling passes true to attach it when
// missing; cancelling passes false, since without the component nothing can be pending. Null when
// the scene has no receiver object.
DeepLinkTest* receiver(bool add) {
    engine::GameObject* handler = engine::GameObject::find(LocalNotificationHandler_Default::kReceiver);
    if (!handler) return nullptr;
    DeepLinkTest* test = handler->getComponent<DeepLinkTest>();
    if (!test && add) test = &handler->addComponent<DeepLinkTest>();
    return test;
}

// Builds the method name that invoke, isInvoking and cancelInvoke must agree on: id 1 gives
// "SendDeepLink1". DeepLinkTest registers such methods for ids 0 and 1.
std::string sendMethod(int id) {
    return "SendDeepLink" + std::to_string(id);
}

}  // namespace

// Title, message and badge are ignored, as the simulation shows nothing and only delivers the
// link.
void LocalNotificationHandler_Default::ScheduleNotification(int id, const std::string&, const std::string&,
                                                            const Tavlin::Notifications::DateTimeValue& time,
                                                            int, const std::string& deepLink) {
    if (deepLink.empty()) return;
    DeepLinkTest* test = receiver(true);
    if (!test) return;
    // The link is stored under its id because the timed method takes no argument and looks it up
    // when it fires.
    test->AddDeepLink(id, deepLink);
    // A time 5,500 ms ahead gives a delay of 5.5 seconds; a time already past is raised to 0.
    const double seconds = double(time.ToUnixMillisUtc() - engine::Clock::utcMillis()) / 1000.0;
    test->invoke(sendMethod(id), float(std::max(0.0, seconds)));
    engine::Log::info("Scheduled notification " + std::to_string(id) + " with deep link: " + deepLink);
}

// Drops the pending call only; the stored link stays in the component's map. Nothing is logged
// when nothing was pending.
void LocalNotificationHandler_Default::CancelNotification(int id) {
    DeepLinkTest* test = receiver(false);
    if (!test || !test->isInvoking(sendMethod(id))) return;
    test->cancelInvoke(sendMethod(id));
    engine::Log::info("Canceled notification " + std::to_string(id));
}

void LocalNotificationHandler_Default::CancelAllNotifications() {
    DeepLinkTest* test = receiver(false);
    int cancelled = 0;
    // The component is tested inside the loop, so the summary is logged with a count of 0 even
    // when there is no receiver.
    for (int id : {0, 1})
        if (test && test->isInvoking(sendMethod(id))) {
            test->cancelInvoke(sendMethod(id));
            ++cancelled;
        }
    engine::Log::info("Canceled " + std::to_string(cancelled) + " notifications");
}

// ---- the older Android forms

namespace {

constexpr const char* kOlderBridge = "Notifications";

// Sets ok only when the object was made and its Initialise answer reads as true. The object is
// returned either way, so a handler whose Initialise reported false may still hold a usable
// handle.
engine::JavaObject initialised(const char* javaClass, bool& ok) {
    engine::JavaObject o = Tavlin::Core::Platform::NewJavaObject(kOlderBridge, javaClass);
    ok = o &&
         Tavlin::Core::Platform::JavaBool(Tavlin::Core::Platform::CallJava(kOlderBridge, o, "Initialise"));
    return o;
}

void call(engine::JavaObject o, const char* method, const engine::JavaArgs& args = {}) {
    if (o) Tavlin::Core::Platform::CallJava(kOlderBridge, o, method, args);
}

void releaseJava(engine::JavaObject& o) {
    if (o && engine::Engine::hasCurrent()) engine::JavaBridge::current().release(o);
    o = {};
}

}  // namespace

LocalNotificationHandler_Android::~LocalNotificationHandler_Android() {
    releaseJava(m_javaObject);
}

bool LocalNotificationHandler_Android::Initialise() {
    bool ok = false;
    // Gives back the handle of an earlier Initialise before it is overwritten, so repeated calls
    // do not leak Java objects.
    releaseJava(m_javaObject);
    m_javaObject = initialised(kJavaClass, ok);
    return ok;
}

void LocalNotificationHandler_Android::CancelNotification(int id) {
    call(m_javaObject, "CancelNotification", {id});
}

void LocalNotificationHandler_Android::CancelAllNotifications() {
    call(m_javaObject, "CancelAllNotifications");
}

void LocalNotificationHandler_Android::ScheduleNotification(int id, const std::string& title,
                                                            const std::string& message,
                                                            const Tavlin::Notifications::DateTimeValue& time,
                                                            int badgeNumber, const std::string& deepLink) {
    // The fields travel as separate arguments, and the deep link goes whole, not cut down to path
    // and query as in Payload.
    call(m_javaObject, "ScheduleNotification",
         {id, title, message, time.ToUnixMillisUtc(), badgeNumber, deepLink});
}

PushNotificationHandler_Android::~PushNotificationHandler_Android() {
    releaseJava(m_javaObject);
}

bool PushNotificationHandler_Android::Initialise() {
    bool ok = false;
    releaseJava(m_javaObject);
    m_javaObject = initialised(kJavaClass, ok);
    return ok;
}

void PushNotificationHandler_Android::Register() {
    call(m_javaObject, "Register");
}

void PushNotificationHandler_Android::Unregister() {
    call(m_javaObject, "Unregister");
}

std::string PushNotificationHandler_Android::CheckForDeepLink() {
    if (!m_javaObject) return {};
    const auto answer = Tavlin::Core::Platform::CallJava(kOlderBridge, m_javaObject, "CheckForDeepLink");
    // A missing answer and one that is not a string both end as an empty string, the same as
    // having no link.
    const std::string* text = answer ? std::get_if<std::string>(&*answer) : nullptr;
    return text ? *text : std::string();
}

// ---- the older push component

namespace {
engine::Ref<PushNotifications> s_olderPush;
HF_STATIC_RESET(olderPushNotifications) {
    s_olderPush.reset();
}
}  // namespace

// Relies on addComponent running awake, which sets s_olderPush; the second check covers the case
// where it did not. Initialise is called from here and not from awake, so a component added
// elsewhere has no handler until someone calls it.
PushNotifications* PushNotifications::Instance() {
    if (!s_olderPush) {
        engine::GameObject& go = engine::GameObject::create("PushNotifications");
        go.addComponent<PushNotifications>();
        if (s_olderPush) s_olderPush->Initialise();
    }
    return s_olderPush.get();
}

void PushNotifications::awake() {
    // The first component wins; a later one destroys its whole game object and leaves the shared
    // reference alone.
    if (s_olderPush && s_olderPush.get() != this) {
        engine::destroy(gameObject());
        return;
    }
    s_olderPush = this;
    gameObject().dontDestroyOnLoad();
}

void PushNotifications::onDestroy() {
    // The comparison keeps a rejected duplicate from clearing the reference to the live component.
    if (s_olderPush.get() == this) s_olderPush.reset();
}

void PushNotifications::Initialise() {
    // The handler is kept even when it fails, so Register and Unregister still go through its own
    // null check.
    m_handler = std::make_unique<PushNotificationHandler_Android>();
    if (!m_handler->Initialise()) engine::Log::error("PushNotification handler failed to initialise");
}

void PushNotifications::OnDeviceRegistered(const std::string& id) {
    // Stored before the listener check, so RegistrationId answers even when nobody is attached to
    // the event.
    m_registrationId = id;
    if (DeviceRegisteredEvent.empty()) {
        engine::Log::warning("No delegate attached to PushNotifications DeviceRegisteredEvent");
        return;
    }
    DeviceRegisteredEvent.invoke(id);
}

void PushNotifications::OnDeviceRegistrationError(const std::string& error) {
    if (DeviceRegistrationErrorEvent.empty()) {
        engine::Log::warning("No delegate attached to PushNotifications DeviceRegistrationErrorEvent");
        return;
    }
    DeviceRegistrationErrorEvent.invoke(error);
}

}  // namespace Tavlin::Services::Notifications

void DeepLinkTest::send(int id) {
    auto it = deepLinks.find(id);
    // An id with no stored link still sends the message, with an empty string.
    gameObject().sendMessage("OnOpenURL", it != deepLinks.end() ? it->second : std::string(), false);
}
