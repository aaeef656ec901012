#pragma once
// The application's names and identifiers and the project's further configuration assets,
// loaded from the resource "ProjectConfig" on first use.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/config/ConfigFields.h"

namespace Tavlin::Core {

class ProjectConfig : public ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.Core.ProjectConfig")

  public:
    static constexpr std::string_view ResourceName = "ProjectConfig";

    std::string AppName = "Hollowfield";
    // Lower-cased in store and more-games links.
    std::string AppShortName = "Hollowfield";
    std::string BuildNumber = "1.0.0";
    std::string BuildTime = "2026-01-01T00:00:00Z";
    std::string BuildBundleIdentifier = "com.tavlin.hollowfield";
    std::string BuildVersion = "1.0.0";
    std::string iTunesApplicationIdentifier = "1000000000";
    std::string GooglePlayProjectIdentifier = "100000000000";
    std::vector<std::string> Languages = {"en", "fr", "de", "it", "pt", "es"};
    std::vector<std::shared_ptr<ConfigAsset>> Configs;

    // The asset of the current engine's resources; none while the resource is missing (asked
    // again on every read until it appears).
    static std::shared_ptr<ProjectConfig> Instance();

    // The first element of Configs of exactly that type.
    std::shared_ptr<ConfigAsset> GetConfig(std::type_index type) const;
    // The first element of Configs that is a T or derived from it.
    template <class T>
    std::shared_ptr<T> GetConfig() const {
        for (const auto& c : Configs)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        return nullptr;
    }

    void Describe(ConfigFieldVisitor& fields) override;
};

}  // namespace Tavlin::Core
