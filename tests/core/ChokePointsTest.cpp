// State that matters changes in one place: each pattern below (a write) may appear only in the
// files listed for it, across the code folders (the tests set state up as they need).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One rule: the regex that recognises a write, and the files that may contain it. The rules are
// data, so a new one is a new row in kChokePoints and needs no change in bypasses().
struct ChokePoint {
    const char* what;
    // Plain substrings, tried before the slower regex. Whatever the pattern can match must contain
    // one of them, or the write is skipped unseen: "imeScale" is cut short so that it fits both
    // timeScale and setTimeScale.
    std::vector<std::string> words;  // a line that names none of these is not looked at further
    const char* pattern;
    // Compared as whole strings with a path relative to the repository, written with forward
    // slashes.
    std::set<std::string> allowed;  // files without their extension: the owner's header and source
};

// These strings stay above kChokePoints because the table copies them, and objects at namespace
// scope in one file are initialised in the order they are defined.
const std::string kPauseSwitch = "run/script_gameGUI";
const std::string kWallet = "store/Money";
const std::string kMissions = "progression/missions/script_microgoalManager";
const std::string kUnlocks = "progression/unlocks/script_unlockManager";
const std::string kUnlockModes = "progression/unlocks/script_unlockManager_modes";
// The run statistics mirror the mode unlocks (loaded with the statistics, saved when the unlock
// manager asks through SaveModeUnlocks).
const std::string kStatistics = "run/script_trackables";

// The patterns share a few building blocks. "=[^=]" takes an assignment but not a comparison:
// "gamePaused = false" matches, "gamePaused == false" does not. "[-+]?=[^=]" adds += and -=.
// "Set\w*\(\s*(\w+::)*NAME" takes a call whose name starts with Set and whose first argument is
// NAME behind any number of qualifiers, so SetInt(PlayerProfile::CloudId::PERK_TOKENS, 5) matches
// while GetInt with the same key is a plain read.
const std::vector<ChokePoint> kChokePoints = {
    {"the game-paused flag", {"gamePaused"}, R"(\bgamePaused\s*=[^=])", {kPauseSwitch}},
    {"the time scale", {"imeScale"}, R"(\btimeScale\s*=[^=]|\bsetTimeScale\s*\()", {kPauseSwitch}},
    {"the coin balance",
     {"PERK_TOKENS", "_amount"},
     R"(\bSet\w*\(\s*(\w+::)*PERK_TOKENS\b|\b_amount\s*([-+]?=[^=]|\+\+|--))",
     {kWallet}},
    {"the mission level",
     {"microgoalLevel", "MICROGOAL_LEVEL"},
     R"(\bmicrogoalLevel\s*([-+]?=[^=]|\+\+|--)|(\+\+|--)\s*(\w+(->|\.))*microgoalLevel\b|\bSet\w*\(\s*(\w+::)*MICROGOAL_LEVEL\b)",
     {kMissions}},
    {"the ladder's done goals",
     {"MISSION_GOALS_DONE", "missionLoopCount"},
     R"(\bSet\w*\(\s*(\w+::)*(MISSION_GOALS_DONE|missionLoopCount)\b)",
     {kMissions}},
    {"a weapon unlock",
     {"weaponUnlocked", "NUM_WEAPONS_UNLOCKED", "unlockKey"},
     R"(\bweaponUnlocked\s*=[^=]|\bSet\w*\(\s*(\w+::)*NUM_WEAPONS_UNLOCKED\b|\bunlockKey\s*\()",
     {kUnlocks, kUnlockModes}},
    {"a mode unlock",
     {"modeUnlockStates", "MODE_UNLOCKED_"},
     R"(\bmodeUnlockStates\s*(\[[^\]]*\])?\s*=[^=]|\b(Set\w*|put)\(\s*(\w+::)*MODE_UNLOCKED_\w+)",
     {kUnlocks, kUnlockModes, kStatistics}},
    {"the mode unlocks' save",
     {"SaveModeUnlocks"},
     R"(\bSaveModeUnlocks\s*\(\s*\))",
     {kUnlocks, kUnlockModes, kStatistics}},
    {"a purchase grant",
     {"ProcessPurchase", "ledger::"},
     R"(\bProcessPurchase\s*\(|\bledger::(Add|Remove)\s*\()",
     {"store/PurchaseManager", "store/GooglePlayPurchaseManager", "store/PurchaseLedger"}},
    {"a dog or zombie pack unlock",
     {"SetDogPackOwned", "ZOMBIE_PACK_NAZI"},
     R"(\bSetDogPackOwned\s*\(|\bSet\w*\(\s*(\w+::)*ZOMBIE_PACK_NAZI\b)",
     {kUnlocks, kUnlockModes}},
};

// Each of these must exist under the repository root, as the directory walk throws on a missing
// folder.
const char* const kCodeFolders[] = {"core",  "run",     "weapons",    "ui", "progression",
                                    "store", "backend", "engagement", "app"};

// "line N: <what>" for each line of `path` (relative to the repository, without its extension)
// that writes a choke point's state outside its allowed files. Comments are not code.
std::vector<std::string> bypasses(const std::string& path, std::istream& text) {
    // Compiled on the first call and kept, since the repository walk calls this once per file. The
    // order is that of kChokePoints, so one index serves both.
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> p;
        for (const ChokePoint& c : kChokePoints) p.emplace_back(c.pattern);
        return p;
    }();
    std::vector<std::string> out;
    std::string line;
    for (int n = 1; std::getline(text, line); ++n) {
        // Cut before the search, so a write that is commented out is not reported. The line itself
        // still counts, which keeps the numbers right.
        if (const std::size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
        for (std::size_t i = 0; i < kChokePoints.size(); ++i) {
            const ChokePoint& c = kChokePoints[i];
            // An owner is excused from its own rows and still checked against the others:
            // store/Money may change the balance but not the time scale.
            if (c.allowed.count(path)) continue;
            bool named = false;
            for (const std::string& w : c.words) named = named || line.find(w) != std::string::npos;
            if (!named) continue;
            // A line gives at most one report per row, however many writes it holds, but it can be
            // reported by several rows.
            if (std::regex_search(line, patterns[i]))
                out.push_back("line " + std::to_string(n) + ": " + c.what);
        }
    }
    return out;
}

TEST(ChokePointTest, AWriteOutsideItsOwnerIsCaught) {
    struct Case {
        const char* path;
        const char* text;
        std::vector<std::string> expected;
    };
    // The cases pair writes with near misses. "++ladder->microgoalLevel" needs the pattern's
    // prefix branch, which steps over "ladder->", while "microgoalLevel++" takes the postfix one.
    // "modeUnlockStates[2] = 1" matches through the optional index, and nearly the same line
    // passes in run/script_trackables because that file is an owner.
    const Case cases[] = {
        {"progression/missions/MissionSetMenu",
         "    script_gameGUI::gamePaused = false;\n    engine::Engine::current().time().timeScale = 1.0f;\n",
         {"line 1: the game-paused flag", "line 2: the time scale"}},
        {"run/script_gameGUI", "    if (kind != PauseKind::Freeze) gamePaused = paused;\n", {}},
        {"ui/hud/script_pauseMenu",
         "    if (script_gameGUI::gamePaused == false) return;\n    engine::setTimeScale(0);\n",
         {"line 2: the time scale"}},
        {"store/CoinProducts",
         "    PlayerProfile::SetInt(PlayerProfile::CloudId::PERK_TOKENS, 5);\n",
         {"line 1: the coin balance"}},
        {"store/Money", "    PlayerProfile::SetInt(Id::PERK_TOKENS, _amount);\n    _amount += n;\n", {}},
        {"app/DailyCommand",
         "        missions->microgoalLevel = *level;\n    if (m.microgoalLevel == 0) {}\n",
         {"line 1: the mission level"}},
        {"ui/frontend/script_debugMenu",
         "    ++ladder->microgoalLevel;\n    ladder->microgoalLevel++;\n",
         {"line 1: the mission level", "line 2: the mission level"}},
        {"app/SessionChecker",
         "    PP::SetString(PP::CloudId::MISSION_GOALS_DONE, text);\n    PP::GetInt(Id::missionLoopCount);\n",
         {"line 1: the ladder's done goals"}},
        {"ui/frontend/script_debugMenu",
         "    for (auto& w : unlocks->weaponUnlockData) w.weaponUnlocked = true;\n    // w.weaponUnlocked = "
         "true\n",
         {"line 1: a weapon unlock"}},
        {"run/script_trackables",
         "    modeUnlockStates[1] = PlayerProfile::GetInt(Id::MODE_UNLOCKED_MASSACRE);\n",
         {}},
        {"progression/modes/script_modesMenu",
         "    unlocks->modeUnlockStates[2] = 1;\n    stats->SaveModeUnlocks();\n",
         {"line 1: a mode unlock", "line 2: the mode unlocks' save"}},
        {"store/script_weaponMenuItem",
         "    unlocks->SetDogPackOwned(\"DOG_PACK_MASTIFF\");\n",
         {"line 1: a dog or zombie pack unlock"}},
    };
    for (const Case& c : cases) {
        // A new stream for each case, because bypasses() reads to the end and numbers lines from
        // 1.
        std::istringstream text(c.text);
        EXPECT_EQ(bypasses(c.path, text), c.expected) << c.path << ": " << c.text;
    }
}

TEST(ChokePointTest, OnlyTheOwnersWriteTheStateThatMatters) {
    // HF_TESTS_DIR has to end without a slash: parent_path() of "x/tests/" is "x/tests", and the
    // walk would then look for the code folders inside the tests.
    const std::filesystem::path root = std::filesystem::path(HF_TESTS_DIR).parent_path();
    std::size_t files = 0;
    for (const char* folder : kCodeFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            const std::filesystem::path path = std::filesystem::relative(entry.path(), root);
            // replace_extension changes the path it is called on, so it works on a copy and the
            // failure message keeps the full name. Without the extension, store/Money.h and
            // store/Money.cpp both become "store/Money", the form used in the allowed sets;
            // generic_string gives forward slashes on Windows too.
            std::filesystem::path pair = path;
            std::ifstream in(entry.path());
            for (const std::string& b : bypasses(pair.replace_extension().generic_string(), in))
                ADD_FAILURE() << path.generic_string() << " " << b;
        }
    }
    // Without this the test would also pass if the walk found no source file to read.
    EXPECT_GT(files, 0u);
}

}  // namespace
