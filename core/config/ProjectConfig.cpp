/*
 * Loads the project configuration once, shares it until the static reset, and lists its text
 * fields for the configuration walkers. Callers holding the shared pointer keep their object alive
 * across a reset.
 */
#include "core/config/ProjectConfig.h"

#include "engine/Resources.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Core {
namespace {
std::shared_ptr<ProjectConfig> s_instance;
const bool s_registered = ConfigTypes::Register<ProjectConfig>();
}  // namespace

HF_STATIC_RESET(projectConfig) {
    s_instance.reset();
}

std::shared_ptr<ProjectConfig> ProjectConfig::Instance() {
    (void)s_registered;
    if (!s_instance) s_instance = engine::Resources::load<ProjectConfig>(ResourceName);
    return s_instance;
}

std::shared_ptr<ConfigAsset> ProjectConfig::GetConfig(std::type_index type) const {
    // The dynamic type must match exactly, so an asset of a derived class is passed over, unlike
    // in the template overload. Null elements are skipped before typeid.
    for (const auto& c : Configs)
        if (c && std::type_index(typeid(*c)) == type) return c;
    return nullptr;
}

// The names given here become the last part of override keys. Languages and Configs are lists and
// are left out.
void ProjectConfig::Describe(ConfigFieldVisitor& fields) {
    fields.Field("AppName", AppName);
    fields.Field("AppShortName", AppShortName);
    fields.Field("BuildNumber", BuildNumber);
    fields.Field("BuildTime", BuildTime);
    fields.Field("BuildBundleIdentifier", BuildBundleIdentifier);
    fields.Field("BuildVersion", BuildVersion);
    fields.Field("iTunesApplicationIdentifier", iTunesApplicationIdentifier);
    fields.Field("GooglePlayProjectIdentifier", GooglePlayProjectIdentifier);
}

}  // namespace Tavlin::Core
