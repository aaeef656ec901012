// The default command: boot the game from the scene "boot" on a stand-in device and step frames
// at a fixed delta, then tell what the start-up did.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "core/Hollowfield.h"
#include "core/app/Parameters.h"
#include "core/bridges/DevicePlatform.h"
#include "core/localisation/StringTable.h"
#include "core/localisation/SystemLanguageHeaderMappings.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace hf::app {
namespace {

std::optional<int> wholeNumber(const std::string& text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

int fail(const std::string& message) {
    std::cerr << "hollowfield: " << message << "\n";
    return 2;
}

// The system language for a language code ("fr", "es-MX") or name ("French"); Unknown when none
// matches, so the device's text decides.
engine::SystemLanguage languageFor(const std::string& text, std::string& code) {
    using engine::SystemLanguage;
    using Tavlin::Core::SystemLanguageHeaderMappings;
    if (auto named = engine::parse<SystemLanguage>(text); named && *named != SystemLanguage::Unknown) {
        code = std::string(SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(*named));
        return *named;
    }
    code = text;
    for (SystemLanguage l : engine::members<SystemLanguage>()) {
        if (l == SystemLanguage::Unknown) continue;
        if (SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(l) == text) return l;
    }
    const std::string base = text.substr(0, text.find('-'));
    for (SystemLanguage l : engine::members<SystemLanguage>())
        if (l != SystemLanguage::Unknown &&
            SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(l) == base)
            return l;
    return SystemLanguage::Unknown;
}

int runGame(const Options& opts) {
    const auto frames = wholeNumber(opts.value("--frames", "600"));
    if (!frames || *frames < 0) return fail("--frames needs a whole number");
    std::optional<int> memory, cpus;
    if (opts.flag("--device-memory")) {
        memory = wholeNumber(opts.value("--device-memory"));
        if (!memory || *memory < 1) return fail("--device-memory needs a positive number of MB");
    }
    if (opts.flag("--cpus")) {
        cpus = wholeNumber(opts.value("--cpus"));
        if (!cpus || *cpus < 1) return fail("--cpus needs a positive whole number");
    }
    if (opts.flag("--os") && opts.value("--os").empty()) return fail("--os needs a description");
    if (opts.flag("--language") && opts.value("--language").empty())
        return fail("--language needs a language");

    engine::Log::setEcho(opts.flag("--verbose"));
    engine::EngineConfig cfg;
    cfg.persistentDataPath = opts.dataDir;
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    engine::Engine eng(cfg);

    // The stand-in device.
    engine::AppInfo& device = engine::AppInfo::current();
    if (memory) device.systemMemoryMB = *memory;
    if (cpus) device.processorCount = *cpus;
    if (opts.flag("--os")) device.operatingSystem = opts.value("--os");
    hf::platform::DeviceAnswers answers;
    if (opts.flag("--language")) {
        std::string code;
        device.systemLanguage = languageFor(opts.value("--language"), code);
        answers.defaultLanguage = code;
    }
    hf::core::installDevicePlugins(answers);

    registerAllContent(eng);
    eng.loadSceneNow("boot");
    eng.runFrames(*frames);

    Hollowfield* root = Hollowfield::Instance();
    std::cout << "hollowfield: booted \"boot\", scene \"" << eng.activeSceneName() << "\" after "
              << eng.time().frameCount << " frames (" << eng.time().time << " s simulated), "
              << eng.objects().size() << " objects\n";
    std::cout << "  device tier: " << (Hollowfield::isDeviceFast() ? "fast" : "slow") << " (memory "
              << device.systemMemoryMB << " MB, " << device.processorCount << " processors, \""
              << device.operatingSystem << "\")\n";
    if (root && root->strings) {
        const auto& lang = root->strings->CurrentLangaugeDefinition();
        std::cout << "  language: " << lang.stringtableName << " (" << lang.cultureID << ")\n";
    }
    if (root) {
        std::cout << "  zombie pack: " << root->GetZombiePack() << "\n";
        std::cout << "  play-throughs: " << root->GetPlaythroughs() << "\n";
    }
    std::cout << "  session count: " << Tavlin::Core::Parameters::SessionCount() << "\n";
    if (!root) return fail("the boot scene made no app root");
    return 0;
}

const CommandRegistration reg("run",
                              "boot the game and step frames: [--frames N] [--device-memory MB] [--cpus N] "
                              "[--os \"...\"] [--language L] [--verbose]",
                              runGame);

}  // namespace
}  // namespace hf::app
