/*
 * Registers the analytics providers as configuration assets and sets up the persistent object that
 * uses them. registerContent stores a factory for each provider, registers the object's template
 * and adds it to the boot objects. When the template is built, buildAnalytics loads the providers
 * by type name, so the factories have to be registered by then. The cloud provider takes a detour
 * through ConfigManager, where a configuration set earlier wins over the shipped one.
 */
#include "engagement/Content.h"

#include <memory>
#include <string>

#include "core/Content.h"
#include "core/config/ConfigManager.h"
#include "engagement/analytics/Analytics.h"
#include "engagement/analytics/CrashReportInitializer.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace hf::engagement {
namespace {

using namespace Tavlin::Analytics;

// Looks the asset up under the type's own TypeFullName, the key registerProvider files it under;
// the two must stay the same.
template <typename T>
std::shared_ptr<T> providerAsset() {
    return engine::Resources::load<T>(T::TypeFullName);
}

// The cloud provider's ids come from the configuration: the registry's asset when one is set,
// else the shipped settings, which then join the registry.
std::shared_ptr<CloudAnalyticsProvider> cloudProvider() {
    auto& configs = Tavlin::Core::ConfigManager::Instance();
    if (auto set = configs.GetConfig<CloudAnalyticsProvider>()) return set;
    auto shipped = providerAsset<CloudAnalyticsProvider>();
    if (shipped) configs.SetConfig(shipped);
    return shipped;
}

void buildAnalytics(engine::GameObject& go) {
    go.dontDestroyOnLoad();
    auto& analytics = go.addComponent<Analytics>();
    analytics.Providers = {providerAsset<EngineAnalyticsProvider>(), providerAsset<AppAnalyticsProvider>(),
                           cloudProvider(), providerAsset<TavlinAnalyticsProvider>()};
    go.addComponent<CrashReportInitializer>();
}

template <typename T>
void registerProvider(engine::ResourceStore& resources) {
    resources.registerConfig<T>(std::string(T::TypeFullName), [] { return std::make_shared<T>(); });
}

}  // namespace

void registerContent(engine::Engine& e) {
    auto& resources = e.service<engine::ResourceStore>();
    registerProvider<EngineAnalyticsProvider>(resources);
    registerProvider<AppAnalyticsProvider>(resources);
    registerProvider<TavlinAnalyticsProvider>(resources);
    resources.registerConfig<CloudAnalyticsProvider>(std::string(CloudAnalyticsProvider::TypeFullName), [] {
        auto p = std::make_shared<CloudAnalyticsProvider>();
        // Read when the factory runs, not at registration. A failed read still returns a provider,
        // with its default settings, so the provider list keeps its entry.
        if (!LoadConfigFromResource(*p, kCloudAnalyticsSettings))
            engine::Log::warning("[Analytics] no " + std::string(kCloudAnalyticsSettings) +
                                 " among the resources: the cloud provider stays off");
        return p;
    });
    e.registerTemplate(std::string(kAnalyticsTemplate), buildAnalytics);
    hf::core::addBootObject(std::string(kAnalyticsTemplate), std::string(kAnalyticsTemplate));
}

}  // namespace hf::engagement
