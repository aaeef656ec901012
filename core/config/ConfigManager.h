#pragma once
// The registry of per-feature configuration assets, loaded from the resource
// "ConfigManagerData" on first use; an empty registry stands in when the resource is missing.
#include <memory>
#include <string_view>
#include <vector>

#include "core/config/ConfigFields.h"

namespace engine {
class ResourceStore;
}

namespace Tavlin::Core {

class ConfigManager : public ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.Core.ConfigManager")

  public:
    static constexpr std::string_view ASSET_NAME = "ConfigManagerData";
    // Where the editor keeps the asset.
    static constexpr std::string_view ASSET_NAME_WITH_PATH = "Assets/Resources/ConfigManagerData.Asset";

    std::vector<std::shared_ptr<ConfigAsset>> AllConfigs;

    // Never none: the loaded asset, or an empty registry in memory.
    static ConfigManager& Instance();

    // The first registered asset that is a T or derived from it.
    template <class T>
    std::shared_ptr<T> GetConfig() const {
        for (const auto& c : AllConfigs)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        return nullptr;
    }
    // Replaces every asset of exactly the same type; the new one goes to the end.
    void SetConfig(std::shared_ptr<ConfigAsset> config);
    void Clear() { AllConfigs.clear(); }

    void Describe(ConfigFieldVisitor& fields) override { (void)fields; }
};

// Declares the shipped configuration assets "ProjectConfig" and "ConfigManagerData" (with the
// defaults of their classes) in the engine's resources.
void RegisterConfigResources(engine::ResourceStore& resources);

}  // namespace Tavlin::Core
