// The default command: boot the game from the scene "boot" on a stand-in device and play a
// session the player's way (ui/PlayerSession.h: the front end, the perks screen, runs with the
// auto-play, the results and the mission screen, for --runs N runs), then tell what the start-up
// did. With --frames it only steps that many frames at a fixed delta.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/Ads.h"
#include "app/Commands.h"
#include "app/Content.h"
#include "app/RunStory.h"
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
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "store/LiveOffer.h"
#include "store/Money.h"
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
        language = shippedLanguage(opts.value("--language"), languageCode);
        if (language == engine::SystemLanguage::Unknown)
            return fail("--language must be one of " + shippedLanguageList());
    }
    std::string adsError;
    const std::optional<AdsChoice> ads = parseAds(opts, adsError);
    if (!ads) return fail(adsError);
    if (ads->given && !road) return fail("--ads tells the ads of a session; --frames plays none");
    const bool json = opts.flag("--json");
    const bool verbose = opts.flag("--verbose") || opts.flag("--debug");
    if (json && !road) return fail("--json tells the runs of a session; --frames plays none");
    // --json: one object per run and one for the session, nothing else on standard output.
    std::ostream quiet(nullptr);
    std::ostream& out = json ? quiet : std::cout;

    setLogLevel(opts);
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    if (refuseDamagedTables("run", cfg.resourcesPath.string())) return kExitFailed;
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
    applyAds(*ads, out);
    eng.loadSceneNow("boot");
    bool roadDone = true;
    int adsShown = 0;
    std::size_t adsTold = 0;
    if (road) {
        out << "hollowfield: the player's road\n";
        hf::ui::SessionOptions session;
        session.runs = *runs;
        session.watchVideos = ads->given;
        session.stop = [] { return interrupted(); };
        RunRecord record;
        std::vector<std::string> openGoals;
        session.onRunStart = [&](int run) {
            record = {};
            record.run = run;
            record.coinsBefore = Money::GetAmount();
            script_microgoalManager* missions = script_microgoalManager::instance();
            openGoals = missions ? missions->OpenGoalNames() : std::vector<std::string>{};
        };
        session.tellResults = [&](std::ostream& to) {
            ResultsTold told = tellResults();
            for (const std::string& line : told.lines) to << line << "\n";
            record.achievements = std::move(told.achievements);
        };
        session.onRunEnd = [&](const hf::ui::RunEnd& end) {
            if (verbose) out << "  weapons: " << weaponsLine() << "\n";
            adsShown += reportAds(out, adsTold);
            if (!json) return;
            record.mode = modeWord(Hollowfield::CurrentMode());
            record.seed = cfg.seed;
            record.distance = end.distance;
            record.kills = end.kills;
            record.fences = end.fencesJumped;
            record.duration = end.duration;
            record.cause = "zombie";
            record.causeText = "caught by a zombie head-on at " + metres(end.distance);
            record.killsByWeapon = runKillsByWeapon();
            char hash[24];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(end.traceHash));
            record.trace = hash;
            const script_perkManager* perks = script_perkManager::instance();
            record.reward = perks ? perks->GetPreviousTokensEarned() : 0;
            if (perks)
                for (auto p : perks->perksCharged) record.perksCharged.push_back(engine::name(p));
            record.coinsAfter = Money::GetAmount();
            if (script_microgoalManager* missions = script_microgoalManager::instance()) {
                for (const std::string& name : openGoals)
                    if (!missions->IsGoalOpen(name)) record.goalsCompleted.emplace_back(name, goalName(name));
                record.missionLevel = missions->microgoalLevel;
            }
            printJsonLine(toJson(record));
        };
        const hf::ui::SessionResult r = hf::ui::playSession(eng, session, out);
        adsShown += reportAds(out, adsTold);
        out << "session: " << r.runsPlayed << " of " << *runs << " runs played, " << coins(r.coins)
            << ", mission level " << r.missionLevel << adsShownText(adsShown) << "\n";
        if (json) {
            nlohmann::ordered_json summary;
            summary["summary"] = true;
            summary["runs"] = *runs;
            summary["runs_played"] = r.runsPlayed;
            summary["interrupted"] = r.interrupted;
            summary["coins"] = r.coins;
            summary["mission_level"] = r.missionLevel;
            summary["ok"] = r.ok;
            if (ads->given) summary["ads_shown"] = adsShown;
            if (!r.ok && !r.interrupted) summary["error"] = r.error;
            printJsonLine(summary);
        }
        if (opts.flag("--audio")) out << "  audio: " << soundsPlayed() << "\n";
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
    out << "hollowfield: booted \"boot\", scene \"" << eng.activeSceneName() << "\" after "
        << grouped(eng.time().frameCount) << " frames (" << seconds(eng.time().time) << " simulated), "
        << eng.objects().size() << " objects\n";
    out << "  device tier: " << (Hollowfield::isDeviceFast() ? "fast" : "slow") << " (memory "
        << device.systemMemoryMB << " MB, " << device.processorCount << " processors, \""
        << device.operatingSystem << "\")\n";
    if (root && root->strings) {
        const auto& lang = root->strings->CurrentLangaugeDefinition();
        out << "  language: " << lang.stringtableName << " (" << lang.cultureID << ")\n";
    }
    if (root) {
        out << "  zombie pack: " << root->GetZombiePack() << "\n";
        out << "  store offers: " << liveoffers::Describe() << "\n";
        out << "  play-throughs: " << root->GetPlaythroughs() << "\n";
    }
    out << "  session count: " << Tavlin::Core::Parameters::SessionCount() << "\n";
    if (!root) {
        std::cerr << "hollowfield: the boot scene made no app root\n";
        return kExitFailed;
    }
    if (reportMissingTables("run", cfg.resourcesPath.string())) return kExitFailed;
    if (interrupted()) return kExitInterrupted;
    return roadDone && !unsaved ? 0 : kExitFailed;
}

const CommandRegistration reg(
    {"run",
     "play a session the player's way, the command when none is given: front end, perks screen, run, "
     "results, mission screen, for --runs N runs",
     {{"--frames", "N"},
      {"--runs", "N"},
      {"--device-memory", "MB"},
      {"--cpus", "N"},
      {"--os", "\"...\""},
      {"--language", "L"},
      {"--audio", ""},
      {"--ads", "none|always|sometimes"},
      {"--json", ""},
      {"--verbose", ""},
      {"--debug", ""}},
     {},
     runGame,
     "--runs N           the runs of the session (default 1)\n"
     "--frames N         only boots and steps N frames (no session)\n"
     "--device-memory MB, --cpus N, --os \"...\"  the stand-in device's facts\n"
     "--language L       the device language: English, French, German (or en, fr, de)\n"
     "--audio            the sounds the session started, with counts\n"
     "--ads FILL         the ad network fills none (the default), always or sometimes; each ad\n"
     "                   shown is told with its placement and reward\n"
     "--json             one JSON object per run and one for the session, one per line\n"
     "--verbose          also each run's weapons: shots and kills by weapon\n"
     "--debug            the game's own log lines on stderr"});

}  // namespace
}  // namespace hf::app
