/*
 * Answers from the replacement source when one is set, otherwise from the code of the engine's
 * system language; neither answer is cached.
 */
#include "core/localisation/DeviceLanguage.h"

#include "core/localisation/SystemLanguageHeaderMappings.h"
#include "engine/StaticRegistry.h"

namespace hf {
namespace {
std::function<std::string()> s_source;
}  // namespace

// Drops the replacement source, so its captured state does not outlive the engine it was set for.
HF_STATIC_RESET(deviceLanguageSource) {
    s_source = nullptr;
}

std::string deviceLanguageText() {
    if (s_source) return s_source();
    return std::string(Tavlin::Core::SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(
        engine::AppInfo::current().systemLanguage));
}

void setDeviceLanguageSource(std::function<std::string()> source) {
    s_source = std::move(source);
}

}  // namespace hf
