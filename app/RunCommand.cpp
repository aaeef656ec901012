// The default command: boot the game from the scene "boot" on a stand-in device and play a
// session the player's way (ui/PlayerSession.h: the front end, the perks screen, runs with the
// auto-play, the results and the mission screen, for --runs N runs), then tell what the start-up
// did. With --frames it only steps that many frames at a fixed delta.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Session.h"
#include "core/Hollowfield.h"
#include "core/app/Parameters.h"
#include "core/bridges/DevicePlatform.h"
#include "core/localisation/StringTable.h"
#include "core/localisation/SystemLanguageHeaderMappings.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "store/LiveOffer.h"
#include "ui/PlayerSession.h"

namespace hf::app {
namespace {

constexpr int kMaxFrames = 1'000'000;

std::optional<int> wholeNumber(const std::string& text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

int fail(const std::string& message) {
    std::cerr << "hollowfield: " << message << "\n" << usageLine("run") << "\n";
    return kExitUsage;
}

std::string shippedLanguageList() {
    std::string list;
    for (const auto& l : StringTable::ShippedLanguages())
        list += (list.empty() ? "" : ", ") + l.stringtableName + " (" + l.tavlinLanguageOverride + ")";
    return list;
}

bool shipped(engine::SystemLanguage language) {
    for (const auto& l : StringTable::ShippedLanguages())
        if (l.systemLangauge == language) return true;
    return false;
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
    const bool road = !opts.flag("--frames");
    const auto runs = wholeNumber(opts.value("--runs", "1"));
    if (!runs || *runs < 1 || *runs > 1000) return fail("--runs needs a whole number from 1 to 1000");
    if (!road && opts.flag("--runs")) return fail("--runs plays a session; --frames only steps frames");
    const auto frames = wholeNumber(opts.value("--frames", "600"));
    if (!frames || *frames < 0 || *frames > kMaxFrames)
        return fail("--frames needs a whole number from 0 to " + std::to_string(kMaxFrames));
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
    std::string languageCode;
    engine::SystemLanguage language = engine::SystemLanguage::Unknown;
    if (opts.flag("--language")) {
        language = languageFor(opts.value("--language"), languageCode);
        if (!shipped(language)) return fail("--language must be one of " + shippedLanguageList());
    }

    engine::Log::setVerbose(opts.flag("--verbose"));
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("run")) return status;

    // The stand-in device.
    engine::AppInfo& device = engine::AppInfo::current();
    if (memory) device.systemMemoryMB = *memory;
    if (cpus) device.processorCount = *cpus;
    if (opts.flag("--os")) device.operatingSystem = opts.value("--os");
    hf::platform::DeviceAnswers answers;
    if (opts.flag("--language")) {
        device.systemLanguage = language;
        answers.defaultLanguage = languageCode;
    }
    hf::core::installDevicePlugins(answers);

    registerAllContent(eng);
    catchInterrupts();
    eng.loadSceneNow("boot");
    bool roadDone = true;
    if (road) {
        std::cout << "hollowfield: the player's road\n";
        hf::ui::SessionOptions session;
        session.runs = *runs;
        session.stop = [] { return interrupted(); };
        const hf::ui::SessionResult r = hf::ui::playSession(eng, session, std::cout);
        std::cout << "session: " << r.runsPlayed << " of " << *runs << " runs played, coins " << r.coins
                  << ", mission level " << r.missionLevel << "\n";
        if (!r.ok && !r.interrupted) std::cerr << "hollowfield: " << r.error << "\n";
        roadDone = r.ok;
        // What a quit saves.
        eng.pauseApp();
        eng.step();
    } else {
        for (int i = 0; i < *frames && !interrupted() && !eng.quitRequested(); ++i) eng.step();
    }
    if (engine::Prefs::store().hasUnsavedChanges()) engine::Prefs::store().save();
    const bool unsaved = reportUnsaved("run");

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
        std::cout << "  store offers: " << liveoffers::Describe() << "\n";
        std::cout << "  play-throughs: " << root->GetPlaythroughs() << "\n";
    }
    std::cout << "  session count: " << Tavlin::Core::Parameters::SessionCount() << "\n";
    if (!root) {
        std::cerr << "hollowfield: the boot scene made no app root\n";
        return kExitFailed;
    }
    if (reportMissingTables("run", cfg.resourcesPath.string())) return kExitFailed;
    if (interrupted()) return kExitInterrupted;
    return roadDone && !unsaved ? 0 : kExitFailed;
}

const CommandRegistration reg({"run",
                               "boot the game and play a session: front end, perks screen, run, results, mission "
                               "screen, perks screen, next run (the command when none is given); --runs N "
                               "runs; --frames N only steps N frames",
                               {{"--frames", "N"},
                                {"--runs", "N"},
                                {"--device-memory", "MB"},
                                {"--cpus", "N"},
                                {"--os", "\"...\""},
                                {"--language", "L"},
                                {"--verbose", ""}},
                               {},
                               runGame});

}  // namespace
}  // namespace hf::app
