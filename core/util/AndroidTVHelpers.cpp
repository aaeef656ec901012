/*
 * Decides whether the app is on a television by trying the cheapest answers first: the debug
 * override, the platform, then the device flag when the Java player class is absent. Only after
 * those does it query Android through the Java bridge, where a Java exception is logged and counts
 * as no.
 */
#include "core/util/AndroidTVHelpers.h"

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "platform/DevicePlugins.h"

namespace {

// Every object obtained is a local reference: released on every path.
bool askUiModeService(engine::JavaBridge& bridge) {
    using engine::javaAs;
    // Declared outside the try block so that the handler can release whatever was obtained before
    // a call threw.
    engine::JavaObject activity, service;
    try {
        activity =
            javaAs<engine::JavaObject>(bridge.getStatic(hf::platform::kPlayerClass, "currentActivity"));
        const std::string serviceName =
            javaAs<std::string>(bridge.getStatic(hf::platform::kContextClass, "UI_MODE_SERVICE"));
        service = javaAs<engine::JavaObject>(bridge.call(activity, "getSystemService", {serviceName}));
        const int modeType = javaAs<int>(bridge.call(service, "getCurrentModeType"));
        const int television =
            javaAs<int>(bridge.getStatic(hf::platform::kConfigurationClass, "UI_MODE_TYPE_TELEVISION"));
        // Both results are plain integers by now, so the objects can be released before the
        // comparison.
        bridge.release(service);
        bridge.release(activity);
        return modeType == television;
    } catch (...) {
        bridge.release(service);
        bridge.release(activity);
        throw;
    }
}

}  // namespace

bool AndroidTVHelpers::IsAndroidTV() {
    engine::AppInfo& app = engine::AppInfo::current();
    if (app.isDebugBuild()) {
        const Hollowfield* root = Hollowfield::Instance();
        if (root && root->AndroidTVDebugOverride) return true;
    }
    if (app.platform() != engine::RuntimePlatform::Android) return false;
    engine::JavaBridge& bridge = engine::JavaBridge::current();
    if (!bridge.hasClass(hf::platform::kPlayerClass)) return app.isTV;
    try {
        // Only JavaException is absorbed here; other exception types rethrown by the helper reach
        // the caller.
        return askUiModeService(bridge);
    } catch (const engine::JavaException& e) {
        // A device that cannot say is taken as not a television.
        engine::Log::warning(std::string("AndroidTVHelpers: UI mode query failed: ") + e.what());
        return false;
    }
}
