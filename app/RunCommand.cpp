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
#include "app/ArmouryShopper.h"
#include "app/Commands.h"
#include "app/Content.h"
#include "app/Daily.h"
#include "app/GoalPlayer.h"
#include "app/RunStory.h"
#include "app/Session.h"
#include "app/SessionChecker.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/app/Parameters.h"
#include "core/bridges/DevicePlatform.h"
#include "core/localisation/StringTable.h"
#include "core/localisation/SystemLanguageHeaderMappings.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsManager.h"
#include "store/LiveOffer.h"
#include "store/Money.h"
#include "ui/PlayerSession.h"
#include "ui/ScreenChecks.h"

namespace hf::app {
namespace {

// Largest count --frames accepts; 0 is accepted too. At the 1/60 s frame delta set below,
// 1,000,000 frames is about 16,667 simulated seconds, a little over four and a half hours.
constexpr int kMaxFrames = 1'000'000;
constexpr int kRunsPerDay = 8;

// The whole text has to be the number. std::from_chars skips no spaces and takes no plus sign, so
// " 5" and "+5" give nullopt; "12x" stops before the end and is refused, and a value too large for
// int sets ec. A minus sign does parse, so each caller checks its own range.
std::optional<int> wholeNumber(const std::string& text) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Hands back the usage exit status, so a check can refuse and leave in one statement. The text
// goes to stderr, which keeps standard output empty for a reader of --json.
int fail(const std::string& message) {
    std::cerr << "hollowfield: " << message << "\n" << usageLine("run") << "\n";
    return kExitUsage;
}

// Checks the options before it builds the engine, so a bad option ends the command without booting
// anything. After that the order matters: config, engine, device facts, content, boot scene, then
// either the session or the bare frames, and last the saving and the closing report that decide
// the exit status.
int runGame(const Options& opts) {
    const bool road = !opts.flag("--frames");
    // The default goes through the same parser as a typed value, so after the range check runs
    // holds a number and is dereferenced below without another test.
    const auto runs = wholeNumber(opts.value("--runs", "1"));
    if (!runs || *runs < 1 || *runs > 1000) return fail("--runs needs a whole number from 1 to 1000");
    // Asks whether the option was typed, because the value alone cannot tell a default 1 from a
    // typed 1.
    if (!road && opts.flag("--runs")) return fail("--runs plays a session; --frames only steps frames");
    // Parsed in both modes, though only the frame loop uses it. The default of 600 frames is ten
    // simulated seconds.
    const auto frames = wholeNumber(opts.value("--frames", "600"));
    if (!frames || *frames < 0 || *frames > kMaxFrames)
        return fail("--frames needs a whole number from 0 to " + std::to_string(kMaxFrames));
    // Left empty when the option is absent, which later means that the device keeps the value it
    // already has.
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
    // shippedLanguage gives two results: the enum for the device and, through languageCode, the
    // code for the plugin answers. Unknown marks a language that is refused, so it cannot be
    // chosen by the option.
    if (opts.flag("--language")) {
        language = shippedLanguage(opts.value("--language"), languageCode);
        if (language == engine::SystemLanguage::Unknown)
            return fail("--language must be one of " + shippedLanguageList());
    }
    std::string adsError;
    const std::optional<AdsChoice> ads = parseAds(opts, adsError);
    if (!ads) return fail(adsError);
    if (ads->given && !road) return fail("--ads tells the ads of a session; --frames plays none");
    // A player who comes back daily plays a handful of runs a day.
    std::optional<int> runsPerDay = kRunsPerDay;
    if (opts.flag("--runs-per-day")) {
        runsPerDay = wholeNumber(opts.value("--runs-per-day"));
        if (!runsPerDay || *runsPerDay < 1) return fail("--runs-per-day needs a positive whole number");
        if (!road) return fail("--runs-per-day plays a session; --frames only steps frames");
    }
    // Stays 0 without the option. Typed values start at 1, so 0 cannot be asked for.
    int pauseAt = 0;
    if (opts.flag("--pause-at")) {
        const auto at = wholeNumber(opts.value("--pause-at"));
        if (!at || *at < 1) return fail("--pause-at needs a whole number of seconds from 1");
        if (!road) return fail("--pause-at plays a session; --frames only steps frames");
        pauseAt = *at;
    }
    std::optional<int> seed;
    if (opts.flag("--seed")) {
        seed = wholeNumber(opts.value("--seed"));
        if (!seed || *seed < 0) return fail("--seed needs a whole number");
    }
    const bool json = opts.flag("--json");
    const bool verbose = opts.flag("--verbose") || opts.flag("--debug");
    if (json && !road) return fail("--json tells the runs of a session; --frames plays none");
    // --json: one object per run and one for the session, nothing else on standard output.
    std::ostream quiet(nullptr);
    // A stream without a buffer is in a bad state from the start and drops whatever is written to
    // it. The code below can therefore write its report to out unconditionally, and only
    // printJsonLine is used for the JSON.
    std::ostream& out = json ? quiet : std::cout;

    setLogLevel(opts);
    engine::EngineConfig cfg;
    // Any status other than 0 ends the command with that status. The deltas and the seed are set
    // after this call, so they replace whatever it put in those fields.
    if (int status = prepareGame(opts, cfg)) return status;
    if (refuseDamagedTables("run", cfg.resourcesPath.string())) return kExitFailed;
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    // Without --seed the config keeps the seed it has by now. The JSON record reads cfg.seed, so
    // it tells the seed in either case.
    if (seed) cfg.seed = std::uint64_t(*seed);
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("run")) return status;

    // The stand-in device.
    engine::AppInfo& device = engine::AppInfo::current();
    // device is a reference to the current AppInfo, so these writes change what the game reads.
    // They come before the content is registered and the boot scene loads, so start-up code
    // already meets the chosen facts; the closing report prints the same fields.
    if (memory) device.systemMemoryMB = *memory;
    if (cpus) device.processorCount = *cpus;
    if (opts.flag("--os")) device.operatingSystem = opts.value("--os");
    hf::platform::DeviceAnswers answers;
    // The language is set in two places, the engine's device facts and the answers of the device
    // plugins. Change both together, or the two sources disagree.
    if (opts.flag("--language")) {
        device.systemLanguage = language;
        answers.defaultLanguage = languageCode;
    }
    hf::core::installDevicePlugins(answers);

    registerAllContent(eng);
    hf::ui::ScreenChecks::Start(eng);
    catchInterrupts();
    applyAds(*ads, out);
    eng.loadSceneNow("boot");
    // Starts true so that a --frames run, which plays no session, is not counted as a failed one.
    bool roadDone = true;
    int adsShown = 0;
    std::size_t adsTold = 0;
    if (road) {
        out << "hollowfield: the player's road\n";
        hf::ui::SessionOptions session;
        session.runs = *runs;
        session.watchVideos = ads->given;
        session.pauseAt = pauseAt;
        session.stop = [] { return interrupted(); };
        // Shared by the callbacks over one run: onRunStart empties it and notes the starting
        // values, tellResults adds the achievements, and onRunEnd fills the rest and prints it. It
        // lives in this block, as do the other locals captured by reference, because playSession
        // calls back into them.
        RunRecord record;
        std::vector<std::string> openGoals;
        SessionChecker checker;
        UnlockWatch unlocks;
        std::string challengeSeen;
        // What opened and how today's challenge stands, told on the perks screen after they change.
        const auto tellChanges = [&] {
            for (const std::string& u : unlocks.Changes()) out << "  unlocked: " << u << "\n";
            Hollowfield* app = Hollowfield::Instance();
            if (DailyChallengeManager* dc = app ? hf::core::manager<DailyChallengeManager>(*app) : nullptr;
                dc && dc->GetCurrentDailyChallenge()) {
                // The key joins the challenge number and the reward status, so a line is printed
                // when either one changes. Progress that leaves both alone prints nothing.
                std::string key =
                    std::to_string(dc->CurrentDailyChallenge()) + engine::name(dc->RewardStatus());
                if (key != challengeSeen) {
                    out << "  " << dailyProgressLine(*dc) << "\n";
                    challengeSeen = std::move(key);
                }
            }
        };
        session.onRunStart = [&](int run) {
            // Before the first run there is nothing to compare with. The list from this first
            // Changes call is dropped unprinted, so what it holds is not announced as newly
            // unlocked.
            if (run == 1) {
                checker.Start();
                checker.WatchSceneChanges(eng);
                unlocks.Changes();
            } else {
                tellChanges();
            }
            // A fresh record is needed for each run because perksCharged and goalsCompleted are
            // appended to; without the reset a run would repeat the entries of the one before.
            record = {};
            record.run = run;
            record.coinsBefore = Money::GetAmount();
            script_microgoalManager* missions = script_microgoalManager::instance();
            openGoals = missions ? missions->OpenGoalNames() : std::vector<std::string>{};
        };
        // The lines go to the stream the session passes in, while the achievements are kept for
        // the JSON. They appear there only if this runs before onRunEnd prints the record.
        session.tellResults = [&](std::ostream& to) {
            ResultsTold told = tellResults();
            for (const std::string& line : told.lines) to << line << "\n";
            record.achievements = std::move(told.achievements);
        };
        session.onRunEnd = [&](const hf::ui::RunEnd& end) {
            // The check, the weapons line and the ad count come before the early return, so they
            // happen with and without --json.
            checker.RunEnded(end.run, true, true);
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
            // Sixteen hex digits and the closing zero fit in 24 characters. The padding keeps the
            // width fixed: 255 becomes 00000000000000ff.
            char hash[24];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(end.traceHash));
            record.trace = hash;
            const script_perkManager* perks = script_perkManager::instance();
            // The score screen's payment; a mission or challenge paid after it is not the run's.
            for (const ResultsLog::Step& step : ResultsLog::steps)
                if (step.kind == ResultsKind::SCORE) record.reward = step.coinsPaid;
            if (perks)
                for (auto p : perks->perksCharged) record.perksCharged.push_back(engine::name(p));
            record.coinsAfter = Money::GetAmount();
            // Completed goals are found by comparison: a name that was open at the start of the
            // run and is not open now is listed. With A, B and C open before and B and C open now,
            // the record gets A.
            if (script_microgoalManager* missions = script_microgoalManager::instance()) {
                for (const std::string& name : openGoals)
                    if (!missions->IsGoalOpen(name)) record.goalsCompleted.emplace_back(name, goalName(name));
                record.missionLevel = missions->microgoalLevel;
            }
            printJsonLine(toJson(record));
        };
        // The player plays to the mission goals once the first run has shown them.
        GoalPlayer goals;
        // The file lies in the persistent data folder. It is read here and written again after the
        // session, so what the goal player remembers carries over to the next start of the
        // command.
        const std::filesystem::path goalMemory = eng.config().persistentDataPath / GoalPlayer::kMemoryFile;
        goals.Recall(goalMemory);
        // Shared condition for the plan, the armoury, the perks and the goals to skip. It is false
        // while there is no app root, so those callbacks then do nothing or return an empty list.
        const auto knowsGoals = [] {
            const Hollowfield* root = Hollowfield::Instance();
            return root && root->HasCompleteFirstGameRun();
        };
        session.onRunBegins = [&](std::ostream& to) {
            checker.RunBegins();
            if (!knowsGoals()) return;
            const PlayerAutoPlay::Plan plan = goals.PlanRun();
            // A plan equal to the default one has nothing special in it and is not printed.
            if (!(plan == PlayerAutoPlay::Plan{})) to << "  plan: " << GoalPlayer::Describe(plan) << "\n";
        };
        // With coins to spare the player buys the next ladder weapon, or a dog, in the armoury.
        session.visitArmoury = [&](std::ostream& to) {
            if (knowsGoals()) ShopInArmoury(eng, to);
        };
        session.choosePerks = [&] {
            return knowsGoals() ? goals.PerksWanted(Hollowfield::CurrentMode())
                                : std::vector<script_perkManager::PERK>{};
        };
        session.goalsToSkip = [&] {
            script_microgoalManager* missions = script_microgoalManager::instance();
            return missions && knowsGoals() ? goals.GoalsToSkip(Money::GetAmount(), missions->GetSkipCost())
                                            : std::vector<int>{};
        };
        // A player who comes back daily: after the day's runs the clock moves on a day.
        double dayStart = engine::Clock::utcSeconds();
        int day = 1;
        if (runsPerDay)
            session.timeAway = [&](int run) {
                // Zero means no time passes. With 20 runs at 8 a day the clock moves after runs 8
                // and 16; with 16 runs only after run 8, since no run follows the last one.
                if (run % *runsPerDay != 0 || run == *runs) return 0.0;
                const double now = engine::Clock::utcSeconds();
                // Days are counted from the session's start, so the player returns at the same
                // time of day however long the runs took. If play outlasts a day, further days are
                // added: from 1000 with the clock at 90000, 87400 is already past, so dayStart
                // becomes 173800 and the wait is 83800 seconds. The wait is therefore always above
                // zero.
                dayStart += 86400.0;
                while (dayStart <= now) dayStart += 86400.0;
                ++day;
                const engine::CivilTime t = engine::civil::fromUnixMillis(std::int64_t(dayStart) * 1000);
                char line[80];
                std::snprintf(line, sizeof line, "day %d: %04d-%02d-%02d %02d:%02d, the player comes back",
                              day, t.year, t.month, t.day, t.hour, t.minute);
                out << line << "\n";
                return dayStart - now;
            };
        // Runs the whole session and calls the callbacks above on the way, so they all have to be
        // set before this line.
        const hf::ui::SessionResult r = hf::ui::playSession(eng, session, out);
        // Counts the ads shown since the last run's end was reported, before the session line
        // prints the total.
        adsShown += reportAds(out, adsTold);
        if (r.runsPlayed > 0) tellChanges();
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
            // An interrupted session has ok and interrupted to tell its story; the error text is
            // added only for a real failure.
            if (!r.ok && !r.interrupted) summary["error"] = r.error;
            printJsonLine(summary);
        }
        if (opts.flag("--audio")) out << "  audio: " << soundsPlayed() << "\n";
        if (!r.ok && !r.interrupted) std::cerr << "hollowfield: " << r.error << "\n";
        roadDone = r.ok;
        // What a quit saves.
        eng.pauseApp();
        // One more frame is stepped after the pause, and only then is the store asked whether
        // changes are left to write.
        eng.step();
        if (engine::Prefs::store().hasUnsavedChanges()) engine::Prefs::store().save();
        // The checker's final verdict is asked for only after a session that went well and played
        // at least one run. A failed verdict turns the exit status into a failure.
        if (r.ok && r.runsPlayed > 0 && !checker.Finish("run", r.runsPlayed)) roadDone = false;
        // With no run played the goal memory on disk is left as it was. A failed write is told on
        // stderr and also fails the command.
        if (std::string why; r.runsPlayed > 0 && !goals.Remember(goalMemory, why)) {
            std::cerr << "hollowfield run: the goals' patience was not kept: " << why << "\n";
            roadDone = false;
        }
    } else {
        // Stops early on an interrupt or when the game asks to quit, so the frame count in the
        // report can be lower than N. With N at 0 the loop is skipped and only the boot is
        // reported.
        for (int i = 0; i < *frames && !interrupted() && !eng.quitRequested(); ++i) eng.step();
    }
    // Serves the --frames path, which has not saved yet, and catches anything changed since the
    // session's own save. reportUnsaved has to come after it.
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
    // Checked after the report, so the device and session lines are still printed when the boot
    // failed. The lines that need the root are guarded above.
    if (!root) {
        std::cerr << "hollowfield: the boot scene made no app root\n";
        return kExitFailed;
    }
    if (reportMissingTables("run", cfg.resourcesPath.string())) return kExitFailed;
    // Called before the interrupt test, so its findings are printed even when the player broke off
    // the session.
    const bool screensFailed = hf::ui::ScreenChecks::Report(std::cerr, "run");
    // An interrupt has its own exit status, which takes precedence over a failed session, unsaved
    // data or failed screens, but not over a missing app root or missing tables.
    if (interrupted()) return kExitInterrupted;
    return roadDone && !unsaved && !screensFailed ? 0 : kExitFailed;
}

// The constructor of this object hands the command, its options and runGame to the registry. An
// option with an empty second string takes no value. The defaults in the help text are typed by
// hand, so a change to kRunsPerDay or to the default of --runs has to be repeated there.
const CommandRegistration reg(
    {"run",
     "play a session the player's way, the command when none is given: front end, perks screen, run, "
     "results, mission screen, for --runs N runs",
     {{"--frames", "N"},
      {"--runs", "N"},
      {"--runs-per-day", "N"},
      {"--seed", "N"},
      {"--pause-at", "S"},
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
     "--runs-per-day N   after N runs the clock moves on to the next day (default 8)\n"
     "--seed N           the game's random seed (the world, the zombies)\n"
     "--pause-at S       pauses each run through the back key at run second S for a second\n"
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
