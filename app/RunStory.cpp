/*
 * Turns the state of a run and its results into plain text and JSON, and works the pause menu to
 * stop a run and leave it. The small formatters for numbers, coins and names feed the line
 * builders, which read the live game singletons at the moment of the call and mostly fall back to
 * an id or a fixed phrase when something is absent. Ending a run takes two calls in order:
 * PauseAtLimit pauses it and picks the road out, then LeavePauseMenu takes that result and presses
 * the matching button. Errors travel back as text, with an empty string meaning none.
 */
#include "app/RunStory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/localisation/SystemLanguageHeaderMappings.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "progression/missions/MissionDisplay.h"
#include "progression/missions/MissionScreenDriver.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/missions/UnlockInfoPanels.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/missions/script_microgoals.h"
#include "progression/results/ResultsManager.h"
#include "run/HeadlessRun.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/hud/HUDContent.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/hud/script_pauseMenu.h"
#include "ui/popups/script_popupManager.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/WeaponData.h"

namespace hf::app {
namespace {

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A results step kind in words.
std::string stepWords(ResultsKind kind) {
    switch (kind) {
        case ResultsKind::SCORE:
            return "score screen";
        case ResultsKind::LEADERBOARDS:
            return "leaderboard";
        case ResultsKind::MISSIONS:
            return "mission screen opened";
        case ResultsKind::FIRST_WEAPON_UNLOCK:
            return "first weapon unlocked";
        case ResultsKind::GOOGLE_PLAY_SERVICE:
            return "game services sign-in offered";
        case ResultsKind::NEW_HIGH_SCORE:
            return "new best score";
        case ResultsKind::DC_REWARD:
            return "daily challenge reward";
        case ResultsKind::DC_PROGRESS:
            return "daily challenge progress";
        case ResultsKind::RATE_GAME:
            return "rate-the-game offer";
        case ResultsKind::INTERSTITAL:
            return "advert";
        default: {
            // Kinds without wording of their own are told by their enum name, lowercased and with
            // underscores as spaces, so a new kind still gives a readable line.
            std::string words = lower(engine::name(kind));
            for (char& c : words)
                if (c == '_') c = ' ';
            return words;
        }
    }
}

// The shown name of the weapon at a table position.
std::string weaponAt(int index) {
    // The match is on the row's Index field, not its place in the table. Null rows and rows with
    // an empty ID are skipped, and if nothing matches the number itself is told, as in "weapon 7".
    for (const auto& row : WeaponData::Instance().Info())
        if (row && row->Index == index && !row->ID.empty())
            return shownText("WEAPON_NAME_" + upper(row->ID), row->ID);
    return "weapon " + std::to_string(index);
}

// Rewrites the few detail texts that hold raw numbers or enum names and passes the rest through
// unchanged. The prefixes must match the logged text exactly, including the trailing space; rfind
// with position 0 is a starts-with test.
std::string stepDetail(const ResultsLog::Step& s) {
    const std::string& d = s.detail;
    if (d.empty()) return {};
    if (d.rfind("starting bonus ", 0) == 0)
        return "starting bonus " + coins(std::atoll(d.c_str() + std::string("starting bonus ").size()));
    if (d.rfind("friends list ", 0) == 0) {
        // The state's name is told in words; the friends after it stay as they are shown.
        const std::size_t from = std::string("friends list ").size();
        // For "friends list SOME_STATE: Ann" the state is cut out up to the colon and the result
        // is "friends list: some state: Ann". The tail is copied from the colon on, so names keep
        // their case and underscores. With no colon the whole remainder is the state.
        const std::size_t end = d.find(':', from);
        std::string state = lower(d.substr(from, end == std::string::npos ? end : end - from));
        for (char& c : state)
            if (c == '_') c = ' ';
        return "friends list: " + state + (end == std::string::npos ? std::string() : d.substr(end));
    }
    // Only this exact text is translated; details naming another weapon are returned as logged.
    if (d == "weapon 1 unlocked") return weaponAt(1);
    return d;
}

// Splits a logged achievement at the first " (". A bare id means it was sent; an id followed by a
// bracketed note means it was not, and the note itself is dropped.
Achievement readAchievement(const std::string& reported) {
    Achievement a;
    const std::size_t mark = reported.find(" (");
    a.id = reported.substr(0, mark);
    a.sent = mark == std::string::npos;
    a.name = achievementName(a.id);
    return a;
}

}  // namespace

std::string grouped(long long n) {
    // The sign is taken off before grouping and put back at the end, so -123 does not become
    // "-,123".
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Commas go in from the right, so an insertion never shifts the positions still to come.
    // 1234567 has 7 digits: at 4 it becomes "1234,567", then at 1 "1,234,567".
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return (n < 0 ? "-" : "") + digits;
}

std::string metres(long long m) {
    return grouped(m) + " m";
}

// Only exactly 1 takes the singular; 0 and -1 give "coins".
std::string coins(long long n) {
    return grouped(n) + (n == 1 ? " coin" : " coins");
}

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

std::string modeWord(Hollowfield::GAME_MODE mode) {
    return lower(engine::name(mode));
}

// Accepts either a language name or a language code. The code parameter is written in both cases,
// even when the result is Unknown, so a caller must judge success by the return value.
engine::SystemLanguage shippedLanguage(const std::string& text, std::string& code) {
    using engine::SystemLanguage;
    using Tavlin::Core::SystemLanguageHeaderMappings;
    SystemLanguage found = SystemLanguage::Unknown;
    if (auto named = engine::parse<SystemLanguage>(text); named && *named != SystemLanguage::Unknown) {
        code = std::string(SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(*named));
        found = *named;
    } else {
        code = text;
        // The full text is tried before the part ahead of the hyphen, so "pt-BR" matches its own
        // entry if there is one and otherwise "pt". The code handed back stays "pt-BR" either way.
        const std::string base = text.substr(0, text.find('-'));
        for (const std::string& want : {text, base}) {
            for (SystemLanguage l : engine::members<SystemLanguage>())
                if (l != SystemLanguage::Unknown &&
                    SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(l) == want) {
                    found = l;
                    break;
                }
            if (found != SystemLanguage::Unknown) break;
        }
    }
    // Being a known language is not enough: it must also be in the shipped table, or the answer is
    // Unknown.
    for (const auto& l : StringTable::ShippedLanguages())
        if (l.systemLangauge == found) return found;
    return SystemLanguage::Unknown;
}

std::string shippedLanguageList() {
    std::string list;
    for (const auto& l : StringTable::ShippedLanguages())
        list += (list.empty() ? "" : ", ") + l.stringtableName + " (" + l.tavlinLanguageOverride + ")";
    return list;
}

std::string shownText(const std::string& key, const std::string& fallback) {
    const Hollowfield* root = Hollowfield::Instance();
    // The key is checked before translating, so a missing string yields the fallback. This also
    // covers calls made while the game root or its string table does not exist.
    if (!root || !root->strings || !root->strings->ContainsTranslation(key)) return fallback;
    return root->strings->Translate(key);
}

std::string achievementName(const std::string& id) {
    // The id is first converted to its string table key; an achievement without a translation is
    // shown by its raw id.
    return shownText(StringTable::GetConvertedName(id), id);
}

std::string causeCode(const hf::run::RunReport& r) {
    // Death is tested first and so wins over whatever the cause text says. The two cause strings
    // are compared exactly, and any other text counts as the time limit, so rewording them where
    // they are set would change the code reported here.
    if (r.died) return "zombie";
    if (r.cause == "interrupted") return "interrupted";
    if (r.cause == "the run did not start") return "not_started";
    return "time_limit";
}

std::string causeText(const hf::run::RunReport& r, int maxSeconds) {
    // Built on causeCode so that the sentence and the machine-readable code cannot disagree.
    // maxSeconds is used only for the time limit sentence.
    const std::string code = causeCode(r);
    if (code == "zombie") return "caught by a zombie head-on at " + metres(r.distance);
    if (code == "interrupted") return "stopped at " + metres(r.distance) + " (interrupted)";
    if (code == "not_started") return "the run did not start";
    return "still running at " + metres(r.distance) + " when the " + std::to_string(maxSeconds) +
           " s limit came";
}

nlohmann::ordered_json toJson(const RunRecord& r) {
    // Starting from an explicit object, and from explicit arrays below, makes an empty collection
    // print as {} or [] instead of null. The ordered type keeps keys in the order they are added.
    nlohmann::ordered_json kills = nlohmann::ordered_json::object();
    for (const auto& [id, n] : r.killsByWeapon) kills[id] = n;
    nlohmann::ordered_json achievements = nlohmann::ordered_json::array();
    for (const Achievement& a : r.achievements)
        achievements.push_back({{"id", a.id}, {"name", a.name}, {"sent", a.sent}});
    nlohmann::ordered_json j;
    j["run"] = r.run;
    j["seed"] = r.seed;
    j["mode"] = r.mode;
    j["distance_m"] = r.distance;
    j["kills"] = r.kills;
    j["kills_by_weapon"] = kills;
    j["fences_jumped"] = r.fences;
    // Rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
    j["duration_s"] = std::round(r.duration * 100.0) / 100.0;
    j["cause"] = r.cause;
    j["ended"] = r.causeText;
    j["coins_before"] = r.coinsBefore;
    j["perks_charged"] = r.perksCharged;
    j["reward"] = r.reward;
    j["coins_after"] = r.coinsAfter;
    nlohmann::ordered_json goals = nlohmann::ordered_json::array();
    for (const auto& [id, name] : r.goalsCompleted) goals.push_back({{"id", id}, {"name", name}});
    j["goals_completed"] = goals;
    j["mission_completed"] = r.missionCompleted;
    j["mission_level"] = r.missionLevel;
    j["achievements"] = achievements;
    // A default-constructed value is JSON null, so the key is present even when there is no trace.
    j["trace"] = r.trace.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(r.trace);
    return j;
}

std::vector<std::pair<std::string, int>> runKillsByWeapon() {
    std::vector<std::pair<std::string, int>> kills;
    if (script_trackables* stats = script_trackables::GetInstance())
        for (const auto& [id, counters] : stats->weaponTrackables)
            if (const int n = counters.GetCurrentKills(); n > 0) kills.emplace_back(id, n);
    return kills;
}

std::string weaponsLine() {
    script_trackables* stats = script_trackables::GetInstance();
    // The weapon holder is reached through the trackables, so without them the line still comes
    // out, with 0 shots and no kills.
    script_weaponAction* holder = stats ? stats->weaponAction.get() : nullptr;
    int shots = 0;
    std::string byWeapon;
    if (holder)
        for (const auto& [id, n] : holder->ShotsThisRun()) {
            shots += n;
            byWeapon += (byWeapon.empty() ? "" : ", ") + id + " " + grouped(n);
        }
    std::string kills;
    for (const auto& [id, n] : runKillsByWeapon())
        kills += (kills.empty() ? "" : ", ") + id + " " + grouped(n);
    // The mid-air part is added only above zero.
    const int midAir = stats ? stats->currentMidAirZombiesSawed : 0;
    return grouped(shots) + (shots == 1 ? " shot" : " shots") + " fired" +
           (byWeapon.empty() ? "" : " (" + byWeapon + ")") +
           "; kills by weapon: " + (kills.empty() ? "none" : kills) +
           (midAir > 0 ? "; " + grouped(midAir) + " sawn in mid-air" : "");
}

std::string hudLine() {
    const script_HUDMenu* hud = script_HUDMenu::GetInstance();
    if (!hud) return "no HUD";
    // Massacre mode is told by kills and best kills, every other mode by distance and best
    // distance.
    const bool massacre = hud->mode == Hollowfield::GAME_MODE::MASSACRE;
    std::string line =
        massacre ? "kills " + grouped(hud->lastKills) : "distance " + metres(hud->lastDistance);
    const engine::SpriteText* best = massacre ? hud->bestKills.get() : hud->bestDistance.get();
    line += ", best shown \"" + (best ? best->text() : std::string()) + "\"";
    // The armour and the weapon as the HUD tells them.
    const std::string shown = hf::ui::DescribeHud();
    // Everything from ", armour " to the end of the HUD description is appended; if that marker is
    // missing, the line simply ends after the best value. The search depends on the exact wording
    // DescribeHud produces.
    if (const std::size_t at = shown.find(", armour "); at != std::string::npos) {
        std::string rest = shown.substr(at);
        // 11 is the length of "weapon NONE", so the replacement changes only the case of that
        // word.
        if (const std::size_t none = rest.find("weapon NONE"); none != std::string::npos)
            rest.replace(none, 11, "weapon none");
        line += rest;
    }
    return line;
}

// Makes one line per logged step, in log order, and gathers the achievements of all steps into one
// list beside the lines. The log is only read, not cleared.
ResultsTold tellResults() {
    ResultsTold told;
    for (const ResultsLog::Step& s : ResultsLog::steps) {
        std::string line = "  results: " + stepWords(s.kind);
        if (s.kind == ResultsKind::SCORE)
            line += ", " + coins(s.coinsShown) + " shown, " + coins(s.coinsPaid) + " paid";
        // A negative rank means the step has none; rank 0 would be printed.
        if (s.rank >= 0)
            line += ", rank " + grouped(s.rank) + (s.backendRank ? " on the backend's board" : "");
        // The weapon unlock reads as "first weapon unlocked: name", while other details follow a
        // comma.
        if (const std::string d = stepDetail(s); !d.empty())
            line += (s.kind == ResultsKind::FIRST_WEAPON_UNLOCK ? ": " : ", ") + d;
        if (!s.achievements.empty()) {
            line += "; achievements unlocked:";
            for (std::size_t i = 0; i < s.achievements.size(); ++i) {
                const Achievement a = readAchievement(s.achievements[i]);
                line += std::string(i ? ", " : " ") + a.name + (a.sent ? "" : " (not sent: signed out)");
                told.achievements.push_back(a);
            }
        }
        told.lines.push_back(line);
    }
    return told;
}

std::string backendLine() {
    const Zentro* z = hf::core::manager<Zentro>();
    // An unconfigured backend gives an empty string, which differs from the configured but offline
    // case below.
    if (!z || !z->Configured()) return {};
    if (!z->ZentroLoggedIn()) return "backend: not logged in; the game played offline";
    std::string line = "backend: logged in as user " + z->SupportGetZentroID();
    line += z->FacebookBound() ? ", bound to the social account" : ", no social account bound";
    return line;
}

std::string missionScreenLine() {
    const hf::progression::MissionScreenShown shown = hf::progression::ReadMissionScreen();
    if (!shown.shown) return "mission screen not shown";
    std::string line = "mission " + shown.number;
    // Reward and goal text are optional: a missing reward drops its part, a missing goal text is
    // shown as empty quotes.
    if (shown.reward) line += ", reward " + *shown.reward + " coins";
    line += "; goals:";
    for (std::size_t i = 0; i < shown.goals.size(); ++i) {
        const auto& goal = shown.goals[i];
        line += (i ? " | \"" : " \"") + (goal.text ? *goal.text : std::string()) + "\" " + goal.state;
    }
    // The panel's concrete type tells what is unlocked next. A null pointer fails each cast, so
    // both no panel and an unlisted panel type end as "none".
    const engine::Behaviour* next = shown.nextUnlock;
    std::string told = "none";
    if (const auto* weapon = dynamic_cast<const UnlockWeaponInfo*>(next))
        told = "the " + (weapon->name ? weapon->name->text() : std::string("next weapon"));
    else if (dynamic_cast<const UnlockMissionInfo*>(next))
        told = "a game mode";
    else if (dynamic_cast<const UnlockDailyChallenge*>(next))
        told = "daily challenges";
    else if (dynamic_cast<const UpsellRareSet*>(next))
        told = "a rare weapon set";
    return line + "; next unlock: " + told;
}

std::string goalName(const std::string& id) {
    // An id the manager does not know, or a call without a manager, returns the id itself.
    script_microgoalManager* missions = script_microgoalManager::instance();
    const script_microgoals* goal = missions ? missions->GetGoalByName(id) : nullptr;
    return goal ? goal->CreateDisplayName() : id;
}

void printJsonLine(const nlohmann::ordered_json& j) {
    // dump without an indent keeps the whole object on one line, since line breaks inside strings
    // are escaped; a reader can take one record per line.
    std::cout << j.dump() << "\n";
}

// Waits out the intro, clears popups, presses the back key and checks that the pause took hold. On
// failure q.error is set and the road is left at its default, so callers must look at the error
// first.
RunQuit PauseAtLimit(engine::Engine& e, bool orRestart) {
    RunQuit q;
    // The intro has nothing to pause yet: the player waits for the HUD.
    engine::ui::stepWhile(
        e,
        [] {
            // The HUD is looked up anew on each check because it may appear only while the intro
            // plays. The wait's own result is not used; the test after it decides whether a run is
            // on.
            const script_HUDMenu* shown = script_HUDMenu::GetInstance();
            return script_moveAction::CurrentState() == script_moveAction::GameState::INTRO &&
                   !(shown && shown->gameActive);
        },
        30.0);
    script_HUDMenu* hud = script_HUDMenu::GetInstance();
    script_pauseMenu* menu = hud ? hud->pauseMenu.get() : nullptr;
    if (!hud || !hud->gameActive || !menu) {
        q.error = "no run is being played";
        return q;
    }
    // The back key pauses only with no popup up: what the run shows is tapped away first.
    const double frame = std::max(double(e.config().frameDelta), 1e-3);
    // t adds up configured frame lengths, not clock time, so at 0.02 per frame the loop allows
    // about 500 taps. It stops early if the run ends, and a popup still up afterwards is reported
    // below.
    for (double t = 0; hud->gameActive && script_popupManager::PopupsActive() && t < 10.0; t += frame) {
        hf::ui::TapAwayPopup();
        e.step();
    }
    auto& input = engine::Input::state();
    // The key is held across exactly one step so the game sees it go down during a frame, then
    // released so that it does not stay down for later steps.
    input.press(engine::KeyCode::Escape);
    e.step();
    input.release(engine::KeyCode::Escape);
    // Both signs are required: the paused flag and the menu object being active. The error then
    // names the first cause that fits: the run ended, a popup took the key, or neither.
    if (!script_gameGUI::gamePaused || !menu->gameObject().activeSelf()) {
        q.error = !hud->gameActive                      ? "the run ended as the back key went down"
                  : script_popupManager::PopupsActive() ? "a popup is up"
                                                        : "the back key did not pause the run";
        return q;
    }
    if (const script_trackables* stats = script_trackables::GetInstance())
        q.distance = stats->currentDistance;
    // Half a second of the menu in real time; the run stands still.
    const double until = e.time().realtimeSinceStartup + 0.5;
    while (e.time().realtimeSinceStartup < until) e.step();
    // Looked at only after the menu has had its half second. A visible exit button wins even if
    // orRestart is set; restarting is the second choice, and without it the run stays paused.
    const engine::GameObject* exit = menu->exitButton.get();
    q.road = exit && engine::ui::isShown(*exit) ? RunQuit::Road::FrontEnd
             : orRestart                        ? RunQuit::Road::Restart
                                                : RunQuit::Road::Paused;
    return q;
}

// Needs the game still paused, with q as PauseAtLimit returned it. An empty result means the run
// was left, or that the road asked for no leaving at all.
std::string LeavePauseMenu(engine::Engine& e, const RunQuit& q, const std::function<void()>& beforeLeaving) {
    const bool exit = q.road == RunQuit::Road::FrontEnd;
    if (!exit && q.road != RunQuit::Road::Restart) return "";
    const script_HUDMenu* hud = script_HUDMenu::GetInstance();
    script_pauseMenu* menu = hud ? hud->pauseMenu.get() : nullptr;
    const char* what = exit ? "exit" : "restart";
    if (!menu || !script_gameGUI::gamePaused) return "the pause menu is not shown";
    // The restart button is found by its path in the menu's hierarchy, so renaming or moving that
    // object makes this road fail with the "could not be pressed" text.
    engine::Transform* restart = menu->transform().find("buttons/ButtonRestart");
    engine::GameObject* target = exit ? menu->exitButton.get() : restart ? &restart->gameObject() : nullptr;
    auto* button = target ? target->getComponent<engine::UIButton>() : nullptr;
    // Taken before the tap, so that a scene change during the tap itself is still noticed by the
    // wait below.
    const std::uint64_t scene = e.sceneGeneration();
    // Runs while the old run's scene is still loaded, which is the last chance to read its state.
    // It has already run when either of the later errors is returned.
    if (beforeLeaving) beforeLeaving();
    if (!button || !engine::ui::tap(*button))
        return std::string("the pause menu's ") + what + " could not be pressed";
    // Leaving is judged by the scene generation changing, not by the tap succeeding. Frames are
    // stepped until it changes or the limit of 5 is reached.
    if (!engine::ui::stepWhile(
            e, [&e, scene] { return e.sceneGeneration() == scene; }, 5.0))
        return std::string("the pause menu's ") + what + " did not leave the run";
    return "";
}

}  // namespace hf::app
