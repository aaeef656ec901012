#pragma once
// The engagement services' templates and configuration assets.
#include <string_view>

namespace engine {
class Engine;
}
namespace hf::engagement {

// The persistent analytics object (the provider list and the crash reporter), made at boot.
inline constexpr std::string_view kAnalyticsTemplate = "Analytics";
// The shipped settings of the cloud analytics provider (ids, roles, regions), a JSON object.
inline constexpr std::string_view kCloudAnalyticsSettings = "CloudAnalyticsSettings";

void registerContent(engine::Engine& e);

}  // namespace hf::engagement
