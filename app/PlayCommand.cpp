// "hollowfield play": boots, enters the run scene and plays runs with the auto-play.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Daily.h"
#include "app/Session.h"
#include "core/Hollowfield.h"
#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "progression/missions/MissionScreenDriver.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/modes/script_hardcoreMenu.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsPlayback.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/HeadlessRun.h"
#include "run/input/ScriptedInputPlayer.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "ui/hud/HUDContent.h"
#include "weapons/WeaponRunSummary.h"
#include "weapons/dog/CompanionManager.h"

namespace hf::app {
namespace {

template <typename T>
std::optional<T> number(const std::string& text) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

int fail(const std::string& message) {
    std::cerr << "hollowfield play: " << message << "\n" << usageLine("play") << "\n";
    return kExitUsage;
}

using PERK = script_perkManager::PERK;

// "SKIP_AHEAD,DOG": names of the perk enumeration, each at most once; none for an empty text.
std::optional<std::vector<PERK>> parsePerks(const std::string& text, std::string& error) {
    std::vector<PERK> perks;
    if (text.empty()) return perks;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string word =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::optional<PERK> perk = engine::parse<PERK>(word);
        if (!perk) {
            std::string names;
            for (PERK p : engine::members<PERK>()) names += (names.empty() ? "" : ", ") + engine::name(p);
            error = "--perks: unknown perk '" + word + "' (perks: " + names + ")";
            return std::nullopt;
        }
        if (std::find(perks.begin(), perks.end(), *perk) != perks.end()) {
            error = "--perks: " + word + " is given more than once";
            return std::nullopt;
        }
        perks.push_back(*perk);
        if (comma == std::string::npos) return perks;
        from = comma + 1;
    }
}

std::string perkList(const std::vector<PERK>& perks) {
    std::string s;
    for (PERK p : perks) s += (s.empty() ? "" : ",") + engine::name(p);
    return s.empty() ? "none" : s;
}

// What the best score of a mode counts.
const char* bestLabel(Hollowfield::GAME_MODE mode) {
    return mode == Hollowfield::GAME_MODE::MASSACRE ? "best kills" : "best distance";
}

// The auto-play taps away what pops up in a run; --pause-at pauses once per run through the HUD.
struct PauseAt {
    int at = -1;  // run seconds
    bool done = false;
    std::string result;
} g_pauseAt;

bool stopOrPlayOn() {
    hf::ui::TapAwayPopup();
    const script_trackables* stats = script_trackables::GetInstance();
    if (g_pauseAt.at >= 0 && !g_pauseAt.done && stats && stats->currentTime >= g_pauseAt.at) {
        g_pauseAt.done = true;
        const hf::ui::PauseReport r = hf::ui::PauseThroughHud(engine::Engine::current(), 1.0);
        char line[160];
        std::snprintf(
            line, sizeof line, "paused at %d s for 1 s of menu, distance %d then %d, run clock %+.2f s",
            stats->currentTime, r.distancePaused, r.distanceResumed, r.runTimeResumed - r.runTimePaused);
        g_pauseAt.result = r.ok ? line : "not paused: " + r.error;
    }
    return interrupted();
}

// The perk dog's line of a run; false when no dog ran.
bool reportDog() {
    const CompanionManager* dogs = CompanionManager::Instance();
    const script_trackables* stats = script_trackables::GetInstance();
    if (!dogs || !dogs->Companion() || !dogs->currentData || !stats) {
        std::cout << "  dog: none ran\n";
        std::cerr << "hollowfield play: --dog: no dog ran with the player (see the log)\n";
        return false;
    }
    std::cout << "  dog: " << dogs->currentData->ID << ", kills " << stats->CurrentNumDogKills << "\n";
    return true;
}

int play(const Options& opts) {
    const std::string modeText = opts.value("--mode", "classic");
    std::optional<Hollowfield::GAME_MODE> mode;
    for (auto m : {Hollowfield::GAME_MODE::CLASSIC, Hollowfield::GAME_MODE::HARDCORE,
                   Hollowfield::GAME_MODE::MASSACRE, Hollowfield::GAME_MODE::PITCHBLACK}) {
        std::string lower = engine::name(m);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == modeText) mode = m;
    }
    const bool daily = modeText == "daily";
    if (daily) mode = Hollowfield::GAME_MODE::CLASSIC;  // today's challenge decides, after boot
    if (!mode) return fail("--mode must be classic, hardcore, massacre, pitchblack or daily");
    const auto seed = number<std::uint64_t>(opts.value("--seed", "1"));
    if (!seed) return fail("--seed needs a whole number");
    const auto runs = number<int>(opts.value("--runs", "1"));
    if (!runs || *runs < 1 || *runs > 10000) return fail("--runs needs a whole number from 1 to 10000");
    const auto maxSeconds = number<int>(opts.value("--max-seconds", "600"));
    if (!maxSeconds || *maxSeconds < 1) return fail("--max-seconds needs a positive whole number");
    const std::string inputText = opts.value("--input");
    const std::optional<ScriptedInputKind> input = ScriptedInputPlayer::Parse(inputText);
    if (!inputText.empty() && !input) return fail("--input must be touch, tilt, keyboard or pad");
    g_pauseAt = {};
    if (const std::string t = opts.value("--pause-at"); !t.empty()) {
        const auto at = number<int>(t);
        // A run's clock reads 0 before its first frame, when no pause can be taken yet.
        if (!at || *at < 1) return fail("--pause-at needs a whole number of seconds from 1");
        g_pauseAt.at = *at;
    }

    std::string perksError;
    const std::optional<std::vector<PERK>> chosenPerks = parsePerks(opts.value("--perks"), perksError);
    if (!chosenPerks) return fail(perksError);
    const bool dog = opts.flag("--dog");
    const std::string loadout = opts.value("--loadout");
    if (!loadout.empty() && mode != Hollowfield::GAME_MODE::HARDCORE)
        return fail("--loadout is for --mode hardcore");
    if (dog && !chosenPerks->empty())
        return fail("--dog gives the dog perk free; to buy it, add DOG to --perks");

    const std::string rateGame = opts.value("--rate-game", "decline");
    if (rateGame != "accept" && rateGame != "decline") return fail("--rate-game must be accept or decline");
    engine::Log::setVerbose(opts.flag("--verbose"));
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    catchInterrupts();
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    cfg.seed = *seed;
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("play")) return status;
    hf::core::installDevicePlugins();
    if (input) ScriptedInputPlayer::PrepareDevice(*input);
    registerAllContent(eng);
    hf::progression::setAcceptRateGame(rateGame == "accept");
    eng.loadSceneNow("boot");
    eng.step();
    Hollowfield& root = hf::run::ensureAppRoot();
    if (const script_perkManager* perks = script_perkManager::instance();
        perks && perks->tokensLeftPendingPaid > 0)
        std::cout << "coins left pending when the game last stopped: " << perks->tokensLeftPendingPaid
                  << " paid\n";
    if (daily) {
        std::string why;
        mode = dailyChallengeMode(root, why);
        if (!mode) {
            std::cerr << "hollowfield play: " << why << "\n";
            return kExitFailed;
        }
    }
    root.SetMode(*mode);
    if (*mode == Hollowfield::GAME_MODE::HARDCORE) {
        // As the loadout screen's play: the crates hold only these (the stored ones without --loadout).
        std::vector<std::string> chosen;
        if (const std::string error = hf::progression::ChooseHardcoreLoadout(loadout, chosen); !error.empty())
            return fail(error);
        std::string list;
        for (const std::string& id : chosen) list += (list.empty() ? "" : ",") + id;
        std::cout << "loadout: " << (list.empty() ? "none" : list) << "\n";
    }
    root.SetNextScene("fenmarch_dynamic");
    // The scripted input plays with its own steering scheme; the player's stored one comes back after.
    using LocalId = PlayerProfile::LocalId;
    const bool hadScheme = PlayerProfile::HasLocalKey(LocalId::CONTROL_METHOD);
    const int storedScheme = PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD);
    const std::optional<int> scheme = input ? ScriptedInputPlayer::SchemeFor(*input) : std::nullopt;
    if (scheme) PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, *scheme);
    script_moveAction* move = nullptr;
    ScriptedInputPlayer* player = nullptr;
    // Into the run scene (again after the mission screen left for the front end), with the input.
    const auto enterRunScene = [&] {
        root.SetNextScene("fenmarch_dynamic");
        eng.loadSceneNow("fenmarch_dynamic");
        eng.step();  // first activations: the run components join the restart registry
        move = script_moveAction::Instance();
        if (!move) return false;
        if (input) {
            player = &engine::GameObject::create("ScriptedInput").addComponent<ScriptedInputPlayer>();
            player->kind = *input;
        } else {
            move->AIControlled = true;
        }
        return true;
    };
    if (!enterRunScene()) return fail("the run scene has no run controller");

    int failures = 0, played = 0, bestDistance = 0, bestKills = 0;
    std::string saveError;
    for (int i = 1; i <= *runs && !interrupted(); ++i) {
        const int failedSaves = engine::Prefs::store().failedSaves();
        g_pauseAt.done = false;
        g_pauseAt.result.clear();
        // The perks screen: the chosen perks go on when the wallet covers them all.
        script_perkManager* perks = script_perkManager::instance();
        const int walletBefore = Money::GetAmount();
        std::string perksNote;
        if (perks) {
            perks->Reset();
            for (PERK p : *chosenPerks) perks->SetPerkActive(p, true);
            if (!perks->CanAffordPerk()) {
                perksNote = " (" + perkList(*chosenPerks) +
                            " not taken: " + std::to_string(perks->PerkTokensCommitted()) + " coins needed)";
                perks->Reset();
            }
            perks->perksCharged.clear();
        }
        // As the perks screen's play action: the run keeps the boosts running now.
        if (PerkBoostManager* boosts = root.GetPerkBoostManager()) boosts->FixPerkBoostStatusForThisRun();
        const int awardsBefore = perks ? perks->tokensAwarded : 0;
        if (dog) CompanionManager::GivePerkDogNextRun();
        script_microgoalManager* missions = script_microgoalManager::instance();
        const std::vector<std::string> openGoals =
            missions ? missions->OpenGoalNames() : std::vector<std::string>{};
        hf::run::RunReport r = hf::run::playRun(eng, double(*maxSeconds), stopOrPlayOn);
        if (r.cause == "the run did not start") ++failures;
        ++played;
        bestDistance = std::max(bestDistance, r.distance);
        bestKills = std::max(bestKills, r.kills);
        char hash[24];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(r.traceHash));
        char duration[32];
        std::snprintf(duration, sizeof duration, "%.2f", r.duration);
        std::cout << "run " << i << ": mode " << engine::name(r.mode) << ", distance " << r.distance
                  << ", kills " << r.kills << ", fences jumped " << r.fencesJumped << ", duration "
                  << duration << " s, cause: " << r.cause << ", trace " << hash << "\n";
        if (r.died) std::cout << "  hud at death: " << hf::ui::DescribeHud() << "\n";
        if (g_pauseAt.at >= 0) {
            if (g_pauseAt.result.empty()) g_pauseAt.result = "not paused: the run ended before it";
            std::cout << "  pause: " << g_pauseAt.result << "\n";
            if (g_pauseAt.result.rfind("not paused", 0) == 0 && g_pauseAt.done) {
                std::cerr << "hollowfield play: run " << i << ": " << g_pauseAt.result << "\n";
                ++failures;
            }
        }
        std::cout << "  weapons: " << hf::weapons::summariseRunWeapons().text << "\n";
        // The results flow pays the run, unlocks the first weapon and shows the screens.
        if (r.handedOff && !hf::progression::playResults(eng, std::cout)) {
            std::cout << "  results: the results flow did not finish\n";
            ++failures;
        }
        if (perks) {
            const bool paid = perks->tokensAwarded != awardsBefore;
            // Stopped between the death and the payment, the run's coins are pending, not lost:
            // the line says so, and the quit's save is told below.
            const std::string reward =
                paid || perks->PendingTokens() == 0
                    ? std::to_string(paid ? perks->previousPerkTokensEarned : 0)
                    : std::to_string(perks->PendingTokens()) + " pending (not paid yet)";
            std::cout << "  wallet: " << walletBefore << " coins before, perks charged "
                      << perkList(perks->perksCharged) << perksNote << ", run reward " << reward << ", "
                      << Money::GetAmount() << " coins after\n";
        }
        if (missions) {
            // As the mission screen after the results: the goals are saved, a finished mission paid.
            std::string done;
            for (const std::string& name : openGoals)
                if (!missions->IsGoalOpen(name)) done += (done.empty() ? "" : ",") + name;
            const hf::progression::MissionScreenVisit visit = hf::progression::VisitMissionScreen(eng);
            std::cout << "  missions: goals completed " << (done.empty() ? "none" : done)
                      << (visit.missionCompleted ? ", mission completed" : "") << ", mission level "
                      << missions->microgoalLevel << "\n";
            std::cout << "  mission screen: " << hf::progression::DescribeVisit(visit) << "\n";
            if (!visit.ok) ++failures;
            if (visit.leftForFrontEnd && !enterRunScene()) return fail("the run scene has no run controller");
        }
        if (player) {
            TouchControls2* controls = TouchControls2::GetInstance();
            std::cout << "  input: " << inputText << ", scheme "
                      << (controls ? engine::name(controls->GetMode()) : std::string("none"))
                      << ", steering changes " << player->steeringChanges << ", shots " << player->shots
                      << "\n";
            player->steeringChanges = player->shots = 0;
        }
        if (dog && !reportDog()) ++failures;
        // Pitch-black runs also tell how the torch was used.
        auto* torch = move->getComponent<FlashlightModeGamePlay>();
        if (script_pitchBlackModeManager* m = torch ? torch->Manager() : nullptr) {
            char battery[96];
            std::snprintf(battery, sizeof battery, "battery used %.2f units (capacity %.2f), torch on %.2f s",
                          double(m->batteryUsed), double(m->TorchBatteryMax), double(m->torchOnTime));
            std::cout << "  torch: " << battery << ", flashes " << m->flashCount << "\n";
        }
        // What the run left in the profile (saved only by a run that ended).
        if (script_trackables* stats = script_trackables::GetInstance()) {
            // What the file system said to the last save: a failed try that a later save made
            // good lost nothing.
            const std::string& lastError = engine::Prefs::store().lastSaveError();
            if (engine::Prefs::store().failedSaves() != failedSaves && !lastError.empty()) {
                saveError = lastError;
                std::cout << "  statistics not saved: " << saveError << "\n";
            } else if (r.died) {
                std::cout << "  statistics saved: distance " << stats->currentDistance << ", "
                          << bestLabel(r.mode) << " " << stats->GetBestScore(r.mode) << ", kills "
                          << stats->currentKills << ", crates picked up " << stats->currentWeaponsPickedUp
                          << "; lifetime: runs " << stats->timesFinished << ", distance "
                          << stats->totalDistance << ", kills " << stats->totalKills << ", crates picked up "
                          << stats->WeaponsPickedUp << "\n";
            } else {
                std::cout << "  statistics not saved: the run did not end\n";
            }
        }
    }
    if (daily && root.dailyChallengeManager)
        std::cout << dailyProgressLine(*root.dailyChallengeManager) << "\n";
    const bool stopped = interrupted();
    if (stopped) {
        // What a quit saves: the app goes to the background, then the engine shuts down.
        eng.pauseApp();
        eng.step();
        const script_perkManager* perks = script_perkManager::instance();
        std::cout << "quit: wallet " << Money::GetAmount() << " coins";
        if (perks && perks->PendingTokens() > 0)
            std::cout << ", " << perks->PendingTokens() << " coins pending (paid at the next start)";
        std::cout << "\n";
    }
    if (scheme) {
        if (hadScheme)
            PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, storedScheme);
        else
            PlayerProfile::DeleteLocalKey(LocalId::CONTROL_METHOD);
        PlayerProfile::SaveToDevice();
    }
    // A later save that worked holds what an earlier failed one missed.
    saveError = engine::Prefs::store().lastSaveError();
    const bool journalLost = reportUnsaved("play") && saveError.empty();
    std::cout << "summary: " << played << " of " << *runs << " runs played"
              << (stopped ? " (interrupted)" : "") << ", best distance " << bestDistance << ", best kills "
              << bestKills << "\n";
    const bool missing = reportMissingTables("play", eng.config().resourcesPath.string());
    if (!saveError.empty()) std::cerr << "hollowfield play: statistics not saved: " << saveError << "\n";
    if (stopped) return kExitInterrupted;
    return failures == 0 && saveError.empty() && !journalLost && !missing ? 0 : kExitFailed;
}

const CommandRegistration reg({"play",
                               "play runs with the auto-play",
                               {{"--mode", "classic|hardcore|massacre|pitchblack|daily"},
                                {"--seed", "N"},
                                {"--runs", "N"},
                                {"--max-seconds", "N"},
                                {"--input", "touch|tilt|keyboard|pad"},
                                {"--perks", "PERK,PERK"},
                                {"--pause-at", "S"},
                                {"--dog", ""},
                                {"--loadout", "WEAPON,WEAPON,WEAPON"},
                                {"--rate-game", "accept|decline"},
                                {"--verbose", ""}},
                               {},
                               play});

}  // namespace
}  // namespace hf::app
