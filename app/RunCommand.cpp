// The default command: boot the game from the scene "boot" on a stand-in device and play the
// player's road (splash, main menu, Play through the UI driver, "Loading", a run with the
// auto-play, and back to the front end after the death), then tell what the start-up did. With
// --frames it only steps that many frames at a fixed delta.
#include <charconv>
#include <cstdio>
#include <functional>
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
#include "engine/ui/SpritePanel.h"
#include "progression/ResultsPlayback.h"
#include "run/HeadlessRun.h"
#include "run/script_moveAction.h"
#include "ui/Driver.h"
#include "ui/HUDContent.h"
#include "ui/frontend/FrontEnd.h"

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

constexpr int kStageFrames = 60 * 60;  // a minute of frames for each step of the road
constexpr double kRunSeconds = 600.0;

bool stepUntil(engine::Engine& eng, const std::function<bool()>& done) {
    for (int i = 0; i < kStageFrames; ++i) {
        if (done()) return true;
        if (interrupted() || eng.quitRequested()) return false;
        eng.step();
    }
    return done();
}

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

// The auto-play taps away what pops up in a run (the tutorials pause it).
bool tapAwayOrStop() {
    hf::ui::TapAwayPopup();
    return interrupted();
}

// Plays the run of the loaded run scene with the auto-play, then its results (each screen
// continued), and goes back to the front end.
bool playTheRun(engine::Engine& eng) {
    eng.step();
    script_moveAction* move = script_moveAction::Instance();
    if (!move) {
        std::cerr << "hollowfield: the run scene has no run controller\n";
        return false;
    }
    move->AIControlled = true;
    const hf::run::RunReport r = hf::run::playRun(eng, kRunSeconds, tapAwayOrStop);
    std::cout << "  run: distance " << r.distance << ", kills " << r.kills << ", duration "
              << seconds(r.duration) << " s, cause: " << r.cause << "\n";
    if (!r.died) return false;
    if (r.handedOff && !hf::progression::playResults(eng, std::cout)) {
        std::cerr << "hollowfield: the results flow did not finish\n";
        return false;
    }
    eng.loadScene("UI");
    if (!stepUntil(eng, [&] { return eng.activeSceneName() == "UI"; })) return false;
    std::cout << "  after the death: scene \"UI\"\n";
    return true;
}

// The player's road from the boot scene; false (with a line on stderr) when a step was not reached.
bool playRoad(engine::Engine& eng) {
    const double bootStart = eng.time().time;
    if (!stepUntil(eng, [&] { return eng.activeSceneName() != "boot"; })) return false;
    if (eng.activeSceneName() == "fenmarch_dynamic") {
        std::cout << "  boot: a new player goes straight into the run \"fenmarch_dynamic\"\n";
        return playTheRun(eng);
    }
    if (eng.activeSceneName() != "UI") {
        std::cerr << "hollowfield: the boot went to \"" << eng.activeSceneName() << "\"\n";
        return false;
    }
    std::cout << "  boot: \"UI\" after " << seconds(eng.time().time - bootStart) << " s, panel "
              << ::ui::currentPanelName(eng) << "\n";
    const double opened = eng.time().time;
    auto mainShown = [&] {
        engine::SpritePanel* p = ::ui::currentPanel(eng);
        return p && p->gameObject().name() == "MainMenu" && !p->isTransitioning();
    };
    if (!stepUntil(eng, mainShown)) {
        std::cerr << "hollowfield: the splash did not move on to the main menu\n";
        return false;
    }
    std::cout << "  splash: main menu after " << seconds(eng.time().time - opened) << " s\n";
    for (int i = 0; i < 30; ++i) eng.step();  // a player's look at the menu
    if (!::ui::tap(eng, std::string(hf::ui::kMenusPath) + "/MainMenu/PlayButton")) {
        std::cerr << "hollowfield: the play button could not be pressed\n";
        return false;
    }
    bool sawLoading = false;
    if (!stepUntil(eng, [&] {
            sawLoading = sawLoading || eng.activeSceneName() == "Loading";
            return eng.activeSceneName() == "fenmarch_dynamic";
        })) {
        std::cerr << "hollowfield: Play did not reach the run\n";
        return false;
    }
    std::cout << "  pressed Play: " << (sawLoading ? "\"Loading\" -> " : "") << "\"fenmarch_dynamic\"\n";
    return playTheRun(eng);
}

int runGame(const Options& opts) {
    const bool road = !opts.flag("--frames");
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
        roadDone = playRoad(eng);
    } else {
        for (int i = 0; i < *frames && !interrupted() && !eng.quitRequested(); ++i) eng.step();
    }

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
    if (!root) {
        std::cerr << "hollowfield: the boot scene made no app root\n";
        return kExitFailed;
    }
    if (reportMissingTables("run", cfg.resourcesPath.string())) return kExitFailed;
    if (interrupted()) return kExitInterrupted;
    return roadDone ? 0 : kExitFailed;
}

const CommandRegistration reg({"run",
                               "boot the game and play the road through the menus into a run and back "
                               "(the command when none is given); --frames N only steps N frames",
                               {{"--frames", "N"},
                                {"--device-memory", "MB"},
                                {"--cpus", "N"},
                                {"--os", "\"...\""},
                                {"--language", "L"},
                                {"--verbose", ""}},
                               {},
                               runGame});

}  // namespace
}  // namespace hf::app
