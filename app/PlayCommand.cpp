// "hollowfield play": boots, enters the run scene and plays runs with the auto-play.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/Ads.h"
#include "app/Commands.h"
#include "app/Content.h"
#include "app/Daily.h"
#include "app/GoalPlayer.h"
#include "app/RunStory.h"
#include "app/Session.h"
#include "app/SessionChecker.h"
#include "backend/BackendSettings.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/BrandPlacements.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/MemoryFileSystem.h"
#include "engine/Prefs.h"
#include "engine/ui/Driver.h"
#include "platform/SocialNetwork.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/MissionScreenDriver.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/modes/script_hardcoreMenu.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/PerksContent.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsPlayback.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/HeadlessRun.h"
#include "run/input/ScriptedInputPlayer.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "store/Money.h"
#include "ui/ScreenChecks.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/hud/HUDContent.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/WeaponRunSummary.h"
#include "weapons/dog/CompanionManager.h"
#include "weapons/dog/script_companion.h"

namespace hf::app {
namespace {

// The whole text has to be the number: "12x", " 5", "+5" and an empty text give nullopt, as does a
// value too large for T or "-1" for an unsigned T.
template <typename T>
std::optional<T> number(const std::string& text) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Hands back the usage exit code, so that a caller can refuse and leave in one statement: return
// fail("...").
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
        // Cuts one word per turn. For "SKIP_AHEAD,DOG" the comma is at 10, so the first word is
        // the 10 characters before it and the next search starts at 11; there find gives npos,
        // "DOG" runs to the end of the text and the list is returned. A comma at the end leaves an
        // empty last word, which goes through the same parse.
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

// What became of a run the limit cut, told in its run line.
std::string quitText(const hf::run::RunReport& r, const RunQuit& quit, int maxSeconds) {
    // Once a pause was taken, the distance comes from the quit, which knows where the player
    // stopped; without one the run report's distance is all there is.
    const bool paused = quit.road != RunQuit::Road::None;
    const std::string at = " at " + metres(paused ? quit.distance : r.distance) + " when the " +
                           std::to_string(maxSeconds) + " s limit came";
    const std::string noExit = " (the menu shows no exit before the first completed run)";
    switch (quit.road) {
        case RunQuit::Road::FrontEnd:
            return "quit through the pause menu" + at;
        case RunQuit::Road::Restart:
            return "restarted through the pause menu" + at + noExit;
        case RunQuit::Road::Paused:
            return "left in the pause menu" + at + noExit;
        case RunQuit::Road::None:
            break;
    }
    return "still running" + at;
}

// Also the format --perks reads, names joined by commas without spaces, except that an empty list
// reads "none".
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
    // Stays at -1 without --pause-at, which stopOrPlayOn and the run lines test as "no pause
    // wanted". play() clears `done` and `result` before each run but keeps this.
    int at = -1;  // run seconds
    bool done = false;
    std::string result;
} g_pauseAt;

// Handed to playRun as its callback; true asks the run to stop. Besides answering that question it
// acts on the game: it closes popups and takes the one pause of the run, so calling it has side
// effects.
bool stopOrPlayOn() {
    hf::ui::TapAwayPopup();
    const script_trackables* stats = script_trackables::GetInstance();
    if (g_pauseAt.at >= 0 && !g_pauseAt.done && stats && stats->currentTime >= g_pauseAt.at) {
        // Marked before the pause is tried, so a pause that fails is told once and not tried again
        // at the next call.
        g_pauseAt.done = true;
        const hf::ui::PauseReport r = hf::ui::PauseThroughHud(engine::Engine::current(), 1.0);
        char line[160];
        std::snprintf(line, sizeof line,
                      "paused at %d s for 1 s of menu, distance %s then %s, run clock %+.2f s",
                      stats->currentTime, metres(r.distancePaused).c_str(), metres(r.distanceResumed).c_str(),
                      r.runTimeResumed - r.runTimePaused);
        // The text for a failure has to begin with "not paused": play() recognises a missed pause
        // by that prefix and counts it as a failure.
        g_pauseAt.result = r.ok ? line : "not paused: " + r.error;
    }
    return interrupted();
}

// The perk dog's line of a run; false when no dog ran.
bool reportDog(std::ostream& out) {
    const CompanionManager* dogs = CompanionManager::Instance();
    const script_trackables* stats = script_trackables::GetInstance();
    // The companion, its data row and the run statistics are all needed for the line below, so one
    // missing piece counts as no dog. The caller turns the false into a failed step.
    if (!dogs || !dogs->Companion() || !dogs->currentData || !stats) {
        out << "  dog: none ran\n";
        std::cerr << "hollowfield play: --dog: no dog ran with the player (see the log)\n";
        return false;
    }
    out << "  dog: " << dogs->currentData->ID << ", kills " << grouped(stats->CurrentNumDogKills) << "\n";
    return true;
}

// How often the camera rig has started each shake clip; "blastShake x3, recoilShake x1" as the
// difference of two counts.
constexpr const char* kShakes[] = {"blastShake", "recoilShake"};
std::vector<int> shakeStarts() {
    // The result runs parallel to kShakes, with -1 for a clip that is not there, whether the rig,
    // its Animation or just that clip is missing. That keeps "no such clip" apart from "started 0
    // times".
    const engine::GameObject* rig = engine::GameObject::find("Camera_Move/Camera_Action");
    const auto* anim = rig ? rig->getComponent<engine::Animation>() : nullptr;
    std::vector<int> n;
    for (const char* clip : kShakes) {
        const engine::AnimationState* st = anim ? anim->state(clip) : nullptr;
        n.push_back(st ? st->starts : -1);
    }
    return n;
}
// The counts run on over the rig's life, so a run's share is now minus before. With {-1, 2} before
// and {3, 3} now the text is "blastShake x3, recoilShake x1": the -1 of a clip not there before
// the run is raised to 0, or it would add a start that did not happen.
std::string cameraShakes(const std::vector<int>& before) {
    const std::vector<int> now = shakeStarts();
    std::string s;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] >= 0)
            s += (s.empty() ? "" : ", ") + std::string(kShakes[i]) + " x" +
                 std::to_string(now[i] - std::max(0, before[i]));
    return s.empty() ? "no shake clips on the camera rig" : s;
}

// One line per grave dog of the run: how often its grave was taken and what it killed.
void reportGraveDogs(std::ostream& out) {
    const CompanionManager* dogs = CompanionManager::Instance();
    if (!dogs) return;
    // GraveDogs and GraveDogRows are matched by index, so the loop stops at the shorter of the
    // two. A slot whose object, companion or row is gone gets no line.
    for (std::size_t i = 0; i < dogs->GraveDogs.size() && i < dogs->GraveDogRows.size(); ++i) {
        const engine::GameObject* g = dogs->GraveDogs[i].get();
        const script_companion* dog = g ? g->getComponent<script_companion>() : nullptr;
        if (!dog || !dogs->GraveDogRows[i]) continue;
        out << "  dog: " << dogs->GraveDogRows[i]->ID << " (grave), freed " << grouped(dog->timesFreed)
            << ", kills " << grouped(dog->kills) << "\n";
    }
}

// With a campaign loaded, what the run did with it: the branded armour and its in-run popup.
void reportBrand(std::ostream& out) {
    const BrandIntegrationManager* brand = BrandIntegrationManager::Instance();
    if (!brand || !brand->IsReady() || !brand->config) return;
    const script_trackables* stats = script_trackables::GetInstance();
    // Kept between calls because popup->shown is a running total: totals of 1, 1 and 2 after three
    // runs mean shown, not shown, shown. A total below the remembered one belongs to a new popup
    // and is counted from 0.
    static int popupsBefore = 0;
    int popups = 0;
    if (script_HUDMenu* hud = script_HUDMenu::instance())
        if (auto* popup = hud->getComponentInChildren<BrandIntegrationInGamePopup>(true))
            popups = popup->shown;
    if (popups < popupsBefore) popupsBefore = 0;  // a new run scene, a new popup
    const int shownNow = popups - popupsBefore;
    popupsBefore = popups;
    out << "  brand: " << brand->config->brandID << ", "
        << (brand->IsBrandIntegrationAvailable() ? "available" : "not available") << ", "
        << (stats && stats->CollectedBrandUpsellArmor ? "armour picked up" : "no armour picked up")
        << (shownNow > 0 ? ", in-run popup shown" : "") << "\n";
}

// The perks of the list that the mode's perks screen does not offer ("BATTERYBOOST").
std::string perksNotOffered(const std::vector<PERK>& perks, Hollowfield::GAME_MODE mode) {
    // An empty result means the perks are fine for the mode, and callers test for that. An empty
    // perk list passes in each mode.
    const std::vector<PERK> offered = hf::progression::PerksOfMode(mode);
    std::vector<PERK> missing;
    for (PERK p : perks)
        if (std::find(offered.begin(), offered.end(), p) == offered.end()) missing.push_back(p);
    if (missing.empty()) return {};
    return "--perks: " + perkList(missing) + (missing.size() == 1 ? " is" : " are") + " not offered in " +
           modeWord(mode) + " (its perks: " + perkList(offered) + ")";
}

// What only a booted game knows (the player's weapons, today's challenge) is checked on a copy
// of the data dir in memory: the boot writes (the session count, the day's challenge), and a
// refused command line leaves the files as they were. Empty when the line is accepted; `status`
// tells a usage refusal from a failure.
std::string checkOnCopy(const engine::EngineConfig& real, bool daily, const std::string& loadout,
                        const std::vector<PERK>& perks, int& status) {
    // The real files are read into memory before the default file system is swapped. `disk` keeps
    // referring to the real one, and a name that cannot be read as a file is simply left out of
    // the copy.
    auto copy = std::make_shared<engine::MemoryFileSystem>();
    engine::IFileSystem& disk = *engine::DefaultFileSystem();
    const std::string folder = real.persistentDataPath.string();
    engine::IoResult r;
    (void)copy->CreateDirectories(folder);
    for (const std::string& name : disk.List(folder, r)) {
        const std::string path = engine::JoinPath(folder, name);
        engine::IoResult read;
        if (const std::optional<std::string> bytes = engine::ReadWholeFile(disk, path, read))
            copy->SetContents(path, std::vector<uint8_t>(bytes->begin(), bytes->end()));
    }
    // Held as a shared pointer so that the real file system stays alive while the copy is
    // installed, and can be put back afterwards.
    const std::shared_ptr<engine::IFileSystem> installed = engine::DefaultFileSystem();
    engine::InstallDefaultFileSystem(copy);
    // Offline: the check's boot must not reach the backend.
    std::optional<hf::backend::BackendSettings> backend;
    // Copied by value: the settings are taken away on the next line and have to be restored once
    // the check is over.
    if (const hf::backend::BackendSettings* current = hf::backend::BackendSettings::Current())
        backend = *current;
    hf::backend::BackendSettings::SetCurrent(std::nullopt);
    std::string error;
    {
        // The inner scope matters. The engine is destroyed at its end, while the copy is still
        // installed and the backend still unset, so whatever its shutdown writes also lands in
        // memory.
        engine::EngineConfig cfg = real;
        cfg.fileSystem = copy;
        engine::Engine eng(cfg);
        hf::core::installDevicePlugins();
        registerAllContent(eng);
        eng.loadSceneNow("boot");
        eng.step();
        Hollowfield& root = hf::run::ensureAppRoot();
        // A refusal counts as a usage error unless today's challenge cannot be determined, which
        // no other command line would cure; that one case changes the status to a failure.
        status = kExitUsage;
        if (daily) {
            std::string why;
            if (const std::optional<Hollowfield::GAME_MODE> today = dailyChallengeMode(root, why))
                error = perksNotOffered(perks, *today);
            else
                error = why, status = kExitFailed;
        } else {
            // The choice is made as play() will make it later, on the copied profile. The chosen
            // ids are dropped here; what counts is whether the loadout is refused.
            root.SetMode(Hollowfield::GAME_MODE::HARDCORE);
            std::vector<std::string> chosen;
            error = hf::progression::ChooseHardcoreLoadout(loadout, chosen);
        }
    }
    // Both process-wide settings go back before returning, whether the check passed or not. The
    // real engine that play() builds next depends on them.
    engine::InstallDefaultFileSystem(installed);
    hf::backend::BackendSettings::SetCurrent(backend);
    return error;
}

// Works in phases: all options are read and refused before anything boots, then the game boots,
// one loop turn plays and tells one run, and at the end the player's settings are restored and the
// summary is told. Steps that go wrong without making the next run impossible are added to
// `failures` and turn the exit code at the end, so that one bad step does not hide the remaining
// runs.
int play(const Options& opts) {
    const std::string modeText = opts.value("--mode", "classic");
    std::optional<Hollowfield::GAME_MODE> mode;
    for (auto m : {Hollowfield::GAME_MODE::CLASSIC, Hollowfield::GAME_MODE::HARDCORE,
                   Hollowfield::GAME_MODE::MASSACRE, Hollowfield::GAME_MODE::PITCHBLACK}) {
        // Compares the lowercased enumeration name with the text as typed, so "classic" matches
        // and "Classic" does not. No match leaves `mode` empty for the refusal below.
        std::string lower = engine::name(m);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == modeText) mode = m;
    }
    const bool daily = modeText == "daily";
    // Keeps `mode` set for the checks that follow. It also means that --loadout is refused
    // together with daily, even on a day whose challenge is hardcore.
    if (daily) mode = Hollowfield::GAME_MODE::CLASSIC;  // today's challenge decides, after boot
    if (!mode) return fail("--mode must be classic, hardcore, massacre, pitchblack or daily");
    const auto seed = number<std::uint64_t>(opts.value("--seed", "1"));
    if (!seed) return fail("--seed needs a whole number");
    const auto runs = number<int>(opts.value("--runs", "1"));
    if (!runs || *runs < 1 || *runs > 10000) return fail("--runs needs a whole number from 1 to 10000");
    const auto maxSeconds = number<int>(opts.value("--max-seconds", "600"));
    if (!maxSeconds || *maxSeconds < 1) return fail("--max-seconds needs a positive whole number");
    const std::string inputText = opts.value("--input");
    // An empty text is the normal case of no scripted input, where the auto-play steers; a text
    // that does not parse is an error. `input` alone cannot tell the two apart, hence the test on
    // inputText.
    const std::optional<ScriptedInputKind> input = ScriptedInputPlayer::Parse(inputText);
    if (!inputText.empty() && !input) return fail("--input must be touch, tilt, keyboard or pad");
    // The state is global because the run callback takes no arguments, so it is cleared here
    // before the options fill it.
    g_pauseAt = {};
    if (const std::string t = opts.value("--pause-at"); !t.empty()) {
        const auto at = number<int>(t);
        // A run's clock reads 0 before its first frame, when no pause can be taken yet.
        if (!at || *at < 1) return fail("--pause-at needs a whole number of seconds from 1");
        g_pauseAt.at = *at;
    }

    std::string perksError;
    const std::optional<std::vector<PERK>> chosenPerks = parsePerks(opts.value("--perks"), perksError);
    // An absent optional is a parse error, while an empty list means no perks were asked for. From
    // here on chosenPerks can be dereferenced.
    if (!chosenPerks) return fail(perksError);
    const bool dog = opts.flag("--dog");
    const bool audio = opts.flag("--audio");
    const std::string loadout = opts.value("--loadout");
    if (!loadout.empty() && mode != Hollowfield::GAME_MODE::HARDCORE)
        return fail("--loadout is for --mode hardcore");
    if (dog && !chosenPerks->empty())
        return fail("--dog gives the dog perk free; to buy it, add DOG to --perks");

    std::string adsError;
    const std::optional<AdsChoice> ads = parseAds(opts, adsError);
    if (!ads) return fail(adsError);
    const std::string rateGame = opts.value("--rate-game", "decline");
    if (rateGame != "accept" && rateGame != "decline") return fail("--rate-game must be accept or decline");
    std::string languageCode;
    // Unknown stands both for "no --language" and for "not a shipped language". The next check
    // separates them by asking for the option again; later code can then take Unknown as "leave
    // the language alone".
    const engine::SystemLanguage language = opts.flag("--language")
                                                ? shippedLanguage(opts.value("--language"), languageCode)
                                                : engine::SystemLanguage::Unknown;
    if (opts.flag("--language") && language == engine::SystemLanguage::Unknown)
        return fail("--language must be one of " + shippedLanguageList());
    const bool json = opts.flag("--json");
    const bool verbose = opts.flag("--verbose") || opts.flag("--debug");
    // --json: one object per run and one for the summary, nothing else on standard output.
    std::ostream quiet(nullptr);
    // `quiet` has no buffer, so what is written to it is dropped. `detail` is chosen from `out`,
    // not from std::cout, so --json together with --verbose still keeps the detail lines off
    // standard output. Errors go to std::cerr and are seen in both modes.
    std::ostream& out = json ? quiet : std::cout;
    std::ostream& detail = verbose ? out : quiet;

    setLogLevel(opts);
    engine::EngineConfig cfg;
    // A status other than 0 is already the exit code, so it is passed on as it is; `cfg` can be
    // used after a 0.
    if (int status = prepareGame(opts, cfg)) return status;
    if (refuseDamagedTables("play", cfg.resourcesPath.string())) return kExitFailed;
    catchInterrupts();
    // Fixed steps of 1/60 s per frame and 0.02 s per physics step, so game time advances by the
    // same amount per frame however fast the machine is. One second of run time is 60 frames and
    // 50 fixed steps.
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    cfg.seed = *seed;
    // The mode of a daily run is not known before a boot, so its perks are checked on the copy
    // below instead.
    if (!daily)
        if (const std::string error = perksNotOffered(*chosenPerks, *mode); !error.empty())
            return fail(error);
    // The check costs a whole extra boot, so it is made just for the two questions that need one.
    // A stored hardcore loadout, played without --loadout, is not checked here and can still be
    // refused after the real boot.
    if (daily || (*mode == Hollowfield::GAME_MODE::HARDCORE && !loadout.empty())) {
        int status = 0;
        if (const std::string error = checkOnCopy(cfg, daily, loadout, *chosenPerks, status);
            !error.empty()) {
            if (status == kExitUsage) return fail(error);
            std::cerr << "hollowfield play: " << error << "\n";
            return status;
        }
    }
    // Built after checkOnCopy has destroyed its own engine and put the real file system back, so
    // from here on writes reach the player's files.
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("play")) return status;
    hf::platform::DeviceAnswers answers;
    if (language != engine::SystemLanguage::Unknown) {
        // Told in two places, the engine's app info and the answers of the device plugins, and
        // both before the boot scene is loaded, so that the boot already finds the chosen
        // language.
        engine::AppInfo::current().systemLanguage = language;
        answers.defaultLanguage = languageCode;
    }
    hf::core::installDevicePlugins(answers);
    // Comes before the content is registered and the boot scene is loaded, so that the game starts
    // on a device prepared for this kind of input.
    if (input) ScriptedInputPlayer::PrepareDevice(*input);
    registerAllContent(eng);
    hf::ui::ScreenChecks::Start(eng);
    hf::progression::setAcceptRateGame(rateGame == "accept");
    if (opts.flag("--social-login")) {
        // As a login the social network's SDK kept from an earlier start.
        hf::platform::SocialNetwork::current().RestoreLogin();
        out << "social network: a saved login was found\n";
    }
    applyAds(*ads, out);
    eng.loadSceneNow("boot");
    eng.step();
    Hollowfield& root = hf::run::ensureAppRoot();
    if (const script_perkManager* perks = script_perkManager::instance();
        perks && perks->tokensLeftPendingPaid > 0)
        out << "coins left pending when the game last stopped: " << coins(perks->tokensLeftPendingPaid)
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
    // A mode the player has not unlocked is played as asked, and said so.
    bool modeLocked = false;
    // A daily challenge is left out: its mode was set by the challenge and not asked for by the
    // player.
    if (const script_unlockManager* unlocks = script_unlockManager::instance();
        unlocks && !daily && !unlocks->ModeUnlocked(*mode)) {
        modeLocked = true;
        out << "mode " << modeWord(*mode) << ": locked for this player (it unlocks at mission "
            << unlocks->GetMissionNumToUnlockMode(*mode) << "); played as asked\n";
    }
    std::string loadoutPlayed;
    if (*mode == Hollowfield::GAME_MODE::HARDCORE) {
        // As the loadout screen's play: the crates hold only these (the stored ones without --loadout).
        std::vector<std::string> chosen;
        // This time the choice is made on the real profile. A loadout given on the command line
        // has passed the same call on the copy; for the stored one this is the first test.
        if (const std::string error = hf::progression::ChooseHardcoreLoadout(loadout, chosen); !error.empty())
            return fail(error);
        std::string list;
        for (const std::string& id : chosen) list += (list.empty() ? "" : ",") + id;
        loadoutPlayed = list.empty() ? "none" : list;
        out << "loadout: " << loadoutPlayed << "\n";
    }
    root.SetNextScene("fenmarch_dynamic");
    // The scripted input plays with its own steering scheme; the player's stored one comes back after.
    using LocalId = PlayerProfile::LocalId;
    // Whether the key existed is remembered apart from its value, so that a player who had no
    // stored scheme gets none afterwards, and not an explicit default.
    const bool hadScheme = PlayerProfile::HasLocalKey(LocalId::CONTROL_METHOD);
    const int storedScheme = PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD);
    // Stays empty without --input, and also when SchemeFor has no scheme for the kind. The profile
    // is then neither changed here nor restored and saved for this at the end.
    const std::optional<int> scheme = input ? ScriptedInputPlayer::SchemeFor(*input) : std::nullopt;
    if (scheme) PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, *scheme);
    script_moveAction* move = nullptr;
    ScriptedInputPlayer* player = nullptr;
    // Into the run scene (again after the mission screen or the pause menu left for the front end,
    // or once the pause menu's restart has reloaded it), with the input.
    const auto enterRunScene = [&](bool load) {
        // `load` is true when the scene must be loaded from here, and false when the game has
        // brought it up already, through Play on the main menu or the pause menu's restart;
        // loading again would start it a second time.
        if (load) {
            root.SetNextScene("fenmarch_dynamic");
            eng.loadSceneNow("fenmarch_dynamic");
        }
        eng.step();  // first activations: the run components join the restart registry
        // Fetched anew on each entry, since the components of the earlier scene are gone with it.
        // `move` and `player` must not be used across a scene change without coming through here.
        move = script_moveAction::Instance();
        if (!move) return false;
        if (input) {
            // The scripted input lives in the scene, so each entry creates one. It takes the place
            // of the auto-play: AIControlled is set just in the other branch, so that two sources
            // do not steer at once.
            player = &engine::GameObject::create("ScriptedInput").addComponent<ScriptedInputPlayer>();
            player->kind = *input;
        } else {
            move->AIControlled = true;
        }
        return true;
    };
    if (!enterRunScene(true)) return fail("the run scene has no run controller");

    int failures = 0, played = 0, bestDistance = 0, bestKills = 0, adsShown = 0;
    // The front end the game went to, with what it brought up answered: "<label>panel MainMenu".
    const auto reachFrontEnd = [&](const char* label) {
        // Counts its own failure, so callers must not count it again; the return value is there
        // for those who cannot go on without the front end.
        const hf::progression::FrontEndReached front = hf::progression::ReachFrontEnd(eng);
        std::string answered;
        for (const std::string& kind : front.popups) answered += (answered.empty() ? "" : ", ") + kind;
        out << label << (front.ok ? front.panel : front.error)
            << (answered.empty() ? "" : "; popups answered there: " + answered) << "\n";
        if (!front.ok) ++failures;
        return front.ok;
    };
    // From the main menu into a run as the player goes: Play, "Loading", the run scene. The
    // error, empty when the run scene is there.
    const auto pressMainMenuPlay = [&]() -> std::string {
        if (!engine::ui::tap(eng, std::string(hf::ui::kMenusPath) + "/MainMenu/PlayButton"))
            return "the main menu's Play could not be pressed";
        // Steps while the active scene is still another one, with 30.0 as the limit. Reaching the
        // scene is not enough for a run: the caller still has to call enterRunScene(false) to pick
        // up the new components.
        const bool reached = engine::ui::stepWhile(
            eng, [&] { return eng.activeSceneName() != "fenmarch_dynamic"; }, 30.0);
        return reached ? "" : "Play on the main menu did not reach the run";
    };
    std::size_t adsTold = 0;
    std::string saveError;
    GoalPlayer goals;
    const std::filesystem::path goalMemory = eng.config().persistentDataPath / GoalPlayer::kMemoryFile;
    // Brings back what earlier calls of the command remembered about the goals, before the first
    // plan is made. It is written back after the loop, and not when the command was interrupted.
    goals.Recall(goalMemory);
    SessionChecker checker;
    // Started before the first run, so that the whole session is covered. The loop then tells it
    // about each run's end and each quit, and Finish at the end gives the verdict.
    checker.Start();
    checker.WatchSceneChanges(eng);
    // An interrupt during a run ends that run through stopOrPlayOn; the turn still tells the run,
    // and this condition then keeps the next one from starting.
    for (int i = 1; i <= *runs && !interrupted(); ++i) {
        // A running count for the whole process. Comparing it after the run shows whether a save
        // failed during this run and not in an earlier one.
        const int failedSaves = engine::Prefs::store().failedSaves();
        g_pauseAt.done = false;
        g_pauseAt.result.clear();
        // The perks screen: the chosen perks go on when the wallet covers them all.
        script_perkManager* perks = script_perkManager::instance();
        // Read before the perks are charged, so that the wallet line covers the whole run: perks
        // out, reward in.
        const int walletBefore = Money::GetAmount();
        std::string perksNote;
        // The goals are known once the first run has shown the mission screen.
        const bool toGoals = !input && root.HasCompleteFirstGameRun();
        std::vector<PERK> runPerks = *chosenPerks;
        // The goals may choose perks just when the user has not: neither --perks nor --dog was
        // given, and the run plays towards goals at all.
        if (toGoals && runPerks.empty() && !dog) runPerks = goals.PerksWanted(*mode);
        if (perks) {
            // The selection of the run before must go first. All wanted perks are then switched on
            // together, because CanAffordPerk judges the selection as a whole: two perks the
            // wallet could pay singly but not together are both dropped.
            perks->Reset();
            for (PERK p : runPerks) perks->SetPerkActive(p, true);
            if (!perks->CanAffordPerk()) {
                // The note reads the committed coins, so it has to be made before Reset clears the
                // selection.
                perksNote = " (" + perkList(runPerks) +
                            " not taken: " + std::to_string(perks->PerkTokensCommitted()) + " coins needed)";
                perks->Reset();
            }
            // Emptied so that after the run the list holds this run's charges and not those of
            // earlier runs.
            perks->perksCharged.clear();
        }
        // As the perks screen's play action: the run keeps the boosts running now.
        if (PerkBoostManager* boosts = hf::progression::perkBoosts()) boosts->FixPerkBoostStatusForThisRun();
        // A later change of this count shows that a payment took place, even if it was one of 0
        // coins.
        const int awardsBefore = perks ? perks->tokensAwarded : 0;
        if (dog) CompanionManager::GivePerkDogNextRun();
        script_microgoalManager* missions = script_microgoalManager::instance();
        // A snapshot by name: after the run, the goals listed here that are no longer open are the
        // ones the run completed.
        const std::vector<std::string> openGoals =
            missions ? missions->OpenGoalNames() : std::vector<std::string>{};
        if (toGoals) {
            const PlayerAutoPlay::Plan plan = goals.PlanRun();
            // The plan is told just when it differs from a default one, so a run without special
            // aims prints no line.
            if (!(plan == PlayerAutoPlay::Plan{})) out << "plan: " << GoalPlayer::Describe(plan) << "\n";
        }
        // The sound totals and the shake counts would otherwise carry on from earlier runs. One is
        // cleared and the other remembered, both right before the run, so that --audio tells this
        // run alone.
        engine::AudioListener::current().clearTotals();
        const std::vector<int> shakesBefore = shakeStarts();
        hf::run::RunReport r = hf::run::playRun(eng, double(*maxSeconds), stopOrPlayOn);
        // A run still going at the limit is left as a player who stops there leaves it: paused
        // now, and left through the pause menu once it is told (the last run, before any
        // completed run, stays paused there).
        bool cut = r.cause == "time limit";
        RunQuit quit;
        // The second argument says whether another run is to follow, which decides what the pause
        // must lead to. `quit` keeps Road::None when no pause was taken, and the code below relies
        // on that.
        if (cut) quit = PauseAtLimit(eng, i < *runs);
        // Caught as the back key went down: the run ended by its death after all.
        if (cut && quit.road == RunQuit::Road::None && hf::run::FollowLateDeath(eng, r)) cut = false;
        // A run that never started is a failure, not a run played.
        if (r.cause == "the run did not start")
            ++failures;
        else
            ++played;
        bestDistance = std::max(bestDistance, r.distance);
        bestKills = std::max(bestKills, r.kills);
        char hash[24];
        // Written as 16 hex digits with leading zeros, so traces line up and compare as text: 255
        // becomes 00000000000000ff. With the closing zero that takes 17 of the 24 bytes.
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(r.traceHash));
        // Filled alongside the printed lines, because --json silences those and prints this record
        // at the end of the turn. A value added to one may be wanted in the other.
        RunRecord record;
        record.run = i;
        record.seed = *seed;
        record.mode = modeWord(r.mode);
        record.distance = r.distance;
        record.kills = r.kills;
        record.fences = r.fencesJumped;
        record.duration = r.duration;
        record.cause = causeCode(r);
        record.causeText = cut ? quitText(r, quit, *maxSeconds) : causeText(r, *maxSeconds);
        record.trace = hash;
        record.coinsBefore = walletBefore;
        out << "run " << i << ": mode " << record.mode << ", distance " << metres(r.distance) << ", kills "
            << grouped(r.kills) << ", fences jumped " << grouped(r.fencesJumped) << ", duration "
            << seconds(r.duration) << ", " << record.causeText << ", trace " << hash << "\n";
        if (r.died) detail << "  hud at death: " << hudLine() << "\n";
        // Still cut but with no road means that the pause failed and no late death explains it.
        // The run is then still going, which `stuck` remembers so that the turn can finish its
        // report before the loop ends.
        if (cut && quit.road == RunQuit::Road::None) {
            out << "  pause menu: the run was not left: " << quit.error << "\n";
            std::cerr << "hollowfield play: run " << i << " could not be quit at the limit: " << quit.error
                      << "\n";
            ++failures;
        }
        const bool stuck = cut && quit.road == RunQuit::Road::None;
        if (g_pauseAt.at >= 0) {
            // Still false when the run clock never reached the wanted second: with --pause-at 90
            // and a run over after 62 s, the result becomes "not paused: the run ended at ...,
            // before 90 s".
            if (!g_pauseAt.done) {
                g_pauseAt.result = "not paused: the run ended at " + seconds(r.duration) + ", before " +
                                   std::to_string(g_pauseAt.at) + " s";
                std::cerr << "hollowfield play: --pause-at " << g_pauseAt.at << ": run " << i << " ended at "
                          << seconds(r.duration) << ", before the pause\n";
            }
            out << "  pause: " << g_pauseAt.result << "\n";
            // One test catches both kinds of miss, the run that ended too early and the pause that
            // the HUD refused, since both texts start with these words.
            if (g_pauseAt.result.rfind("not paused", 0) == 0) ++failures;
        }
        detail << "  weapons: " << weaponsLine() << "\n";
        record.killsByWeapon = runKillsByWeapon();
        if (audio)
            out << "  audio: " << soundsPlayed() << "\n  camera: " << cameraShakes(shakesBefore) << "\n";
        // The results flow pays the run, unlocks the first weapon and shows the screens; collecting
        // a daily challenge's reward then leaves for the front end.
        bool resultsBroken = false;
        // Compared after the results to see whether the game has loaded another scene. The
        // generation also changes when the same scene is loaded again, which the scene's name
        // would not show.
        const std::uint64_t runScene = eng.sceneGeneration();
        // -1 means that no score step was seen, which keeps an unpaid run apart from one that was
        // paid 0 coins.
        int runPaid = -1;
        // A run that was quit, interrupted or never started has no results to play, so runPaid
        // stays at -1 and there are no result lines.
        if (r.handedOff) {
            // The flow itself writes to the silent stream; what it did is collected afterwards
            // through tellResults and ResultsLog, which the printed lines and the payment come
            // from.
            const bool finished = hf::progression::playResults(eng, quiet);
            ResultsTold told = tellResults();
            for (const std::string& line : told.lines) out << line << "\n";
            record.achievements = std::move(told.achievements);
            for (const ResultsLog::Step& step : ResultsLog::steps)
                if (step.kind == ResultsKind::SCORE) runPaid = step.coinsPaid;
            if (!finished) {
                out << "  results: the results flow did not finish\n";
                resultsBroken = true;
                ++failures;
            }
        }
        bool leftRun = eng.sceneGeneration() != runScene;
        if (leftRun) reachFrontEnd("  results: left for the front end, ");
        // A first reading, taken in case there is no mission manager. The mission screen and the
        // skips move coins as well, so the value is read again after each of them.
        record.coinsAfter = Money::GetAmount();
        if (perks) {
            // The score screen pays the run; later payments (a mission, a challenge) are not its reward.
            const bool paid = runPaid >= 0 || perks->tokensAwarded != awardsBefore;
            // Stopped between the death and the payment, the run's coins are pending, not lost:
            // the line says so, and the quit's save is told below.
            record.reward = runPaid >= 0 ? runPaid : paid ? perks->previousPerkTokensEarned : 0;
            for (PERK p : perks->perksCharged) record.perksCharged.push_back(engine::name(p));
            // A run that was not paid while 120 coins are pending reads as 120 coins pending, and
            // record.reward stays 0. With nothing pending the plain amount is told, even if it is
            // 0.
            const std::string reward = paid || perks->PendingTokens() == 0
                                           ? coins(record.reward)
                                           : coins(perks->PendingTokens()) + " pending (not paid yet)";
            out << "  wallet: " << coins(walletBefore) << " before, perks charged "
                << perkList(perks->perksCharged) << perksNote << ", run reward " << reward << ", "
                << coins(record.coinsAfter) << " after\n";
        }
        if (missions) {
            // As the mission screen after the results: the goals are saved, a finished mission paid.
            std::string done;
            // Compared before the mission screen is visited, because that visit can complete the
            // mission and so change which goals are open.
            for (const std::string& name : openGoals)
                if (!missions->IsGoalOpen(name)) {
                    const std::string shown = goalName(name);
                    done += (done.empty() ? "\"" : ", \"") + shown + "\"";
                    record.goalsCompleted.emplace_back(name, shown);
                }
            // One visit record serves three cases: a quit run has no visit, a run that already
            // left with the results is marked as left, and otherwise the screen is really visited.
            // The text below tells them apart by `cut`, leftForFrontEnd and an empty `shown`.
            hf::progression::MissionScreenVisit visit;
            if (cut) {
                // No mission screen after a quit: what the run moved waits in memory for the next.
                visit.ok = true;
            } else if (leftRun) {
                visit.ok = visit.leftForFrontEnd = true;
            } else {
                visit = hf::progression::VisitMissionScreen(eng);
                // The mission screen can itself lead to the front end, so leftRun is set again
                // here. It decides below whether the run scene has to be loaded once more.
                leftRun = visit.leftForFrontEnd;
            }
            record.missionCompleted = visit.missionCompleted;
            record.missionLevel = missions->microgoalLevel;
            record.coinsAfter = Money::GetAmount();
            out << "  missions: goals completed " << (done.empty() ? "none" : done)
                << (cut && !done.empty() ? " (saved when a mission screen next shows)" : "")
                << (visit.missionCompleted ? ", mission completed" : "") << ", mission level "
                << missions->microgoalLevel << "\n";
            if (cut)
                out << "  mission screen: not shown (the run was not finished)\n";
            else if (!visit.ok)
                out << "  mission screen: not settled: " << visit.error << "\n";
            else if (visit.leftForFrontEnd && visit.shown.empty())
                out << "  mission screen: left with the results\n";
            else if (visit.leftForFrontEnd)
                out << "  mission screen: left for the front end, " << coins(visit.coinsPaid) << " paid\n";
            else
                out << "  mission screen: "
                    << (visit.popup.empty() ? std::string("no after-mission popup")
                                            : "after-mission popup " + visit.popup + " closed")
                    << ", " << coins(visit.coinsPaid) << " paid; " << missionScreenLine() << "\n";
            if (!visit.ok) ++failures;
            // Skips need the settled mission screen on display, so they are left out after a quit,
            // a failed visit or a move to the front end. Scripted input does not skip either,
            // since toGoals is false with it.
            if (toGoals && visit.ok && !leftRun && !cut) {
                // Goals that have stood too long are paid for, as a player tired of them would; a
                // skip that finishes the mission is followed by its completion.
                const int levelBefore = missions->microgoalLevel;
                bool skipped = false;
                for (int slot : goals.GoalsToSkip(Money::GetAmount(), missions->GetSkipCost())) {
                    // The slots were chosen for the goals of this level. Once the goals are all
                    // achieved or the level has moved on, the remaining slot numbers would point
                    // at goals nobody chose to skip.
                    if (missions->GoalsAchieved() || missions->microgoalLevel != levelBefore) break;
                    // Name, age and wallet are read before the press, because the skip changes the
                    // goal in the slot and the coins.
                    const script_microgoals* g = missions->GetActiveGoal(slot);
                    const std::string shown = g ? goalName(g->name) : std::string();
                    const int stood = g ? goals.StoodFor(g->name) : 0;
                    const int before = Money::GetAmount();
                    if (!PressSkip(eng, slot)) {
                        out << "  mission screen: the skip of \"" << shown << "\" could not be pressed\n";
                        ++failures;
                        break;
                    }
                    // The price is told from the wallet itself: 500 coins before and 300 after
                    // give 200 paid.
                    out << "  mission screen: skipped \"" << shown << "\" after " << stood << " runs, "
                        << coins(before - Money::GetAmount()) << " paid\n";
                    skipped = true;
                }
                if (skipped) {
                    // A skip may have finished the mission, with a popup and a payment of its own,
                    // so the screen is settled again. The results are added to those of the first
                    // visit: a mission completed in either of them counts.
                    const hf::progression::MissionScreenVisit after =
                        hf::progression::SettleMissionScreen(eng);
                    record.missionCompleted = record.missionCompleted || after.missionCompleted;
                    record.missionLevel = missions->microgoalLevel;
                    record.coinsAfter = Money::GetAmount();
                    if (!after.ok) {
                        out << "  mission screen: not settled: " << after.error << "\n";
                        ++failures;
                    } else {
                        out << "  mission screen: " << (after.missionCompleted ? "mission completed, " : "")
                            << (after.popup.empty() ? std::string("no after-mission popup")
                                                    : "after-mission popup " + after.popup + " closed")
                            << ", " << coins(after.coinsPaid) << " paid; mission level "
                            << missions->microgoalLevel << "\n";
                    }
                    // Settling can lead to the front end as well, and the earlier answer must not
                    // be lost, hence the "or".
                    leftRun = leftRun || after.leftForFrontEnd;
                }
            }
        }
        // Back into a run, as the player presses play on the screen the game came back to.
        if (leftRun && !enterRunScene(true)) return fail("the run scene has no run controller");
        if (player) {
            TouchControls2* controls = TouchControls2::GetInstance();
            detail << "  input: " << inputText << ", scheme "
                   << (controls ? engine::name(controls->GetMode()) : std::string("none"))
                   << ", steering changes " << grouped(player->steeringChanges) << ", shots "
                   << grouped(player->shots) << "\n";
            // The counters belong to the input object, which can serve several runs in the same
            // scene, so they start again from 0 for the next one.
            player->steeringChanges = player->shots = 0;
        }
        adsShown += reportAds(out, adsTold);
        // Without --dog a missing dog is normal, so the dog is asked for just with the option,
        // where its absence is a failed step.
        if (dog && !reportDog(out)) ++failures;
        reportGraveDogs(out);
        reportBrand(out);
        // Pitch-black runs also tell how the torch was used.
        auto* torch = move->getComponent<FlashlightModeGamePlay>();
        if (script_pitchBlackModeManager* m = torch ? torch->Manager() : nullptr) {
            char battery[128];
            std::snprintf(battery, sizeof battery,
                          "battery used %.2f units of %.2f, torch on %.2f s, %d lightning flashes",
                          double(m->batteryUsed), double(m->TorchBatteryMax), double(m->torchOnTime),
                          m->flashCount);
            detail << "  torch: " << battery << "\n";
        }
        // What the run left in the profile (saved only by a run that ended).
        if (script_trackables* stats = script_trackables::GetInstance()) {
            const bool massacre = r.mode == Hollowfield::GAME_MODE::MASSACRE;
            // GetBestScore gives kills in massacre and a distance in the other modes, so the unit
            // has to follow the mode, as bestLabel does for the words.
            const auto best = [&](int v) { return massacre ? grouped(v) : metres(v); };
            // What the file system said to the last save: a failed try that a later save made
            // good lost nothing.
            const std::string& lastError = engine::Prefs::store().lastSaveError();
            // Both halves are needed. If the count went from 2 to 3 but a later save worked,
            // lastError is empty and nothing is reported; if the error is from an earlier run, the
            // count has not moved and this run is not blamed for it.
            if (engine::Prefs::store().failedSaves() != failedSaves && !lastError.empty()) {
                saveError = lastError;
                out << "  statistics not saved: " << saveError << "\n";
            } else if (r.died) {
                detail << "  statistics saved: distance " << metres(stats->currentDistance) << ", "
                       << bestLabel(r.mode) << " " << best(stats->GetBestScore(r.mode)) << ", kills "
                       << grouped(stats->currentKills) << ", crates picked up "
                       << grouped(stats->currentWeaponsPickedUp) << "; lifetime: runs "
                       << grouped(stats->timesFinished) << ", distance " << metres(stats->totalDistance)
                       << ", kills " << grouped(stats->totalKills) << ", crates picked up "
                       << grouped(stats->WeaponsPickedUp) << "\n";
            } else {
                out << "  statistics not saved: the run did not end\n";
            }
        }
        // The checker learns whether the run started and whether it went through its results to
        // the end; a broken results flow counts as not finished.
        checker.RunEnded(i, r.cause != "the run did not start", r.handedOff && !resultsBroken);
        // Printed before the breaks below, so a run that stays stuck or cannot be left still gets
        // its record.
        if (json) printJsonLine(toJson(record));
        if (stuck) break;  // no run can start beside one still going
        // The paused run is left, and the next starts where the menu led (after the last, the
        // player stops on the main menu).
        if (cut && (quit.road == RunQuit::Road::FrontEnd || quit.road == RunQuit::Road::Restart)) {
            // The callback tells the checker of the quit from inside the leaving, at the moment
            // LeavePauseMenu chooses, and not after the next scene is already up.
            if (const std::string error = LeavePauseMenu(eng, quit, [&] { checker.RunQuit(); });
                !error.empty()) {
                out << "  pause menu: " << error << "\n";
                std::cerr << "hollowfield play: run " << i << ": " << error << "\n";
                ++failures;
                break;  // no run can start under the menu
            } else if (quit.road == RunQuit::Road::FrontEnd) {
                // After the last run the game stays on the main menu, so Play is not pressed. A
                // front end that was not reached also ends the loop; reachFrontEnd has counted
                // that failure already.
                if (!reachFrontEnd("  pause menu: exit to the front end, ") || i == *runs) break;
                if (const std::string error = pressMainMenuPlay(); !error.empty()) {
                    out << "  main menu: " << error << "\n";
                    std::cerr << "hollowfield play: run " << i << ": " << error << "\n";
                    ++failures;
                    break;
                }
                out << "  main menu: pressed Play\n";
                // Play has loaded the scene, so it is just entered. The same holds for the restart
                // road below, where the pause menu reloaded it.
                if (!enterRunScene(false)) return fail("the run scene has no run controller");
            } else if (!enterRunScene(false)) {
                return fail("the run scene has no run controller");
            }
        }
    }
    std::string dailyLine;
    // Looked up for a daily session alone; otherwise the line stays empty and the JSON summary
    // leaves out its "daily" key.
    if (DailyChallengeManager* dc = daily ? hf::core::manager<DailyChallengeManager>(root) : nullptr) {
        dailyLine = dailyProgressLine(*dc);
        out << dailyLine << "\n";
    }
    // Read once and kept, so that an interrupt arriving during the closing steps cannot make the
    // summary, the saving and the exit code disagree.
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
    // Puts back what was changed before the first run, by value or by deleting the key, and saves
    // at once: runs in between may have saved the scripted scheme with the profile.
    if (scheme) {
        if (hadScheme)
            PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, storedScheme);
        else
            PlayerProfile::DeleteLocalKey(LocalId::CONTROL_METHOD);
        PlayerProfile::SaveToDevice();
    }
    // A later save that worked holds what an earlier failed one missed.
    saveError = engine::Prefs::store().lastSaveError();
    // reportUnsaved stands first so that it is called, and tells what it finds, even when a save
    // error is known. The result counts just without such an error, which fails the command by
    // itself.
    const bool journalLost = reportUnsaved("play") && saveError.empty();
    if (const std::string line = backendLine(); !line.empty()) out << line << "\n";
    out << "summary: " << played << " of " << *runs << " runs played" << (stopped ? " (interrupted)" : "")
        << ", best distance " << metres(bestDistance) << ", best kills " << grouped(bestKills) << ", "
        << coins(Money::GetAmount()) << ", mission level "
        << (script_microgoalManager::instance() ? script_microgoalManager::instance()->microgoalLevel : 0)
        << adsShownText(adsShown) << "\n";
    if (json) {
        nlohmann::ordered_json summary;
        // Marks the object as the summary, since the run records are printed in the same stream of
        // lines.
        summary["summary"] = true;
        summary["seed"] = *seed;
        // Stays "daily" as asked, although `mode` holds the mode of the day's challenge by now;
        // the run records carry that one.
        summary["mode"] = daily ? std::string("daily") : modeWord(*mode);
        summary["runs"] = *runs;
        summary["runs_played"] = played;
        summary["interrupted"] = stopped;
        summary["best_distance_m"] = bestDistance;
        summary["best_kills"] = bestKills;
        summary["coins"] = Money::GetAmount();
        summary["mission_level"] =
            script_microgoalManager::instance() ? script_microgoalManager::instance()->microgoalLevel : 0;
        if (!loadoutPlayed.empty()) summary["loadout"] = loadoutPlayed;
        summary["mode_locked"] = modeLocked;
        // Present just when the user gave ad options, so a reader should take a missing key as
        // "not asked" and not as 0.
        if (ads->given) summary["ads_shown"] = adsShown;
        if (!dailyLine.empty()) summary["daily"] = dailyLine;
        printJsonLine(summary);
    }
    const bool missing = reportMissingTables("play", eng.config().resourcesPath.string());
    // Left out after an interrupt, when the session is incomplete, and when no run was played:
    // there is then nothing to check, and the goals' memory file keeps its earlier content.
    if (!stopped && played > 0) {
        if (engine::Prefs::store().hasUnsavedChanges()) engine::Prefs::store().save();
        if (!checker.Finish("play", played)) ++failures;
        if (std::string why; !goals.Remember(goalMemory, why)) {
            std::cerr << "hollowfield play: the goals' patience was not kept: " << why << "\n";
            ++failures;
        }
    }
    if (!saveError.empty()) std::cerr << "hollowfield play: statistics not saved: " << saveError << "\n";
    // Asked before the return for an interrupt, so that the findings of the screen checks are
    // printed in that case too, even though they do not change its exit code.
    const bool screensFailed = hf::ui::ScreenChecks::Report(std::cerr, "play");
    // An interrupt has its own exit code and wins over failures counted before it.
    if (stopped) return kExitInterrupted;
    if (failures > 0)
        std::cerr << "hollowfield play: " << failures << (failures == 1 ? " step" : " steps")
                  << " of the runs failed; the lines above say which\n";
    // Zero needs all five to hold: no failed step, no save error, no lost journal, no missing
    // table and no failed screen check. Each of them has been told on its own, so the code itself
    // does not say which it was.
    return failures == 0 && saveError.empty() && !journalLost && !missing && !screensFailed ? 0 : kExitFailed;
}

// A static object whose construction registers the command before main runs; play() is local to
// this source and is reached through the pointer given here. The option names must be spelled as
// play() and its helpers ask for them, and the defaults named in the help text are set in play(),
// so a change there has to be made here too.
const CommandRegistration reg(
    {"play",
     "play runs with the auto-play",
     {{"--mode", "classic|hardcore|massacre|pitchblack|daily"},
      {"--seed", "N"},
      {"--runs", "N"},
      {"--max-seconds", "N"},
      {"--input", "touch|tilt|keyboard|pad"},
      {"--perks", "PERK,PERK"},
      {"--pause-at", "S"},
      {"--dog", ""},
      {"--audio", ""},
      {"--loadout", "WEAPON,WEAPON,WEAPON"},
      {"--rate-game", "accept|decline"},
      {"--social-login", ""},
      {"--ads", "none|always|sometimes"},
      {"--language", "L"},
      {"--json", ""},
      {"--verbose", ""},
      {"--debug", ""}},
     {},
     play,
     "Each run is told in one paragraph: how and where it ended, the results screens,\n"
     "the wallet, the mission goals and the mission screen. Distances are in metres,\n"
     "texts the game shows are quoted as shown.\n"
     "--max-seconds N  a run still going after N s of run time is quit there through the\n"
     "                 pause menu (default 600)\n"
     "--language L     the device language: English, French, German (or en, fr, de)\n"
     "--audio          the sounds each run started, with counts, and the camera rig's shakes\n"
     "--social-login   the social network has a login saved from an earlier start\n"
     "--ads FILL       the ad network fills none (the default), always or sometimes; each ad\n"
     "                 shown is told with its placement and reward, and the videos offered\n"
     "                 are watched\n"
     "--json           one JSON object per run and one for the summary, one per line\n"
     "--verbose        also the HUD at the death, the weapons, the input, the torch and\n"
     "                 the statistics saved\n"
     "--debug          as --verbose, and the game's own log lines on stderr"});

}  // namespace
}  // namespace hf::app
