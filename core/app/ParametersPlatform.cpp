/*
 * Fills a plain record of facts inside the constructor, after which nothing here refreshes it. The
 * Android builder first asks for the play services, then reaches the package name through the
 * current activity, uses that same activity for the advertising id, and last puts simple questions
 * to the plug-in class. Java exceptions are caught close to each call, so one failed fact doesn't
 * stop the later ones. The stub makes no Java calls.
 */
#include "core/app/ParametersPlatform.h"

#include <optional>

#include "engine/AppInfo.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "platform/DevicePlugins.h"

namespace Tavlin::Core::Platform {
namespace {

constexpr const char* kUnknown = "unknown";

// Releases its object when it leaves scope.
class LocalRef {
  public:
    LocalRef(engine::JavaBridge& bridge, engine::JavaObject obj) : m_bridge(bridge), m_obj(obj) {}
    ~LocalRef() { m_bridge.release(m_obj); }
    // A copy would release the same Java object twice. Deleting the copy also leaves the class
    // without a move, which is why the optional below is filled with emplace.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    engine::JavaObject get() const { return m_obj; }
    explicit operator bool() const { return bool(m_obj); }

  private:
    engine::JavaBridge& m_bridge;
    engine::JavaObject m_obj;
};

// Only the call and the Java exception class are logged, never an answer.
void logFailure(std::string_view call, const engine::JavaException& e) {
    engine::Log::warning("Parameters: " + std::string(call) + " failed (" + e.javaClass() + ")");
}

// A text answer; none for a Java null.
std::optional<std::string> asText(const engine::JavaValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    return engine::javaAs<std::string>(v);
}

// Puts questions without arguments to the static methods of one Java class. A Java exception
// becomes a logged default, and a null text becomes "unknown" too, but an empty text passes
// through unchanged.
class Asker {
  public:
    explicit Asker(engine::JavaBridge& bridge) : m_bridge(bridge) {}

    std::string Text(std::string_view method) {
        try {
            return asText(m_bridge.callStatic(hf::platform::kParametersClass, method)).value_or(kUnknown);
        } catch (const engine::JavaException& e) {
            logFailure(method, e);
            return kUnknown;
        }
    }
    bool Bool(std::string_view method) {
        try {
            return engine::javaAs<bool>(m_bridge.callStatic(hf::platform::kParametersClass, method));
        } catch (const engine::JavaException& e) {
            logFailure(method, e);
            return false;
        }
    }

  private:
    engine::JavaBridge& m_bridge;
};

// Doesn't go through Asker because the method belongs to another Java class. A failure counts as
// no play services, which skips the advertising id look-up.
bool playServicesExist(engine::JavaBridge& bridge) {
    try {
        return engine::javaAs<bool>(
            bridge.callStatic(hf::platform::kUtilitiesClass, "DoesGooglePlayServicesExist"));
    } catch (const engine::JavaException& e) {
        logFailure("DoesGooglePlayServicesExist", e);
        return false;
    }
}

}  // namespace

ParametersPlaform_Android::ParametersPlaform_Android(engine::JavaBridge& bridge) {
    AdvertisingIDType = "AAID";
    const bool services = playServicesExist(bridge);
    AdvertisingID = "";

    // Set before the calls, so a failure in any of the three steps below leaves this value in
    // place.
    BundleIdentifier = kUnknown;
    // Declared outside the try block because the advertising id look-up needs the activity again.
    // If only the context or the package name fails, the activity is still held and that look-up
    // goes ahead.
    std::optional<LocalRef> activity;
    try {
        activity.emplace(bridge, engine::javaAs<engine::JavaObject>(
                                     bridge.getStatic(hf::platform::kPlayerClass, "currentActivity")));
        LocalRef context(bridge, engine::javaAs<engine::JavaObject>(
                                     bridge.call(activity->get(), "getApplicationContext")));
        BundleIdentifier = asText(bridge.call(context.get(), "getPackageName")).value_or(kUnknown);
    } catch (const engine::JavaException& e) {
        logFailure("getPackageName", e);
    }

    // The optional is empty when reading the activity threw, and holds a null object when Java
    // answered null; both cases skip the look-up.
    if (services && activity && *activity) {
        try {
            LocalRef info(bridge, engine::javaAs<engine::JavaObject>(
                                      bridge.callStatic(hf::platform::kAdvertisingIdClientClass,
                                                        "getAdvertisingIdInfo", {activity->get()})));
            if (info) {
                // Both answers go into locals before either member is set. The id is stored
                // whatever the limit says; the flag is the limit reversed, so limited = true gives
                // tracking = false.
                std::string id = asText(bridge.call(info.get(), "getId")).value_or("");
                const bool limited =
                    engine::javaAs<bool>(bridge.call(info.get(), "isLimitAdTrackingEnabled"));
                AdvertisingID = std::move(id);
                IsAdvertisingTrackingEnabled = !limited;
            }
        } catch (const engine::JavaException& e) {
            // Both or neither: a half-read answer leaves the id empty and tracking off.
            AdvertisingID = "";
            IsAdvertisingTrackingEnabled = false;
            logFailure("getAdvertisingIdInfo", e);
        }
    }
    // Releases the activity here, not at the end of the constructor, as the questions below don't
    // need it.
    activity.reset();

    Asker ask(bridge);
    AppVersion = ask.Text("getBundleVersion");
    AppVersionCode = ask.Text("getBundleVersionInternal");
    Carrier = ask.Text("getCarrier");
    // Text() replaces only null and failed answers, so an empty carrier name has to be turned into
    // "unknown" here.
    if (Carrier.empty()) Carrier = kUnknown;
    DeviceName = ask.Text("getDevice");
    DeviceShortName = ask.Text("getDeviceShort");
    // One answer for both, so the two facts always agree.
    IsTablet = ask.Bool("IsTablet");
    // A failed IsTablet call gives false, so the device then counts as a "phone".
    DeviceType = IsTablet ? "tablet" : "phone";
    Language = ask.Text("getDefaultLanguage");
    Locale = ask.Text("getLocale");
    OS = "android";
    OsVersion = ask.Text("getSdkVersion");
    UDID = ask.Text("getAndroidId");
    SecurityScore = 0;
}

// Unlike on Android, DeviceType is "unknown" here while IsTablet is false, and the advertising id
// is "unknown" rather than empty. Code that compares these texts must allow for both forms.
ParametersPlatform_Stub::ParametersPlatform_Stub(const engine::AppInfo& app) {
    AppVersion = AppVersionCode = BundleIdentifier = Carrier = DeviceName = DeviceShortName = DeviceType =
        kUnknown;
    Locale = OS = OsVersion = UDID = AdvertisingID = AdvertisingIDType = kUnknown;
    IsTablet = false;
    IsAdvertisingTrackingEnabled = false;
    SecurityScore = 0;
    Language = engine::name(app.systemLanguage);
}

}  // namespace Tavlin::Core::Platform
