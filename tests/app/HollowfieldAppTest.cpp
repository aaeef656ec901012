// The hollowfield program as users run it: each case starts the built binary on a temporary
// data dir and checks what it printed, its exit status and what it left on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using hftest::AppResult;
using hftest::runApp;

using hftest::has;
using hftest::readFile;
using hftest::writeFile;

// prefs.json holding the given texts under the profile keys.
std::string prefsWith(const std::map<std::string, std::string>& texts) {
    // Starting from an explicit object keeps "values" as {} when no texts are given, where a
    // default json value would print null. One pair k, t gives
    // {"values":{"k":{"type":"string","value":"t"}},"version":1}.
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [k, v] : texts) values[k] = {{"type", "string"}, {"value", v}};
    return nlohmann::json{{"version", 1}, {"values", values}}.dump();
}

// GoogleTest builds a new fixture for each test, so tests share no profile, while the calls within
// one test work on the same data dir. The fixture only names that folder and does not create it,
// which lets a test check whether the program did.
class AppTest : public ::testing::Test {
  protected:
    fs::path data() const { return tmp_.path() / "data"; }
    std::string dataDir() const { return data().string(); }
    AppResult play(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"play", "--data-dir", dataDir()};
        args.insert(args.end(), more.begin(), more.end());
        // The temporary folder is also the working directory, so a file written to a relative path
        // lands there and not in the build tree.
        return runApp(args, tmp_.path().string());
    }
    AppResult dump() { return runApp({"profile", "dump", "--data-dir", dataDir()}); }
    hftest::TempDir tmp_;
};

// Each mistake must end with status 2, a message naming it and the usage line on standard error,
// and nothing on standard output.
TEST_F(AppTest, MistakesOnTheCommandLineAreRefusedWithAUsageLine) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // An option is not swallowed as a value: in "--seed --runs 2" it is --seed that lacks one. 30
    // February has the right shape for a date but is no real day, so checking the shape alone
    // would not pass.
    const std::vector<Case> cases = {
        {{"play", "--bogus"}, "unknown option --bogus"},
        {{"play", "--seed"}, "--seed needs a value"},
        {{"play", "--seed", "--runs", "2"}, "--seed needs a value"},
        {{"play", "--runs", "1", "--runs", "2"}, "--runs is given more than once"},
        {{"play", "extra"}, "unexpected word 'extra'"},
        {{"--frames", "2000000000"}, "--frames needs a whole number from 0 to 1000000"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--language", "Klingon"}, "--language must be one of English (en), French (fr), German (de)"},
        {{"--language", "es"}, "--language must be one of"},
        {{"storage"}, "'storage' needs a command word: 'storage dump'"},
        {{"storage", "dump"}, "missing FILE"},
        {{"fly"}, "unknown command 'fly'"},
        {{"--date", "2026-02-30T00:00:00Z"}, "--date needs a UTC time"},
        {{"--date", "yesterday"}, "--date needs a UTC time"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The data dir goes last, so "play --seed" really runs as "play --seed --data-dir DIR",
        // and the missing value has to be noticed from the option that follows.
        args.insert(args.end(), {"--data-dir", dataDir()});
        const AppResult r = runApp(args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_TRUE(has(r.err, "usage: hollowfield")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(data())) << "a refused command line touches no data dir";

    // This case stands outside the table because the loop adds a --data-dir of its own to every
    // entry.
    const AppResult empty = runApp({"play", "--data-dir", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_TRUE(has(empty.err, "--data-dir needs a folder")) << empty.err;
}

TEST_F(AppTest, VersionAndCommandHelpAnswerWithoutBootingTheGame) {
    const AppResult v = runApp({"--version", "--data-dir", dataDir()});
    EXPECT_EQ(v.status, 0);
    // regex_match has to cover the whole output, so an extra line before or after the version
    // fails the test.
    EXPECT_TRUE(std::regex_match(v.out, std::regex("hollowfield [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << v.out;
    EXPECT_FALSE(fs::exists(data())) << "no session is counted";

    const AppResult h = runApp({"play", "--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_TRUE(has(h.out, "usage: hollowfield play")) << h.out;
    EXPECT_TRUE(has(h.out, "[--seed N]")) << h.out;
    // The words "storage dump" mark the full command list: they must be missing from the help of
    // play and present in the general help below.
    EXPECT_FALSE(has(h.out, "storage dump")) << "the command's own help, not the list";

    const AppResult all = runApp({"--help"});
    EXPECT_EQ(all.status, 0);
    EXPECT_TRUE(has(all.out, "storage dump")) << all.out;
}

TEST_F(AppTest, ALanguageIsChosenByNameOrCode) {
    // The name, the short code and the full tag must all lead to the same language line.
    for (const char* l : {"French", "fr", "fr-FR"}) {
        const AppResult r = runApp({"--language", l, "--frames", "5", "--data-dir", dataDir()});
        EXPECT_EQ(r.status, 0) << l << r.err;
        EXPECT_TRUE(has(r.out, "language: French (fr-FR)")) << l << r.out;
    }
}

TEST_F(AppTest, ADataDirThatIsAFileOrCannotBeMadeIsAClearError) {
    writeFile(data(), "not a folder");
    // Both ways of starting are tried, with the play command and with bare options, since each has
    // to check the folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"play", "--runs", "1"}, std::vector<std::string>{"--frames", "1"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--data-dir", dataDir()});
        AppResult r = runApp(all);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(has(r.err, "data dir " + dataDir() + " is not a folder")) << r.err;
        // The last argument is the data dir's value. Pointing it below a plain file gives a path
        // that cannot be created, and the system's own reason has to reach the user.
        all.back() = dataDir() + "/below";
        r = runApp(all);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(has(r.err, "data dir " + dataDir() + "/below: Not a directory")) << r.err;
    }
}

// The run is played to its end in spite of the failed save, so the failure must show in the
// report, on standard error and in the exit status.
TEST_F(AppTest, ASaveThatCannotBeWrittenIsReportedAndFailsTheCommand) {
    // The new profile cannot replace prefs.json (a folder stands in its place; root may write
    // anywhere, so a read-only folder would not stop it).
    fs::create_directories(data() / "prefs.json" / "in-the-way");
    const AppResult r = play({"--runs", "1"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "statistics not saved: cannot write " + (data() / "prefs.json").string()))
        << r.out;
    EXPECT_FALSE(has(r.out, "statistics saved")) << r.out;
    EXPECT_TRUE(has(r.err, "statistics not saved")) << r.err;

    if (::geteuid() != 0) {
        fs::remove_all(data());
        fs::create_directories(data());
        // Read and execute without write lets the program enter and list the folder but create
        // nothing in it.
        fs::permissions(data(), fs::perms::owner_read | fs::perms::owner_exec);
        const AppResult ro = play({"--runs", "1"});
        // The rights come back before the checks, so whatever the folder holds can be deleted
        // again even if a check fails.
        fs::permissions(data(), fs::perms::owner_all);
        EXPECT_EQ(ro.status, 1) << ro.out << ro.err;
        EXPECT_TRUE(has(ro.out, "statistics not saved: cannot write")) << ro.out;
    }
}

// The saved text claims version 2. The program must start new tables, keep the old text under the
// same key with ".bad" added, and still save the run.
TEST_F(AppTest, ACloudTextOfANewerVersionIsSetAsideAndTheNewTablesAreSaved) {
    fs::create_directories(data());
    const std::string newer = "{\"#$&_VERSION\":2,\"PLAYTHROUGHS\":40}";
    writeFile(data() / "prefs.json", prefsWith({{"#$&_CLOUDDATA_1", newer}}));
    const AppResult r = play({"--runs", "1", "--verbose"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "statistics saved")) << r.out;
    std::size_t notes = 0;
    // The search resumes one character past each hit, so every occurrence is counted once; the
    // note must appear a single time and not on each read of the profile.
    for (std::size_t at = 0; (at = r.err.find("written by a newer version", at)) != std::string::npos; ++at)
        ++notes;
    EXPECT_EQ(notes, 1u) << r.err;

    const AppResult d = dump();
    ASSERT_EQ(d.status, 0) << d.err;
    const auto doc = nlohmann::json::parse(d.out);
    // The count starts afresh at 1 in the new tables, while the 40 stays readable in the text set
    // aside.
    EXPECT_EQ(doc["#$&_CLOUDDATA_1"]["timesFinished"], 1) << d.out;
    EXPECT_EQ(doc["#$&_CLOUDDATA_1.bad"]["PLAYTHROUGHS"], 40) << "the newer text is kept";
}

TEST_F(AppTest, ResourcesAreFoundBesideTheProgramOrGivenAndAMissingTableFails) {
    // Installed layout: bin/hollowfield and share/hollowfield.
    const fs::path prefix = tmp_.path() / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share");
    // The program is copied so that its own location leads to the share folder made here.
    fs::copy_file(HF_APP_PATH, prefix / "bin" / "hollowfield");
    fs::copy(HF_RESOURCES_DIR, prefix / "share" / "hollowfield", fs::copy_options::recursive);
    const std::string installed = (prefix / "bin" / "hollowfield").string();
    const std::vector<std::string> shortRun = {"play", "--runs",     "1",      "--max-seconds",
                                               "5",    "--data-dir", dataDir()};
    // runProgram is used because runApp would start the built binary and not this copy.
    const AppResult ok = hftest::runProgram(installed, shortRun);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(has(ok.out, "run 1: mode classic")) << ok.out;

    // Without them: a clear error.
    fs::remove_all(prefix / "share");
    const AppResult none = hftest::runProgram(installed, shortRun);
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(has(none.err, "no shipped resources in")) << none.err;

    // A resources folder that lacks a table the game reads.
    const fs::path partial = tmp_.path() / "partial";
    fs::copy(HF_RESOURCES_DIR, partial, fs::copy_options::recursive);
    fs::remove(partial / "weapon_data.xml");
    // This folder exists and holds the other tables, so the failure is status 1 with the table's
    // name, unlike the status 2 for a folder without resources above.
    const AppResult missing = play({"--runs", "1", "--max-seconds", "5", "--resources", partial.string()});
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_TRUE(has(missing.err, "the shipped table \"weapon_data\" is missing or unreadable"))
        << missing.err;
}

TEST_F(AppTest, ASecondInstanceOnTheSameDataDirStopsAtOnce) {
    AppResult second;
    bool asked = false;
    pid_t first = 0;
    // The second program is started from inside the callback, while the first still has most of
    // its 200 runs to play and holds the data dir. Output of the first is not read meanwhile, and
    // it gets its interrupt only after the second has ended.
    const AppResult r = runApp({"play", "--runs", "200", "--data-dir", dataDir()}, {},
                               [&](const std::string& line, pid_t pid) {
                                   // The colon keeps "run 10:" from matching, and the flag stops
                                   // later lines from starting yet another program.
                                   if (asked || !line.starts_with("run 1:")) return;
                                   asked = true;
                                   first = pid;
                                   second = runApp({"play", "--runs", "1", "--data-dir", dataDir()});
                                   ::kill(pid, SIGINT);
                               });
    ASSERT_TRUE(asked) << r.out << r.err;
    EXPECT_EQ(second.status, 3);
    // The message must name the first program's process id, which the callback took from the
    // runner.
    EXPECT_TRUE(has(second.err, "data dir " + dataDir() + " is in use by process " + std::to_string(first)))
        << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(r.status, 130);
}

// The signal is sent only once a save has been reported, so at least one run is certain to be on
// disk. The 200 runs leave plenty to interrupt.
TEST_F(AppTest, AnInterruptFinishesTheRunSavesAndPrintsTheSummary) {
    bool sent = false;
    std::vector<std::string> lines;
    const AppResult r = runApp({"play", "--runs", "200", "--verbose", "--data-dir", dataDir()}, {},
                               [&](const std::string& line, pid_t pid) {
                                   lines.push_back(line);  // each line arrives while the program runs
                                   // Further runs may print the same line before the program
                                   // stops; the flag keeps the signal to one.
                                   if (!sent && line.starts_with("  statistics saved")) {
                                       sent = true;
                                       ::kill(pid, SIGINT);
                                   }
                               });
    ASSERT_TRUE(sent) << r.out;
    // 130 is 128 + 2, the number of SIGINT. The runner reports the same value for a program killed
    // by the signal, so the summary line is what proves an orderly end.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("summary: [0-9]+ of 200 runs played \\(interrupted\\)")))
        << r.out;
    const AppResult d = dump();
    ASSERT_EQ(d.status, 0) << d.err;
    // More runs may have finished before the signal took effect, hence at least one and not
    // exactly one.
    EXPECT_GE(nlohmann::json::parse(d.out)["#$&_CLOUDDATA_1"]["timesFinished"].get<int>(), 1);
}

TEST_F(AppTest, TheDateIsPinnedOrTheMachinesAndFilesKeepRealTimes) {
    const AppResult a = play({"--runs", "1", "--date", "2026-03-01T10:00:00Z"});
    ASSERT_EQ(a.status, 0) << a.err;
    const auto now = fs::file_time_type::clock::now();
    // A file stamped with the pinned game date would be far from the machine's clock; the absolute
    // value allows for small differences in either direction.
    const auto age = now - fs::last_write_time(data() / "prefs.json");
    EXPECT_LT(std::chrono::abs(age), std::chrono::hours(1)) << "the file has the machine's time";

    // The same seed, save and date give the same trace.
    const std::string firstData = dataDir();
    // Moving the first save away makes the second play start without a profile too, as the trace
    // depends on the save as well as on the date.
    fs::rename(data(), tmp_.path() / "first");
    const AppResult b = play({"--runs", "1", "--date", "2026-03-01T10:00:00Z"});
    ASSERT_EQ(b.status, 0) << b.err;
    const std::regex trace("trace ([0-9a-f]{16})");
    // The matches point into a.out and b.out, so both results have to stay alive until the
    // comparison.
    std::smatch ma, mb;
    ASSERT_TRUE(std::regex_search(a.out, ma, trace));
    ASSERT_TRUE(std::regex_search(b.out, mb, trace));
    EXPECT_EQ(ma[1], mb[1]);
}

TEST_F(AppTest, SmallReportsSayWhatTheyMean) {
    const AppResult m = play({"--runs", "1", "--mode", "massacre"});
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_TRUE(has(m.out, ", best kills ")) << m.out;
    const AppResult c = play({"--runs", "1"});
    EXPECT_TRUE(has(c.out, ", best distance ")) << c.out;

    // The storage file comes from the plays above. The last call reads the same file without a key
    // option and succeeds, which shows that the refusal is due to the given key and not to a
    // damaged file.
    const AppResult wrong =
        runApp({"storage", "dump", (data() / "Shared.storage").string(), "--key-hex", "00112233"});
    EXPECT_EQ(wrong.status, 1) << wrong.err;
    EXPECT_TRUE(has(wrong.err, "signature does not match")) << wrong.err;
    const AppResult right = runApp({"storage", "dump", (data() / "Shared.storage").string()});
    EXPECT_EQ(right.status, 0) << right.err;
}

TEST_F(AppTest, ProfileDumpNeverWritesAndAlwaysPrintsValidRedactedJson) {
    fs::create_directories(data());
    const std::string guid = "3f2c9a1e-7b4d-4e8a-9c21-5d6e7f8a9b0c";
    // The cloud text holds an escaped control character, which the dump has to escape again to
    // stay valid JSON. The local text breaks off in the middle, so the identifier in it must be
    // hidden without the text being parsed.
    const std::string text =
        prefsWith({{"#$&_CLOUDDATA_1", "{\"#$&_VERSION\":1,\"name\":\"a\\u0001b\",\"sessionCount\":4}"},
                   {"#$&_LOCALDATA_1", "{\"GUID\":\"" + guid + "\",\"cut"}});
    // One more entry of the wrong type.
    std::string damaged = text;
    // The searched text is 10 characters long, so the entry lands just behind the opening brace;
    // its trailing comma is valid because other entries follow.
    damaged.insert(damaged.find("\"values\":{") + 10, "\"odd\":{\"type\":\"int\",\"value\":\"x\"},");
    writeFile(data() / "prefs.json", damaged);
    const auto before = fs::last_write_time(data() / "prefs.json");

    const AppResult d = dump();
    EXPECT_EQ(d.status, 1) << "damage is reported";
    EXPECT_TRUE(has(d.err, "skipped a bad entry for key odd")) << d.err;
    // With false as the last argument, bad JSON gives a discarded value and no exception, so the
    // check below can fail with the output shown.
    const auto doc = nlohmann::json::parse(d.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << d.out;
    // The literal is split because "\x01b" would be read as one hex escape that takes in the b.
    EXPECT_EQ(doc["#$&_CLOUDDATA_1"]["name"],
              "a\x01"
              "b");
    EXPECT_EQ(doc["#$&_CLOUDDATA_1"]["sessionCount"], 4) << "a count is no identifier";
    EXPECT_FALSE(has(d.out, guid)) << d.out;
    EXPECT_TRUE(has(doc["#$&_LOCALDATA_1"].get<std::string>(), "characters")) << d.out;

    EXPECT_EQ(readFile(data() / "prefs.json"), damaged);
    // The time is checked besides the bytes, since rewriting the file with the same content would
    // change only the time.
    EXPECT_EQ(fs::last_write_time(data() / "prefs.json"), before);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(data())) files.push_back(e.path().filename().string());
    // The exact list also rules out a lock, backup or temporary file left behind.
    EXPECT_EQ(files, std::vector<std::string>{"prefs.json"}) << "nothing is added";
}

// The two perks cost 200 together. The first play has 250 coins and pays, leaving 50 plus its
// reward; the second has too few and must start without perks, charging nothing.
TEST_F(AppTest, PerksAreChargedAtRunStartAndTheWalletIsKept) {
    fs::create_directories(data());
    writeFile(data() / "prefs.json",
              prefsWith({{"#$&_CLOUDDATA_1", "{\"#$&_VERSION\":1,\"PLAYTHROUGHS\":3,\"PERK_TOKENS\":250}"}}));
    // The groups are, in order, coins before, perks charged, an optional note, the reward and
    // coins after.
    const std::regex line(
        "  wallet: (\\d+) coins? before, perks charged ([A-Za-z_,]+)(.*), run reward (\\d+) coins?, (\\d+) "
        "coins? after");
    std::vector<int> before, after;
    std::vector<std::string> charged, notes;
    for (int i = 0; i < 2; ++i) {
        const AppResult r = play({"--perks", "SKIP_AHEAD,DOG", "--max-seconds", "20"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
        before.push_back(std::stoi(m[1]));
        charged.push_back(m[2]);
        notes.push_back(m[3]);
        after.push_back(std::stoi(m[5]));
        EXPECT_EQ(after.back(), before.back() - (i == 0 ? 200 : 0) + std::stoi(m[4])) << r.out;
    }
    EXPECT_EQ(before[0], 250);
    EXPECT_EQ(charged[0], "SKIP_AHEAD,DOG");
    // The second start reads the saved wallet, which cannot pay for two perks any more.
    EXPECT_EQ(before[1], after[0]);
    // The second half of the test depends on this: the first reward has to stay below 150, which
    // the limit of 20 seconds helps to ensure.
    ASSERT_LT(after[0], 200);
    EXPECT_EQ(charged[1], "none");
    EXPECT_TRUE(has(notes[1], "not taken: 200 coins needed")) << notes[1];
    // One unknown name refuses the whole command, even beside a perk that exists.
    const AppResult bad = play({"--perks", "SKIP_AHEAD,JETPACK"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(has(bad.err, "unknown perk 'JETPACK'")) << bad.err;
}

TEST_F(AppTest, MissionGoalsAreReportedPerRunAndKeptAcrossInvocations) {
    // Group 1 holds the completed goals in quotes or the word none, group 2 the optional mission
    // note and group 3 the mission level.
    const std::regex line(
        "  missions: goals completed (none|\"[^\\n]*\")(, mission completed)?, mission level (\\d+)");
    std::vector<std::string> completed;
    for (int i = 0; i < 2; ++i) {
        const AppResult r = play({"--runs", "1"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
        completed.push_back(m[1]);
        // The level counts from 0 while the mission screen counts from 1, so level 0 here goes
        // with "mission 1" below.
        EXPECT_EQ(m[3], "0");
        // The mission screen after the results, as the player leaves it: the first mission, open.
        std::smatch screen;
        ASSERT_TRUE(std::regex_search(r.out, screen, std::regex("  mission screen: (.*)"))) << r.out;
        EXPECT_TRUE(
            has(screen[1], "no after-mission popup, 0 coins paid; mission 1, reward +100 coins; goals: "))
            << screen[1];
        // The screen shows the goal in capitals, unlike the report line, and must still mark it
        // done in the second round, when the run itself no longer completes it.
        EXPECT_TRUE(has(screen[1], "\"RUN 4,000M IN TOTAL\" done")) << screen[1];
    }
    // The first run reaches the 4000 m of the first mission's distance goal; the next
    // invocation finds it achieved and does not count it again.
    EXPECT_TRUE(has(completed[0], "\"Run 4,000m in total\"")) << completed[0];
    EXPECT_FALSE(has(completed[1], "Run 4,000m in total")) << completed[1];
}

}  // namespace
