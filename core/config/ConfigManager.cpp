/*
 * Keeps one shared registry of configuration assets, built on first request and then returned by
 * reference, and replaces its entries by their dynamic type. The static reset drops the object, so
 * the next request loads again and a reference taken before it may dangle.
 */
#include "core/config/ConfigManager.h"

#include <algorithm>
#include <cassert>
#include <typeindex>

#include "core/config/ProjectConfig.h"
#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Core {
namespace {
std::shared_ptr<ConfigManager> s_instance;
const bool s_registered = ConfigTypes::Register<ConfigManager>();
}  // namespace

HF_STATIC_RESET(configManager) {
    s_instance.reset();
}

ConfigManager& ConfigManager::Instance() {
    (void)s_registered;
    if (!s_instance) {
        s_instance = engine::Resources::load<ConfigManager>(ASSET_NAME);
        // The fallback is stored like a loaded asset, so the resource is not asked for again until
        // the static reset.
        if (!s_instance) s_instance = std::make_shared<ConfigManager>();
    }
    return *s_instance;
}

void ConfigManager::SetConfig(std::shared_ptr<ConfigAsset> config) {
    assert(config && "SetConfig needs an asset");
    const ConfigAsset& added = *config;
    const std::type_index type(typeid(added));
    // Null entries are skipped before typeid and stay in the list. Types must match exactly:
    // setting a base-class asset leaves a derived one in place.
    std::erase_if(AllConfigs, [&](const std::shared_ptr<ConfigAsset>& c) {
        return c && std::type_index(typeid(*c)) == type;
    });
    AllConfigs.push_back(std::move(config));
}

void RegisterConfigResources(engine::ResourceStore& resources) {
    resources.registerConfig<ProjectConfig>(std::string(ProjectConfig::ResourceName),
                                            [] { return std::make_shared<ProjectConfig>(); });
    resources.registerConfig<ConfigManager>(std::string(ConfigManager::ASSET_NAME),
                                            [] { return std::make_shared<ConfigManager>(); });
}

}  // namespace Tavlin::Core
