#pragma once
// The device the game runs on: when the current engine runs as Android, the plug-in stand-ins
// are installed on its Java bridge (the device facts, the core bridges and billing) and the string
// table's language choice reads the device parameters' language. Other platforms use the stubs.
#include <memory>

#include "platform/BillingStandIn.h"
#include "platform/BridgePlugins.h"
#include "platform/DevicePlugins.h"

namespace hf::core {

struct InstalledPlugins {
    std::shared_ptr<hf::platform::DevicePlugins> device;    // none off Android
    std::shared_ptr<hf::platform::BridgePlugins> bridges;   // none off Android
    std::shared_ptr<hf::platform::BillingStandIn> billing;  // none off Android
};

InstalledPlugins installDevicePlugins(hf::platform::DeviceAnswers answers = {});

}  // namespace hf::core
