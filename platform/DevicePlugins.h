#pragma once
// Stand-ins for the Java side the device facts come from: the engine's player class with its
// current activity, the activity's application context, the maker's parameter and utility
// plug-ins, the advertising-id client, the default shared preferences, the OS version, and the
// activity's runtime permissions and settings screen (intents and URIs). Every object handed
// out is a fresh handle (a local reference), so callers must release what they obtain.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JavaBridge.h"

namespace hf::platform {

inline constexpr std::string_view kPlayerClass = "com.hollowfield.engine.EnginePlayer";
inline constexpr std::string_view kParametersClass = "com.tavlin.Parameters";
inline constexpr std::string_view kUtilitiesClass = "com.tavlin.Utilities";
inline constexpr std::string_view kAdvertisingIdClientClass =
    "com.google.android.gms.ads.identifier.AdvertisingIdClient";
inline constexpr std::string_view kPreferenceManagerClass = "android.preference.PreferenceManager";
inline constexpr std::string_view kContextClass = "android.content.Context";
inline constexpr std::string_view kConfigurationClass = "android.content.res.Configuration";
inline constexpr std::string_view kBuildVersionClass = "android.os.Build$VERSION";
inline constexpr std::string_view kIntentClass = "android.content.Intent";
inline constexpr std::string_view kUriClass = "android.net.Uri";
// The activity's UI-mode service answers the device's TV flag (AppInfo::isTV).
inline constexpr std::string_view kUiModeService = "uimode";
inline constexpr int kUiModeNormal = 1;
inline constexpr int kUiModeTelevision = 4;

// What the fakes answer. A text that is none comes back as a Java null.
struct DeviceAnswers {
    std::string packageName = "com.tavlin.hollowfield";
    std::optional<std::string> bundleVersion = "1.0.0";
    std::optional<std::string> bundleVersionInternal = "100";
    std::optional<std::string> carrier = "Fieldnet";
    std::optional<std::string> device = "Hollowfield Test Device";
    std::optional<std::string> deviceShort = "hftest";
    bool isTablet = false;
    std::optional<std::string> defaultLanguage = "en";
    std::optional<std::string> locale = "en_US";
    std::optional<std::string> sdkVersion = "31";
    std::optional<std::string> androidId = "9774d56d682e549c";

    bool playServices = true;
    // False: getAdvertisingIdInfo returns null.
    bool advertisingInfo = true;
    std::optional<std::string> advertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    bool limitAdTracking = false;

    // The default shared preferences: bool or text values by key.
    std::map<std::string, engine::JavaValue, std::less<>> sharedPreferences;

    // The OS API level (android.os.Build$VERSION.SDK_INT).
    int sdkInt = 31;
    // Runtime permissions by their OS name ("android.permission.WRITE_EXTERNAL_STORAGE").
    std::set<std::string, std::less<>> grantedPermissions;
    std::set<std::string, std::less<>> rationalePermissions;
    // The player's answer to a permission request: granted or refused.
    bool grantOnRequest = true;
};

// An activity the app started through its context.
struct StartedActivity {
    std::string action;
    std::string data;  // the intent's URI text
    int flags = 0;
};

class DevicePlugins {
  public:
    // Registers the fake classes on the bridge. The answers stay editable afterwards.
    static std::shared_ptr<DevicePlugins> install(engine::JavaBridge& bridge, DeviceAnswers answers = {});

    DeviceAnswers answers;
    // Calls named here ("com.tavlin.Parameters.getCarrier", "activity.getApplicationContext",
    // "info.getId", "preferences.getString") throw a JavaException.
    std::set<std::string, std::less<>> failing;
    // Every call made, by the same names, in order.
    std::vector<std::string> calls;

    std::vector<StartedActivity> startedActivities;
    // Each permission request, its permissions in order.
    std::vector<std::vector<std::string>> permissionRequests;
    // The object the activity answers permission requests to ("OnPermissionsRequestReturned").
    std::string permissionsListener;

    // Records the call and throws when it is marked failing.
    void enter(std::string_view name);
};

}  // namespace hf::platform
