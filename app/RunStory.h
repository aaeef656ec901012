#pragma once
// How the commands tell a run: in a player's words (one number format, units on every figure,
// shown names from the string tables of the language in play) and as one JSON object per run.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "engine/AppInfo.h"

namespace engine {
class Engine;
}
namespace hf::run {
struct RunReport;
}

namespace hf::app {

// 5395 -> "5,395".
std::string grouped(long long n);
std::string metres(long long m);                    // "5,395 m"
std::string coins(long long n);                     // "1 coin", "122 coins"
std::string seconds(double s);                      // "283.62 s"
std::string modeWord(Hollowfield::GAME_MODE mode);  // "classic", "pitch black"

// The shipped language for a name ("French") or code ("fr", "fr-CA"); Unknown when none is
// shipped. `code` gets the code the device reports.
engine::SystemLanguage shippedLanguage(const std::string& text, std::string& code);
// "English (en), French (fr), German (de)"
std::string shippedLanguageList();

// The text for a string table key in the language in play; `fallback` when it has none.
std::string shownText(const std::string& key, const std::string& fallback);
// An achievement's shown name ("achievement_enter_corn" -> "Into the Corn").
std::string achievementName(const std::string& id);

// What ended a run, as a code for JSON ("zombie", "time_limit", "interrupted", "not_started").
std::string causeCode(const hf::run::RunReport& r);
// "caught by a zombie head-on at 2,950 m", "still running at 9,000 m when the 600 s limit came".
std::string causeText(const hf::run::RunReport& r, int maxSeconds);

// An achievement the results reported: its id and whether it reached the game services.
struct Achievement {
    std::string id, name;
    bool sent = true;
};

// A run as the JSON object of "--json".
struct RunRecord {
    int run = 0;
    std::uint64_t seed = 0;
    std::string mode;
    int distance = 0, kills = 0, fences = 0;
    double duration = 0;
    std::string cause, causeText;
    std::vector<std::pair<std::string, int>> killsByWeapon;
    int coinsBefore = 0, reward = 0, coinsAfter = 0;
    std::vector<std::string> perksCharged;
    std::vector<std::pair<std::string, std::string>> goalsCompleted;  // id, shown name
    bool missionCompleted = false;
    int missionLevel = 0;
    std::vector<Achievement> achievements;
    std::string trace;  // 16 hex digits; empty when not hashed
};
nlohmann::ordered_json toJson(const RunRecord& r);

// Kills by weapon id in the latest run, and its shots.
std::vector<std::pair<std::string, int>> runKillsByWeapon();
// "24 shots fired (pistol 24); kills by weapon: pistol 24"
std::string weaponsLine();
// "distance 5,395 m, best shown "5,395m", armour off, weapon none"
std::string hudLine();

// The results flow played since the last call, step by step in words ("  results: ..."), and the
// achievements it reported.
struct ResultsTold {
    std::vector<std::string> lines;
    std::vector<Achievement> achievements;
};
ResultsTold tellResults();

// The mission screen as shown: "mission 2, reward +125 coins; goals: "..." done | ...; next
// unlock: the Shotgun"; "mission screen not shown" without one.
std::string missionScreenLine();
// "backend: ..." with the client's login; empty without backend settings.
std::string backendLine();

// A mission goal's shown name ("Run 4,000m in total"); the id when there is no such goal.
std::string goalName(const std::string& id);

// A run still going when the player stops: paused with the HUD's back key (once the intro is
// over and the popups are tapped away), then left through the pause menu's exit to the front
// end. Before the first completed run the menu shows no exit: the run is restarted through its
// restart button when `orRestart`, else left paused (the player closes the game there).
struct RunQuit {
    enum class Road { None, FrontEnd, Restart, Paused };
    Road road = Road::None;  // the way out the menu offers; None: not paused, error says why
    int distance = 0;        // the run's distance when paused
    std::string error;
};
RunQuit PauseAtLimit(engine::Engine& e, bool orRestart);
// Presses the menu's button for q.road and steps until the scene goes; `beforeLeaving` is called
// just before the press. The error, empty when the run was left (or is to stay paused).
std::string LeavePauseMenu(engine::Engine& e, const RunQuit& q, const std::function<void()>& beforeLeaving);

// Prints one JSON object as a line.
void printJsonLine(const nlohmann::ordered_json& j);

}  // namespace hf::app
