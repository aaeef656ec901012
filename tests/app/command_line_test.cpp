// The hollowfield command line as a user meets it: GNU option forms, help that lists what a
// command takes, output that must arrive, the data dir and resources it refuses, and the runs
// told as JSON.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using hftest::AppResult;

// Plain, case-sensitive search. An empty `part` is found in any text, so an expected message must
// not be empty.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Binary mode keeps the bytes as the program wrote them. A file that cannot be opened reads as
// empty text, not as an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The newline that ends the text adds no empty last entry, and empty text gives no lines, so the
// size is the number of lines told.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Three ways to start the program: `app` on the test's own data dir, `shell` where redirection or
// the environment matters, and `hftest::runApp` directly where the data dir option itself is
// tested, must differ, or plays no part. Calls of `app` in one test share a profile, so a later
// call sees a returning player.
class CommandLineTest : public ::testing::Test {
  protected:
    std::string dataDir() const { return (tmp_.path() / "data").string(); }
    // Appends the data dir after the command's own options. A test that passes its own
    // `--data-dir` must call `hftest::runApp` instead, because the option would otherwise appear
    // twice.
    AppResult app(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", dataDir()});
        return hftest::runApp(args, tmp_.path().string());
    }
    // A shell line in the temporary folder, with the program as $HF; stdout and stderr to files.
    AppResult shell(const std::string& line) {
        // Both files are overwritten by the next call, so their text is read into the result
        // before returning.
        const fs::path out = tmp_.path() / "sh.out", err = tmp_.path() / "sh.err";
        // The `cd` comes first so that relative paths in `line` land in the temporary folder. The
        // parentheses let the outer redirection cover the whole line, while a redirection inside
        // `line`, such as `>/dev/full`, still wins for its own command.
        const std::string cmd = "cd '" + tmp_.path().string() + "' && HF='" + HF_APP_PATH + "' && (" + line +
                                ") >'" + out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(cmd.c_str());
        AppResult r;
        // `std::system` returns a wait status, not an exit code, so it has to be unpacked. -1
        // stands for a shell that did not exit normally and matches none of the expected codes.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    hftest::TempDir tmp_;
};

TEST_F(CommandLineTest, OptionsTakeTheirValueAfterAnEqualsSign) {
    const AppResult r = app({"play", "--runs=2", "--seed=3", "--max-seconds=5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "summary: 2 of 2 runs played")) << r.out;
    // The global options too, before the command word.
    const AppResult global = hftest::runApp({"--data-dir=" + dataDir(), "play", "--max-seconds=2"});
    EXPECT_EQ(global.status, 0) << global.err;

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case needs at least two arguments, since the failure message below prints `args[1]`.
    // The cases cover a value given to a flag, an unknown name, a number out of range, a repeated
    // option, an empty value, a word outside a fixed choice, and two options that exclude each
    // other.
    const std::vector<Case> refused = {
        {{"play", "--dog=yes"}, "--dog takes no value"},
        {{"play", "--bogus=1"}, "unknown option --bogus"},
        {{"play", "--runs=0"}, "--runs needs a whole number from 1 to 10000"},
        {{"play", "--runs=1", "--runs=2"}, "--runs is given more than once"},
        {{"--data-dir=", "play"}, "--data-dir needs a folder"},
        {{"play", "--language=xx"}, "--language must be one of English (en), French (fr), German (de)"},
        {{"--frames=5", "--json"}, "--json tells the runs of a session"},
    };
    for (const Case& c : refused) {
        const AppResult b = hftest::runApp(c.args);
        // Status 2 marks a command line that is refused, as opposed to 1 for a command that was
        // understood but failed. Nothing may reach standard output then, so a script reading it
        // gets no half result.
        EXPECT_EQ(b.status, 2) << c.args[1];
        EXPECT_TRUE(has(b.err, c.message)) << b.err;
        EXPECT_EQ(b.out, "");
    }
}

TEST_F(CommandLineTest, EveryCommandsHelpListsItsOptions) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {{"--help"}, {"Without a command it runs \"run\"", "menu", "ui tree", "storage dump", "--runs=3"}},
        {{"menu", "--help"},
         {"usage: hollowfield menu [--press PATH]...", "perks screen", "buttons/ButtonNext"}},
        {{"tables", "--help"}, {"usage: hollowfield tables [weapons|dogs|store] [--freemium]", "exits 1"}},
        {{"ui", "tree", "--help"},
         {"usage: hollowfield ui tree [SCENE] [--popup KIND]...", "GENERIC", "DOWNLOADING_POPUP",
          "default UI"}},
        {{"play", "--help"}, {"--max-seconds N", "--json", "--verbose", "--debug", "--language L"}},
        {{"run", "--help"}, {"usage: hollowfield [run]", "--frames N", "--json", "--debug"}},
    };
    for (const Case& c : cases) {
        const AppResult r = hftest::runApp(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        for (const std::string& part : c.parts) EXPECT_TRUE(has(r.out, part)) << part << " in\n" << r.out;
        // The general help, with its single argument, may shorten a usage to "[options]"; the help
        // of a single command has to spell its options out.
        if (c.args.size() > 1) {
            EXPECT_FALSE(has(r.out, "[options]")) << r.out;
        }
    }
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenFailsTheCommand) {
    // On Linux, writes to /dev/full fail as if the disk were full. Buffered output may meet that
    // error only when it is flushed, so the three forms check that text, help and JSON output all
    // notice it. Standard error still goes to the helper's file and carries the message.
    for (const std::string& line :
         {std::string("\"$HF\" --data-dir data play --max-seconds 2 >/dev/full"),
          std::string("\"$HF\" --help >/dev/full"),
          std::string("\"$HF\" --data-dir data play --json --max-seconds 2 >/dev/full")}) {
        const AppResult r = shell(line);
        EXPECT_EQ(r.status, 1) << line << r.err;
        EXPECT_TRUE(has(r.err, "cannot write to standard output")) << r.err;
    }
}

TEST_F(CommandLineTest, ARelativeXdgDataHomeIsIgnored) {
    // The default data dir: below an absolute XDG_DATA_HOME, else below HOME.
    const AppResult relative =
        shell("env XDG_DATA_HOME=relative HOME=\"$PWD/home\" \"$HF\" play --max-seconds 1");
    ASSERT_EQ(relative.status, 0) << relative.err;
    // The shell runs in the temporary folder, so a relative value taken at its word would have
    // created this folder. The XDG base directory rules call for absolute paths and have relative
    // ones ignored.
    EXPECT_FALSE(fs::exists(tmp_.path() / "relative"));
    EXPECT_TRUE(fs::exists(tmp_.path() / "home/.local/share/hollowfield/prefs.json"));

    // A second home folder keeps this call apart from the profile the first one left behind.
    const AppResult absolute =
        shell("env XDG_DATA_HOME=\"$PWD/xdg\" HOME=\"$PWD/home2\" \"$HF\" play --max-seconds 1");
    ASSERT_EQ(absolute.status, 0) << absolute.err;
    EXPECT_TRUE(fs::exists(tmp_.path() / "xdg/hollowfield/prefs.json"));
}

TEST_F(CommandLineTest, AnEmptyResourcesFolderIsRefusedAtStart) {
    fs::create_directories(tmp_.path() / "empty");
    for (const std::string& command : {std::string("play"), std::string("run"), std::string("menu")}) {
        const AppResult r = app({command, "--resources", (tmp_.path() / "empty").string()});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.out, "") << command;
        // Exactly one line: the missing tables are told once, not as a series of follow-up errors.
        // The assertion is fatal, so a longer output is printed and ends the test.
        ASSERT_EQ(linesOf(r.err).size(), 1u) << r.err;
        EXPECT_TRUE(has(r.err, "holds none of the game's tables")) << r.err;
    }
}

TEST_F(CommandLineTest, APauseAfterTheDeathIsNoSuccess) {
    // Seed 1 on a new profile ends at 283.62 s, so a pause at 400 s can never come. The run is
    // still played and told, but the request was not met: standard output notes it with the run,
    // standard error gives the reason, and the status is 1.
    const AppResult r = app({"play", "--seed", "1", "--pause-at", "400"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "  pause: not paused: the run ended at 283.62 s, before 400 s")) << r.out;
    EXPECT_TRUE(has(r.err, "--pause-at 400: run 1 ended at 283.62 s, before the pause")) << r.err;
}

TEST_F(CommandLineTest, TheHardcoreLoadoutNeedsOwnedWeapons) {
    // A new profile owns no weapon: the loadout is refused with what can be chosen.
    const AppResult fresh = app({"play", "--mode", "hardcore", "--loadout", "shotgun,smg,magnum"});
    EXPECT_EQ(fresh.status, 2);
    EXPECT_TRUE(has(fresh.err, "--loadout: shotgun cannot be chosen (usable weapons: none)")) << fresh.err;
    // The first run's results unlock the pistol, which a hardcore loadout may then hold.
    ASSERT_EQ(app({"play"}).status, 0);
    // Works because the play before it used the same data dir and left the pistol unlocked there;
    // on a new profile this loadout would be refused like the one above.
    const AppResult pistol = app({"play", "--mode", "hardcore", "--loadout", "pistol", "--max-seconds", "5"});
    EXPECT_EQ(pistol.status, 0) << pistol.err;
    EXPECT_TRUE(has(pistol.out, "loadout: pistol\nrun 1: mode hardcore, ")) << pistol.out;
}

TEST_F(CommandLineTest, UiTreeNamesTheScenesAndPopupKindsItKnows) {
    const AppResult scene = hftest::runApp({"ui", "tree", "NoScene"});
    EXPECT_EQ(scene.status, 2);
    EXPECT_TRUE(has(scene.err, "no scene named \"NoScene\" (scenes: boot, ")) << scene.err;
    EXPECT_TRUE(has(scene.err, "fenmarch_dynamic")) << scene.err;
    const AppResult popup = hftest::runApp({"ui", "tree", "--popup", "NOPE"});
    EXPECT_EQ(popup.status, 2);
    EXPECT_TRUE(has(popup.err, "no popup kind \"NOPE\" (kinds: ")) << popup.err;
    EXPECT_TRUE(has(popup.err, "GENERIC")) << popup.err;
    // NUM_GAME_POPUPS must stay out of the kinds offered to the user.
    EXPECT_FALSE(has(popup.err, "NUM_GAME_POPUPS")) << popup.err;
}

TEST_F(CommandLineTest, StorageDumpTellsAWrongFileFromADamagedJournal) {
    // No such file, or a file that is no journal at all: the operand is wrong (2).
    std::ofstream(tmp_.path() / "notes.txt") << "not a journal\n";
    // The stream that wrote notes.txt was a temporary, closed at the end of its statement, so the
    // file is complete before the program opens it.
    for (const std::string& file :
         {(tmp_.path() / "missing").string(), (tmp_.path() / "notes.txt").string()}) {
        const AppResult r = hftest::runApp({"storage", "dump", file});
        EXPECT_EQ(r.status, 2) << file << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(has(r.err, "storage dump: ")) << r.err;
    }
}

// The first run of seed 1 on a new profile, as JSON.
constexpr const char* kSeed1Run =
    R"({"run":1,"seed":1,"mode":"classic","distance_m":5395,"kills":0,"kills_by_weapon":{},"fences_jumped":28,)"
    R"("duration_s":283.62,"cause":"zombie","ended":"caught by a zombie head-on at 5,395 m","coins_before":0,)"
    R"("perks_charged":[],"reward":122,"coins_after":622,)"
    R"("goals_completed":[{"id":"TOTAL_DISTANCE_1_2","name":"Run 4,000m in total"}],"mission_completed":false,)"
    R"("mission_level":0,"achievements":[{"id":"achievement_enter_corn","name":"Into the Corn","sent":false},)"
    R"({"id":"achievement_enter_forest","name":"Into the Woods","sent":false},)"
    R"({"id":"achievement_no_weapons","name":"Bare Hands","sent":false},)"
    R"({"id":"achievement_extra_glancing","name":"Close Shave","sent":false}],"trace":"08d0d9cfb8f9f633"})";

TEST_F(CommandLineTest, PlayJsonTellsEachRunAsOneObjectAndTheSummaryAsAnother) {
    const AppResult r =
        app({"play", "--json", "--runs", "2", "--seed", "1", "--date", "2027-01-05T10:00:00Z"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    // Two runs and the summary, one object per line. The size check is fatal because the lines are
    // then read by index.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // Compared as text, not as parsed JSON, so the order of the members and the form of the
    // numbers are fixed too. A change to the run's play, rewards or goals also shows here, and
    // then `kSeed1Run` has to be taken anew.
    EXPECT_EQ(lines[0], kSeed1Run);
    const auto second = nlohmann::json::parse(lines[1]);
    const auto summary = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(second["run"], 2);
    EXPECT_EQ(second["coins_before"], 622) << "the wallet goes on from the first run";
    // The second run adds exactly its reward. The first does not fit this sum: its wallet goes
    // from 0 to 622 with a reward of 122.
    EXPECT_EQ(second["coins_after"], second["coins_before"].get<int>() + second["reward"].get<int>());
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["runs_played"], 2);
    // The first run's 5395 m is known from `kSeed1Run`, so the best is that or the second run's
    // distance, whichever is greater.
    EXPECT_EQ(summary["best_distance_m"], std::max(5395, second["distance_m"].get<int>()));
    EXPECT_EQ(summary["coins"], second["coins_after"]);
}

TEST_F(CommandLineTest, RunJsonTellsTheSessionsRuns) {
    const AppResult r = app({"run", "--json", "--runs", "2", "--date", "2027-01-05T10:00:00Z"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (int i = 0; i < 2; ++i) {
        const auto run = nlohmann::json::parse(lines[std::size_t(i)]);
        EXPECT_EQ(run["run"], i + 1);
        EXPECT_EQ(run["cause"], "zombie");
        EXPECT_EQ(run["trace"].get<std::string>().size(), 16u);
        EXPECT_GT(run["distance_m"].get<int>(), 0);
        // The reward is a lower bound, as a run can bring in other coins: in `kSeed1Run` the
        // wallet ends at 622, 500 above the reward.
        EXPECT_EQ(run["coins_after"].get<int>() >= run["coins_before"].get<int>() + run["reward"].get<int>(),
                  true);
    }
    const auto summary = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(summary["runs_played"], 2);
    EXPECT_EQ(summary["ok"], true);
    // A new player's session on another data dir plays the same runs.
    const AppResult again = hftest::runApp(
        {"run", "--json", "--runs", "2", "--date", "2027-01-05T10:00:00Z", "--data-dir", dataDir() + "2"});
    // The "2" makes a sibling folder, hence another new profile. Equal output shows that the same
    // date and options lead to the same runs, so nothing in it may depend on the real clock or on
    // the folder's path.
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, r.out);
}

TEST_F(CommandLineTest, RunsAreToldInTheChosenLanguageWithoutRawIds) {
    const AppResult r = app({"play", "--seed", "1", "--language", "French"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The same distance and trace as in `kSeed1Run`: the language changes names of things in the
    // game, not the run. The report's own sentences stay English while the achievement and the
    // weapon appear in French.
    EXPECT_TRUE(has(r.out, ", caught by a zombie head-on at 5,395 m, trace 08d0d9cfb8f9f633")) << r.out;
    EXPECT_TRUE(has(r.out, "achievements unlocked: Dans le maïs (not sent: signed out)")) << r.out;
    EXPECT_TRUE(has(r.out, "results: first weapon unlocked: Pistolet")) << r.out;
    EXPECT_TRUE(has(r.out, "next unlock: the ")) << r.out;
    // Internal names that must not reach the player, in the program's own spelling. The search is
    // case-sensitive, so "classic" as a mode name is no match for CLASSIC.
    for (const char* raw :
         {"achievement_", "zombieNode", "UnlockMissionWeapon", "FIRST_WEAPON_UNLOCK", "CLASSIC"})
        EXPECT_FALSE(has(r.out, raw)) << raw << " in\n" << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(CommandLineTest, InternalLinesNeedDebug) {
    // A profile from an earlier run, so that the start has something to say.
    ASSERT_EQ(app({"play", "--max-seconds", "3"}).status, 0);
    // The three calls differ in a single option, and the profile already exists for each.
    // `--verbose` adds to standard output, `--debug` adds internal lines to standard error, and
    // the plain call must leave standard error empty.
    const AppResult plain = app({"play", "--max-seconds", "3"});
    const AppResult verbose = app({"play", "--max-seconds", "3", "--verbose"});
    const AppResult debug = app({"play", "--max-seconds", "3", "--debug"});
    for (const AppResult* r : {&plain, &verbose, &debug}) EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(plain.err, "");
    EXPECT_FALSE(has(verbose.err, "STRING TABLE")) << verbose.err;
    EXPECT_TRUE(has(debug.err, "STRING TABLE")) << debug.err;
    EXPECT_TRUE(has(verbose.out, "  weapons: ")) << "verbose tells more of the run";
    EXPECT_FALSE(has(plain.out, "  weapons: "));
}

TEST_F(CommandLineTest, MenuFollowsTheGameIntoTheRunSceneAndRefusesAPressItCannotMake) {
    // A new player's Play: the first run starts at once, the auto-play plays it, and the mission
    // screen comes after the results.
    const AppResult mission = app({"menu", "--press", "PlayButton"});
    ASSERT_EQ(mission.status, 0) << mission.err;
    EXPECT_TRUE(has(mission.out, "the run: played by the auto-play, caught by a zombie head-on at "))
        << mission.out;
    EXPECT_TRUE(has(mission.out, "  results: score screen, ")) << mission.out;
    EXPECT_TRUE(has(mission.out, "scene: fenmarch_dynamic\npanel: MissionSets\nscreen: mission screen"))
        << mission.out;
    EXPECT_TRUE(has(mission.out, "  button buttons/ButtonNext\n")) << mission.out;

    // Next leads to the perks screen; its controls are listed and its Play plays the next run.
    const AppResult perks =
        app({"menu", "--press", "PlayButton", "--press", "Panels/Perk Panel - DOG/Toggle"});
    // The profile now holds a played run, so PlayButton opens the perks screen instead of starting
    // a run, and the DOG toggle is there to press.
    ASSERT_EQ(perks.status, 0) << perks.err;
    EXPECT_TRUE(has(perks.out, "screen: perks screen (PerksCanvas)")) << perks.out;
    EXPECT_TRUE(has(perks.out, "  button PlayButton\n")) << perks.out;
    EXPECT_TRUE(has(perks.out, "  button Panels/Perk Panel - DOG/Toggle  on")) << perks.out;

    // The same button is pressed twice with different effect: the first press goes from the menu
    // to the perks screen, the second starts the run. ButtonNext then leaves the mission screen
    // for the perks screen again.
    const AppResult again =
        app({"menu", "--press", "PlayButton", "--press", "PlayButton", "--press", "buttons/ButtonNext"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(has(again.out, "pressed PlayButton\npressed PlayButton\nthe run: ")) << again.out;
    EXPECT_TRUE(has(again.out, "pressed buttons/ButtonNext\n")) << again.out;
    EXPECT_TRUE(has(again.out, "screen: perks screen")) << again.out;

    // A press that no screen of the walk offers fails with the reason and the screen it was looked for on.
    const AppResult bogus = app({"menu", "--press", "PlayButton", "--press", "TotallyBogus"});
    // Status 1, not 2: the command line is well formed, and the failure is known only once the
    // walk gets there.
    EXPECT_EQ(bogus.status, 1);
    EXPECT_TRUE(has(bogus.err, "no control TotallyBogus on the screen")) << bogus.err;
    EXPECT_TRUE(has(bogus.out, "screen: perks screen")) << bogus.out;
    // A press is told only when it was made; the refused one appears on standard error alone.
    EXPECT_FALSE(has(bogus.out, "pressed TotallyBogus")) << bogus.out;
}

}  // namespace
