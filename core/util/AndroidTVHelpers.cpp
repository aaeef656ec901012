#include "core/util/AndroidTVHelpers.h"

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"

namespace {

bool askUiModeService(engine::JavaBridge& bridge) {
    using engine::javaAs;
    const engine::JavaObject activity =
        javaAs<engine::JavaObject>(bridge.getStatic(AndroidTVHelpers::kPlayerClass, "currentActivity"));
    const std::string serviceName =
        javaAs<std::string>(bridge.getStatic("android.content.Context", "UI_MODE_SERVICE"));
    const engine::JavaObject service =
        javaAs<engine::JavaObject>(bridge.call(activity, "getSystemService", {serviceName}));
    const int modeType = javaAs<int>(bridge.call(service, "getCurrentModeType"));
    const int television =
        javaAs<int>(bridge.getStatic("android.content.res.Configuration", "UI_MODE_TYPE_TELEVISION"));
    return modeType == television;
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
    if (!bridge.hasClass(kPlayerClass)) return app.isTV;
    try {
        return askUiModeService(bridge);
    } catch (const engine::JavaException& e) {
        // A device that cannot say is taken as not a television.
        engine::Log::warning(std::string("AndroidTVHelpers: UI mode query failed: ") + e.what());
        return false;
    }
}
