#include "core/bridges/DevicePlatform.h"

#include "core/app/Parameters.h"
#include "core/localisation/DeviceLanguage.h"
#include "engine/AppInfo.h"
#include "engine/Files.h"

namespace hf::core {

InstalledPlugins installDevicePlugins(hf::platform::DeviceAnswers answers) {
    InstalledPlugins out;
    if (engine::AppInfo::current().platform() != engine::RuntimePlatform::Android) return out;
    engine::JavaBridge& bridge = engine::JavaBridge::current();
    out.device = hf::platform::DevicePlugins::install(bridge, std::move(answers));
    out.bridges = hf::platform::BridgePlugins::install(bridge);
    out.billing = hf::platform::BillingStandIn::install(bridge, engine::Paths::persistentDataPath());
    // Read when the string table asks, so the device facts are gathered at that moment.
    hf::setDeviceLanguageSource([] { return Tavlin::Core::Parameters::Language(); });
    return out;
}

}  // namespace hf::core
