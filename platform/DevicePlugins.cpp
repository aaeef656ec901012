/*
 * Registers scripted Java classes on the bridge and answers calls to them from one shared
 * DevicePlugins state. A table-backed class or instance finds a function by name, passes through
 * enter, which records the call and may throw, and then runs the function on the current answers.
 * The player class hands out an activity and that a context; the intent class shares its list of
 * live intents with them, so a started activity can be traced to its intent. State is held by
 * shared pointers, but the bridge by bare pointer or reference, so it must outlive these objects.
 */
#include "platform/DevicePlugins.h"

#include <functional>
#include <utility>

#include "engine/AppInfo.h"
#include "engine/Recorded.h"

namespace hf::platform {
namespace {

using engine::JavaArgs;
using engine::JavaBridge;
using engine::JavaException;
using engine::JavaObject;
using engine::JavaValue;
using State = std::shared_ptr<DevicePlugins>;

// None turns into the empty alternative, which stands for a Java null; an empty string stays a
// string.
JavaValue text(const std::optional<std::string>& t) {
    if (!t) return std::monostate{};
    return *t;
}

// Being noreturn lets value-returning callers end on this call without a return statement.
[[noreturn]] void noSuchMethod(std::string_view method) {
    throw JavaException("java.lang.NoSuchMethodError", std::string(method));
}

// The first argument as a live object; Java would throw on a null one.
void requireObject(const JavaArgs& args, std::string_view method) {
    // The order matters: the empty check guards args[0], and the type check guards std::get. A
    // value of another type is reported as a null argument too.
    if (args.empty() || !std::holds_alternative<JavaObject>(args[0]) || !std::get<JavaObject>(args[0]))
        throw JavaException("java.lang.NullPointerException", std::string(method) + ": null argument");
}

// Looks only at the first argument; a default value passed after the key is left for the caller to
// handle.
std::string keyArg(const JavaArgs& args, std::string_view method) {
    if (args.empty() || !std::holds_alternative<std::string>(args[0]))
        throw JavaException("java.lang.IllegalArgumentException", std::string(method) + ": key expected");
    return std::get<std::string>(args[0]);
}

// An instance answering from a table of methods.
class TableInstance : public engine::JavaInstance {
  public:
    using Fn = std::function<JavaValue(const JavaArgs&)>;
    // The prefix is the short name used in records and in the failing set: prefix "info" and
    // method "getId" give "info.getId".
    TableInstance(State state, std::string prefix, std::map<std::string, Fn, std::less<>> methods)
        : state_(std::move(state)), prefix_(std::move(prefix)), methods_(std::move(methods)) {}

    JavaValue call(std::string_view method, const JavaArgs& args) override {
        // The lookup comes before enter, so a method not in the table throws without being
        // recorded. The transparent comparator lets a string_view search the map without building
        // a string.
        auto it = methods_.find(method);
        if (it == methods_.end()) noSuchMethod(method);
        // May throw for a call marked failing; the function below then doesn't run, so an injected
        // failure leaves none of its side effects.
        state_->enter(prefix_ + "." + std::string(method));
        return it->second(args);
    }

  private:
    State state_;
    std::string prefix_;
    std::map<std::string, Fn, std::less<>> methods_;
};

// A class answering static calls and fields from tables.
class TableClass : public engine::JavaClass {
  public:
    using Fn = std::function<JavaValue(const JavaArgs&)>;
    TableClass(State state, std::string name) : state_(std::move(state)), name_(std::move(name)) {}

    // Returns the class itself so registrations can be chained. Adding a name a second time
    // replaces the earlier function.
    TableClass& method(std::string m, Fn fn) {
        statics_[std::move(m)] = std::move(fn);
        return *this;
    }
    TableClass& field(std::string f, std::function<JavaValue()> fn) {
        fields_[std::move(f)] = std::move(fn);
        return *this;
    }

    JavaValue callStatic(std::string_view m, const JavaArgs& args) override {
        auto it = statics_.find(m);
        // Names missing from the table get the base class's answer and aren't recorded here.
        if (it == statics_.end()) return JavaClass::callStatic(m, args);
        state_->enter(name_ + "." + std::string(m));
        return it->second(args);
    }
    // The field's function runs on each read, so a field can follow later edits to the answers or
    // hand out a new object every time, as currentActivity does.
    JavaValue getStatic(std::string_view f) override {
        auto it = fields_.find(f);
        if (it == fields_.end()) return JavaClass::getStatic(f);
        state_->enter(name_ + "." + std::string(f));
        return it->second();
    }

  private:
    State state_;
    std::string name_;
    std::map<std::string, Fn, std::less<>> statics_;
    std::map<std::string, std::function<JavaValue()>, std::less<>> fields_;
};

std::string textArg(const JavaArgs& args, std::string_view method) {
    if (args.empty() || !std::holds_alternative<std::string>(args[0]))
        throw JavaException("java.lang.IllegalArgumentException", std::string(method) + ": text expected");
    return std::get<std::string>(args[0]);
}

// A URI object: its text.
class UriInstance : public engine::JavaInstance {
  public:
    explicit UriInstance(std::string text) : text_(std::move(text)) {}
    JavaValue call(std::string_view method, const JavaArgs&) override {
        // Answered without going through enter, so reading a URI's text is neither recorded nor
        // open to injected failure.
        if (method == "toString") return text_;
        noSuchMethod(method);
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// An intent being filled: action, data and flags. Its setters answer nothing, so callers hold one handle.
class IntentInstance : public engine::JavaInstance {
  public:
    IntentInstance(State state, JavaBridge& bridge) : state_(std::move(state)), bridge_(bridge) {}
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        // Unlike the table classes, this enters before the name is checked, so an unknown intent
        // method is recorded and then throws.
        state_->enter("intent." + std::string(method));
        if (method == "setAction") {
            started.action = textArg(args, method);
            return {};
        }
        if (method == "setData") {
            requireObject(args, method);
            // The text is fetched now and stored as a copy, so the intent doesn't need the URI
            // handle once setData has returned.
            started.data = uriText(std::get<JavaObject>(args[0]));
            return {};
        }
        if (method == "addFlags") {
            if (args.empty() || !std::holds_alternative<int>(args[0]))
                throw JavaException("java.lang.IllegalArgumentException", "addFlags: int expected");
            // Flags accumulate by OR: adding 1 and then 4 gives 5, and adding 4 again leaves 5.
            started.flags |= std::get<int>(args[0]);
            return {};
        }
        noSuchMethod(method);
    }
    // Goes back through the bridge, because the argument is only a handle and the text sits in the
    // instance behind it.
    std::string uriText(JavaObject uri) { return engine::javaAs<std::string>(bridge_.call(uri, "toString")); }
    // Filled by the setters and copied by startActivity, so changing the intent after a start
    // doesn't alter the recorded launch.
    StartedActivity started;

  private:
    State state_;
    JavaBridge& bridge_;
};

class IntentClass : public engine::JavaClass {
  public:
    using Live = std::shared_ptr<std::vector<std::weak_ptr<IntentInstance>>>;
    IntentClass(State state, JavaBridge& bridge, Live live)
        : state_(std::move(state)), bridge_(bridge), live_(std::move(live)) {}
    std::shared_ptr<engine::JavaInstance> construct(const JavaArgs&) override {
        state_->enter("intent.<init>");
        auto intent = std::make_shared<IntentInstance>(state_, bridge_);
        // Drops entries whose intents are gone each time a new one is made, so the list doesn't
        // keep growing with released intents.
        std::erase_if(*live_, [](const auto& w) { return w.expired(); });
        live_->push_back(intent);
        return intent;
    }

  private:
    State state_;
    JavaBridge& bridge_;
    Live live_;
};

JavaObject newActivity(JavaBridge& bridge, const State& s,
                       const std::shared_ptr<std::vector<std::weak_ptr<IntentInstance>>>& intents) {
    // Copied by value into the functions below, which run long after this function has returned.
    JavaBridge* b = &bridge;
    // Builds and adopts a new context on each call, so two calls give two handles, each to be
    // released.
    auto context = [s, b, intents](const JavaArgs&) -> JavaValue {
        auto ctx = std::make_shared<TableInstance>(
            s, "context",
            std::map<std::string, TableInstance::Fn, std::less<>>{
                {"getPackageName", [s](const JavaArgs&) -> JavaValue { return s->answers.packageName; }},
                {"startActivity", [s, intents](const JavaArgs& args) -> JavaValue {
                     requireObject(args, "startActivity");
                     const JavaObject handle = std::get<JavaObject>(args[0]);
                     // The bridge passes a handle, not the instance, so the intent is found by
                     // comparing handles. An object that matches no live intent falls through to
                     // the ClassCastException, and nothing is added to startedActivities.
                     for (const auto& weak : *intents)
                         if (auto intent = weak.lock(); intent && intent->handle() == handle) {
                             s->startedActivities.push_back(intent->started);
                             return {};
                         }
                     throw JavaException("java.lang.ClassCastException", "startActivity: not an intent");
                 }}});
        return b->adopt("android.content.Context", ctx);
    };
    auto permissionName = [](const JavaArgs& args, std::string_view method) { return textArg(args, method); };
    // Reads the granted set on each call, so a permission granted by an earlier request shows up
    // at once, even through an activity handle obtained before it.
    auto isAllowed = [s, permissionName](const JavaArgs& args) -> JavaValue {
        return s->answers.grantedPermissions.count(permissionName(args, "IsPermissionAllowed")) != 0;
    };
    // The rationale set is independent of the granted set: granting a permission doesn't remove it
    // from here.
    auto rationale = [s, permissionName](const JavaArgs& args) -> JavaValue {
        return s->answers.rationalePermissions.count(
                   permissionName(args, "ShouldShowRequestPermissionRationale")) != 0;
    };
    auto request = [s](const JavaArgs& args) -> JavaValue {
        if (args.empty() || !std::holds_alternative<std::vector<std::string>>(args[0]))
            throw JavaException("java.lang.IllegalArgumentException",
                                "RequestPermissions: text array expected");
        const auto& asked = std::get<std::vector<std::string>>(args[0]);
        // Recorded before the answer is applied, so refused requests are listed too.
        s->permissionRequests.push_back(asked);
        // One answer covers the whole request. With two permissions and grantOnRequest true, both
        // are inserted and a single "True" is posted. A refusal posts "False" and leaves earlier
        // grants in place.
        const bool granted = s->answers.grantOnRequest;
        if (granted)
            for (const auto& p : asked) s->answers.grantedPermissions.insert(p);
        // Without a listener the grants still take effect, but no message is posted.
        if (!s->permissionsListener.empty())
            engine::Engine::current().postMessage(s->permissionsListener, "OnPermissionsRequestReturned",
                                                  granted ? "True" : "False");
        return {};
    };
    auto listener = [s](const JavaArgs& args) -> JavaValue {
        // An empty text is accepted and turns the answer messages off again.
        s->permissionsListener = textArg(args, "SetPermissionsListener");
        return {};
    };
    // Only the UI-mode service is offered; it reports the device's TV flag.
    auto service = [s, b](const JavaArgs& args) -> JavaValue {
        // An unknown service name, or an argument that isn't text, yields a null object rather
        // than an exception, so callers must check the result.
        if (args.empty() || !std::holds_alternative<std::string>(args[0]) ||
            std::get<std::string>(args[0]) != kUiModeService)
            return JavaObject{};
        auto uiMode = std::make_shared<TableInstance>(
            s, "uiMode",
            std::map<std::string, TableInstance::Fn, std::less<>>{
                {"getCurrentModeType", [](const JavaArgs&) -> JavaValue {
                     // Read at call time, so a change to the TV flag shows even through a manager
                     // obtained earlier.
                     return engine::AppInfo::current().isTV ? kUiModeTelevision : kUiModeNormal;
                 }}});
        return b->adopt("android.app.UiModeManager", uiMode);
    };
    auto activity = std::make_shared<TableInstance>(s, "activity",
                                                    std::map<std::string, TableInstance::Fn, std::less<>>{
                                                        {"getApplicationContext", context},
                                                        {"getSystemService", service},
                                                        {"IsPermissionAllowed", isAllowed},
                                                        {"ShouldShowRequestPermissionRationale", rationale},
                                                        {"RequestPermissions", request},
                                                        {"SetPermissionsListener", listener}});
    return bridge.adopt("android.app.Activity", activity);
}

// The info object holds no copy of the id or the tracking flag; both getters read the current
// answers, and an id of none comes back as null.
JavaObject newAdvertisingInfo(JavaBridge& bridge, const State& s) {
    auto info = std::make_shared<TableInstance>(
        s, "info",
        std::map<std::string, TableInstance::Fn, std::less<>>{
            {"getId", [s](const JavaArgs&) { return text(s->answers.advertisingId); }},
            {"isLimitAdTrackingEnabled",
             [s](const JavaArgs&) -> JavaValue { return s->answers.limitAdTracking; }}});
    return bridge.adopt("com.google.android.gms.ads.identifier.AdvertisingIdClient$Info", info);
}

JavaObject newPreferences(JavaBridge& bridge, const State& s) {
    // Shared by the typed getters, which differ only in the kind test they pass in.
    auto get = [s](const JavaArgs& args, std::string_view method, auto isKind) -> JavaValue {
        std::string key = keyArg(args, method);
        auto& prefs = s->answers.sharedPreferences;
        auto it = prefs.find(key);
        // A missing key returns the caller's default as given, without a kind check, or null when
        // there is no default.
        if (it == prefs.end()) return args.size() > 1 ? args[1] : JavaValue{};
        // Only stored values are checked: if a key holds the text "1", getBoolean throws and
        // doesn't convert it or fall back to the default.
        if (!isKind(it->second)) throw JavaException("java.lang.ClassCastException", key);
        return it->second;
    };
    auto prefs = std::make_shared<TableInstance>(
        s, "preferences",
        std::map<std::string, TableInstance::Fn, std::less<>>{
            {"getBoolean",
             [get](const JavaArgs& a) {
                 return get(a, "getBoolean",
                            [](const JavaValue& v) { return std::holds_alternative<bool>(v); });
             }},
            {"getString",
             [get](const JavaArgs& a) {
                 return get(a, "getString",
                            [](const JavaValue& v) { return std::holds_alternative<std::string>(v); });
             }},
            {"contains", [s](const JavaArgs& a) -> JavaValue {
                 // Tests for the key alone, so it can be true for a key whose typed getter throws.
                 return s->answers.sharedPreferences.count(keyArg(a, "contains")) != 0;
             }}});
    return bridge.adopt("android.content.SharedPreferences", prefs);
}

}  // namespace

void DevicePlugins::enter(std::string_view name) {
    // Recording comes before the failure check, so a call that is made to fail is recorded as
    // well.
    engine::keepRecord(calls, std::string(name));
    // The match is on the full name, such as "info.getId"; a bare "getId" has no effect.
    if (failing.count(name))
        throw JavaException("java.lang.RuntimeException", "injected failure: " + std::string(name));
}

std::shared_ptr<DevicePlugins> DevicePlugins::install(JavaBridge& bridge, DeviceAnswers answers) {
    auto s = std::make_shared<DevicePlugins>();
    s->answers = std::move(answers);
    JavaBridge* b = &bridge;

    // One list serves the intent class and every activity handed out, so an intent can be started
    // through any context, not just one obtained before or after it.
    auto intents = std::make_shared<std::vector<std::weak_ptr<IntentInstance>>>();
    auto player = std::make_shared<TableClass>(s, std::string(kPlayerClass));
    player->field("currentActivity", [s, b, intents] { return JavaValue(newActivity(*b, s, intents)); });
    bridge.registerClass(std::string(kPlayerClass), player);

    auto version = std::make_shared<TableClass>(s, std::string(kBuildVersionClass));
    version->field("SDK_INT", [s] { return JavaValue(s->answers.sdkInt); });
    bridge.registerClass(std::string(kBuildVersionClass), version);
    bridge.registerClass(std::string(kIntentClass), std::make_shared<IntentClass>(s, bridge, intents));
    auto uri = std::make_shared<TableClass>(s, std::string(kUriClass));
    // Any text is accepted, even an empty one, and kept unchanged; only a missing or non-text
    // argument throws.
    uri->method("parse", [b](const JavaArgs& args) -> JavaValue {
        return b->adopt(std::string(kUriClass), std::make_shared<UriInstance>(textArg(args, "parse")));
    });
    bridge.registerClass(std::string(kUriClass), uri);

    // A context class already on the bridge is left as it is, and this field is then not added to
    // it. The same holds for the configuration class below.
    if (!bridge.hasClass(kContextClass)) {
        auto context = std::make_shared<TableClass>(s, std::string(kContextClass));
        context->field("UI_MODE_SERVICE", [] { return JavaValue(std::string(kUiModeService)); });
        bridge.registerClass(std::string(kContextClass), context);
    }
    if (!bridge.hasClass(kConfigurationClass)) {
        auto configuration = std::make_shared<TableClass>(s, std::string(kConfigurationClass));
        configuration->field("UI_MODE_TYPE_TELEVISION", [] { return JavaValue(kUiModeTelevision); });
        bridge.registerClass(std::string(kConfigurationClass), configuration);
    }

    auto utilities = std::make_shared<TableClass>(s, std::string(kUtilitiesClass));
    utilities->method("DoesGooglePlayServicesExist",
                      [s](const JavaArgs&) -> JavaValue { return s->answers.playServices; });
    bridge.registerClass(std::string(kUtilitiesClass), utilities);

    auto adClient = std::make_shared<TableClass>(s, std::string(kAdvertisingIdClientClass));
    // The checks run in order: a null context throws first, then missing play services throw, and
    // only then can the result be null. With both playServices and advertisingInfo false, the
    // caller therefore sees the exception.
    adClient->method("getAdvertisingIdInfo", [s, b](const JavaArgs& args) -> JavaValue {
        requireObject(args, "getAdvertisingIdInfo");
        if (!s->answers.playServices)
            throw JavaException("com.google.android.gms.common.GooglePlayServicesNotAvailableException",
                                "play services missing");
        if (!s->answers.advertisingInfo) return JavaObject{};
        return newAdvertisingInfo(*b, s);
    });
    bridge.registerClass(std::string(kAdvertisingIdClientClass), adClient);

    auto prefManager = std::make_shared<TableClass>(s, std::string(kPreferenceManagerClass));
    prefManager->method("getDefaultSharedPreferences", [s, b](const JavaArgs& args) -> JavaValue {
        // The context only has to be a live object; its class isn't checked.
        requireObject(args, "getDefaultSharedPreferences");
        return newPreferences(*b, s);
    });
    bridge.registerClass(std::string(kPreferenceManagerClass), prefManager);

    auto params = std::make_shared<TableClass>(s, std::string(kParametersClass));
    // Takes a pointer to a member rather than its value, so each getter reads the answer when
    // called and edits made after install are seen.
    auto textOf = [s](std::optional<std::string> DeviceAnswers::*member) {
        return [s, member](const JavaArgs&) { return text(s->answers.*member); };
    };
    params->method("getBundleVersion", textOf(&DeviceAnswers::bundleVersion))
        .method("getBundleVersionInternal", textOf(&DeviceAnswers::bundleVersionInternal))
        .method("getCarrier", textOf(&DeviceAnswers::carrier))
        .method("getDevice", textOf(&DeviceAnswers::device))
        .method("getDeviceShort", textOf(&DeviceAnswers::deviceShort))
        .method("IsTablet", [s](const JavaArgs&) -> JavaValue { return s->answers.isTablet; })
        .method("getDefaultLanguage", textOf(&DeviceAnswers::defaultLanguage))
        .method("getLocale", textOf(&DeviceAnswers::locale))
        .method("getSdkVersion", textOf(&DeviceAnswers::sdkVersion))
        .method("getAndroidId", textOf(&DeviceAnswers::androidId));
    bridge.registerClass(std::string(kParametersClass), params);
    // The registered classes share this state, so it lives on if the caller drops the pointer, but
    // the caller needs it to edit answers or read the records.
    return s;
}

}  // namespace hf::platform
