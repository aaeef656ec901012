// What the program does when its files go wrong: damaged or missing tables, a save that cannot be
// read or written, damaged journals, full disks, links and modes in the data dir, and kills at any
// moment. File-system faults are injected through the program's file seam
// (HOLLOWFIELD_FILE_FAULTS); everything else is done to real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "support/EngineFixture.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using hftest::AppResult;
using hftest::runApp;

using hftest::has;
using hftest::readFile;
using hftest::writeFile;
// Uses lstat, so a symbolic link gives its own mode and not that of its target. The mask 07777
// keeps the permission, set-id and sticky bits and drops the file type. A failed lstat gives 0,
// which matches none of the modes the tests expect, so a missing file fails the check.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// An environment variable for the programs started while it lives.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    // The variable is removed, not put back to an earlier value. Open a scope around just the
    // program starts that should see it, and count on the name being unset afterwards.
    ~ScopedEnv() { ::unsetenv(name_); }

  private:
    // Just the pointer is kept, so the name has to outlive the object. The tests pass string
    // literals.
    const char* name_;
};

// The lifetime run count the last "statistics saved" line of a play reported; -1 without one.
int lifetimeRuns(const std::string& out) {
    // Static, so the pattern is compiled once. The loop overwrites the count at each match: output
    // reporting runs 1, 2 and then 3 gives 3.
    static const std::regex line("lifetime: runs (\\d+)");
    int runs = -1;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        runs = std::stoi((*it)[1]);
    return runs;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own temporary
// folder and no data dir in it. Programs started within one test share that data dir, which is how
// a later start sees what an earlier one saved.
class ReliabilityTest : public ::testing::Test {
  protected:
    fs::path data() const { return tmp_.path() / "data"; }
    std::string dataDir() const { return data().string(); }
    AppResult app(std::vector<std::string> args) {
        // The data dir goes after the caller's arguments, so the command name stays first. Tests
        // that need a program without it, such as the storage dump of a given file, call runApp
        // directly.
        args.insert(args.end(), {"--data-dir", dataDir()});
        return runApp(args, tmp_.path().string());
    }
    AppResult play(std::vector<std::string> more = {}) {
        // --verbose: the statistics saved are part of the run's story.
        std::vector<std::string> args = {"play", "--verbose", "--date", "2027-01-05T10:00:00Z"};
        // Extra options follow the fixed ones and come before the data dir that app() adds. The
        // fixed date keeps the day of play the same whenever the tests are run.
        args.insert(args.end(), more.begin(), more.end());
        return app(args);
    }
    // The last argument turns parse exceptions off: text that is not JSON comes back as a
    // discarded value instead of throwing out of the test.
    nlohmann::json prefs() { return nlohmann::json::parse(readFile(data() / "prefs.json"), nullptr, false); }
    hftest::TempDir tmp_;
};

// ---- data lost

TEST_F(ReliabilityTest, ATableThatDoesNotLoadAsWrittenStopsTheGameBeforeAnythingIsSaved) {
    // A first good play gives the profile something to lose. Without it the comparison at the end
    // of each case would prove little.
    ASSERT_EQ(play().status, 0);
    // The profile as the game reads it, and the files that hold it.
    const auto saved = [&] {
        return app({"profile", "dump"}).out + readFile(data() / "prefs.json") +
               readFile(data() / "prefs.json.log");
    };
    const std::string before = saved();
    // Makes sure the snapshot really holds a mission. Otherwise two snapshots that both lack
    // missions would compare equal and the test would pass for nothing.
    ASSERT_TRUE(has(before, "ACTIVE_GOAL_0"));
    const fs::path shipped = HF_RESOURCES_DIR;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        std::string table;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const fs::path& r) { fs::remove(r / "micro_goals_data.xml"); }, "micro_goals_data"},
        {"cut to 300 bytes", [](const fs::path& r) { fs::resize_file(r / "micro_goals_data.xml", 300); },
         "micro_goals_data"},
        {"an empty folder",
         [](const fs::path& r) {
             fs::remove_all(r);
             fs::create_directories(r);
         },
         "coin_store_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path resources = tmp_.path() / "resources";
        // Each case damages a fresh copy, so damage does not add up from one case to the next and
        // the shipped folder itself is never touched.
        fs::remove_all(resources);
        fs::copy(shipped, resources, fs::copy_options::recursive);
        c.damage(resources);
        const AppResult r = play({"--resources", resources.string()});
        // The branch is picked from what the damage left on disk. Deleting or cutting one table
        // leaves the other files, so status 1 and the table's name are expected; the emptied
        // folder gives status 2.
        if (fs::is_empty(resources)) {
            // A folder with none of the tables is no resources folder: refused as a usage fault.
            EXPECT_EQ(r.status, 2) << r.out << r.err;
            EXPECT_TRUE(has(r.err, "no shipped resources in")) << r.err;
        } else {
            EXPECT_EQ(r.status, 1) << r.out << r.err;
            EXPECT_TRUE(has(r.err, "the shipped table \"" + c.table + "\" is missing or unreadable"))
                << r.err;
        }
        // The line "run 1:" is printed when a run is played, so its absence shows that the game
        // stopped before playing.
        EXPECT_FALSE(has(r.out, "run 1:")) << r.out;
        EXPECT_EQ(saved(), before) << "the missions are kept";
    }
}

TEST_F(ReliabilityTest, ASaveThatCannotBeReadIsRefusedAndLeftAsItIs) {
    ASSERT_EQ(play().status, 0);
    // Two plays bring the lifetime count to 2, so the play at the end of the test has to report 3.
    // A save that was quietly started afresh would report 1.
    ASSERT_EQ(play().status, 0);
    const std::string saved = readFile(data() / "prefs.json");
    const std::string last = readFile(data() / "prefs.json.last");
    ASSERT_FALSE(last.empty());
    // Two different failures: in the first the file cannot be opened at all, in the second it
    // opens and the read itself fails. Both must lead to a refusal, not to a new profile.
    for (const std::string faults : {"open-read:prefs.json:EACCES", "read:prefs.json:EIO"}) {
        SCOPED_TRACE(faults);
        // Lives for one turn of the loop. After the last turn the fault is gone, and the final
        // play reads the same save normally.
        ScopedEnv env("HOLLOWFIELD_FILE_FAULTS", faults);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"play"}, {"run", "--frames", "10"}}) {
            const AppResult r = app(command);
            EXPECT_EQ(r.status, 2) << r.out << r.err;
            EXPECT_TRUE(has(r.err, "cannot use the save")) << r.err;
            EXPECT_FALSE(has(r.out, "run 1:")) << r.out;
        }
        const AppResult d = app({"profile", "dump"});
        EXPECT_EQ(d.status, 2) << d.err;
        EXPECT_TRUE(has(d.err, "cannot read the save")) << d.err;
        EXPECT_EQ(readFile(data() / "prefs.json"), saved);
        EXPECT_EQ(readFile(data() / "prefs.json.last"), last);
        // A failed read says nothing about the content, so the save must not be set aside as
        // damaged. The file prefs.json.corrupt is expected when the text itself is bad, as in the
        // damage test below.
        EXPECT_FALSE(fs::exists(data() / "prefs.json.corrupt"));
    }
    // Readable again, the same save goes on.
    const AppResult r = play();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lifetimeRuns(r.out), 3) << r.out;
}

TEST_F(ReliabilityTest, ASaveAboveTheSizeLimitIsRefusedAndKept) {
    fs::create_directories(data());
    // The string is 9 * 1048576 = 9437184 characters long. The document is otherwise well-formed
    // JSON with a version and a typed value, so its size is what gets it refused.
    nlohmann::json big = {
        {"version", 1}, {"values", {{"huge", {{"type", "string"}, {"value", std::string(9u << 20, 'x')}}}}}};
    writeFile(data() / "prefs.json", big.dump());
    const auto size = fs::file_size(data() / "prefs.json");
    const AppResult r = play();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(has(r.err, "more than the")) << r.err;
    EXPECT_EQ(fs::file_size(data() / "prefs.json"), size);
    // The refused file must not reach the backup either, where it would take the place of a good
    // copy.
    EXPECT_FALSE(fs::exists(data() / "prefs.json.last"));
}

TEST_F(ReliabilityTest, DamageInsideTheProfileFallsBackToTheLastGoodCopyAndKeepsIt) {
    // Starting from an empty data dir, play number i must report i lifetime runs. This also leaves
    // a backup behind for the damaged save to fall back to.
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(lifetimeRuns(play().out), i);
    // One byte of the cloud table's text, inside an outer file that still parses.
    nlohmann::json doc = prefs();
    std::string& cloud = doc["values"]["#$&_CLOUDDATA_1"]["value"].get_ref<std::string&>();
    // The inner table now opens with '[' and still closes with '}', so it no longer parses. The
    // outer document is written out again by the JSON library and stays valid, which means only a
    // check of the inner text can find the damage.
    cloud[0] = '[';
    writeFile(data() / "prefs.json", doc.dump());
    const AppResult r = play();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "loaded the last good copy prefs.json.last")) << r.err;
    // The copy is the save before the last one: this run counts on from it, never from zero.
    const int runs = lifetimeRuns(r.out);
    // The backup can hold the profile from before or after the third run was counted. With 2 runs
    // in it this play reports 3, with 3 runs it reports 4. A profile started from nothing would
    // report 1.
    EXPECT_GE(runs, 3);
    EXPECT_LE(runs, 4);
    EXPECT_TRUE(fs::exists(data() / "prefs.json.corrupt"));
    // The copy is never replaced by the damaged text, and the save goes on from there.
    const auto lastCloud = [&] {
        const nlohmann::json last =
            nlohmann::json::parse(readFile(data() / "prefs.json.last"), nullptr, false);
        return last["values"]["#$&_CLOUDDATA_1"]["value"].get<std::string>();
    };
    // An undamaged table starts with '{' and the damaged one with '[', so the first character
    // tells which of the two the backup holds. It is looked at again after the next play, because
    // that play saves too.
    EXPECT_EQ(lastCloud().front(), '{');
    const AppResult next = play();
    EXPECT_EQ(lifetimeRuns(next.out), runs + 1) << next.out;
    EXPECT_EQ(lastCloud().front(), '{');
}

// The offset of the journal's last record: after the previous record's end ('#', 20 signature
// bytes, '\n').
std::size_t lastRecordStart(const std::string& j) {
    // Starts at size - 2 to pass over the newline that closes the last record itself. For a
    // newline at p, the 20 signature bytes fill p - 20 to p - 1, so the '#' must stand at p - 21.
    // Checking both keeps a stray newline byte inside a record from being taken for its end.
    for (std::size_t p = j.size() - 2; p > 25; --p)
        if (j[p] == '\n' && j[p - 21] == '#') return p + 1;
    // No earlier record end was found, so the journal holds a single record. Records begin at
    // offset 4, the same place where one of the damage cases below overwrites the first marker.
    return 4;
}

TEST_F(ReliabilityTest, ADamagedLastJournalRecordIsReportedAndKept) {
    ASSERT_EQ(play().status, 0);
    const fs::path journal = data() / "Shared.storage";
    const std::string whole = readFile(journal);
    const std::size_t start = lastRecordStart(whole);
    // Checks that the helper really landed on a record's '&' marker. If the journal layout
    // changed, the damage below would hit some other byte and the cases would no longer test what
    // they name.
    ASSERT_EQ(whole[start], '&');
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // The lambdas use the offset found in the whole journal. It stays right because each case
    // works on a copy of the same length.
    const std::vector<Case> cases = {
        {"its marker", [&](std::string& j) { j[start] = 'x'; }},
        {"a zeroed tail",
         [&](std::string& j) { std::fill(j.begin() + std::ptrdiff_t(start), j.end(), '\0'); }},
        {"the first record's marker", [](std::string& j) { j[4] = 'x'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = whole;
        c.damage(damaged);
        const fs::path file = tmp_.path() / "damaged.storage";
        writeFile(file, damaged);
        const AppResult d = runApp({"storage", "dump", file.string()});
        EXPECT_EQ(d.status, 1) << d.err;
        // A replay that ends at the end of the file is the normal finish, so giving that as the
        // reason would hide the damage.
        EXPECT_FALSE(has(d.err, "replay ended: end of file")) << d.err;
        EXPECT_TRUE(d.out.ends_with("\n")) << d.out;
    }
    // The cases above dump a copy outside the data dir. Here the game itself starts on a damaged
    // journal: it must still play with status 0, and the .bad file must match the damaged bytes
    // exactly.
    std::string damaged = whole;
    damaged[start] = 'x';
    writeFile(journal, damaged);
    ASSERT_EQ(play().status, 0);
    EXPECT_EQ(readFile(data() / "Shared.storage.bad"), damaged) << "the game keeps the damaged file";
}

// ---- wrong reports

TEST_F(ReliabilityTest, SavesThatFailFailRunAndMenuToo) {
    // A save is written to a temporary file first and then renamed over prefs.json. The pattern
    // ends in * because the temporary name goes on after .tmp, as in prefs.json.tmp.4194305.1.
    ScopedEnv env("HOLLOWFIELD_FILE_FAULTS", "open-write:prefs.json.tmp*:EROFS");
    const AppResult run = app({"run", "--runs", "1"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(has(run.err, "the profile was not saved: cannot write")) << run.err;
    const AppResult menu = app({"menu", "--press", "SettingsButton", "--press", "Schemes/TiltButton"});
    EXPECT_EQ(menu.status, 1) << menu.out << menu.err;
    EXPECT_TRUE(has(menu.err, "the profile was not saved")) << menu.err;
}

TEST_F(ReliabilityTest, ASaveIsReportedAsTheFileSystemAnsweredIt) {
    // Every third save of prefs.json fails once, the saves after it work.
    ScopedEnv env("HOLLOWFIELD_FILE_FAULTS", "rename:prefs.json:ENOSPC:3:1;rename:prefs.json:ENOSPC:9:1");
    const AppResult r = play({"--runs", "3"});
    // Matches a failure message with nothing but spaces after the colon. A failed save may be
    // reported here, but never without its reason.
    EXPECT_FALSE(std::regex_search(r.out, std::regex("statistics not saved: *\n"))) << r.out;
    EXPECT_EQ(r.status, 0) << "the last save worked: " << r.out << r.err;
    EXPECT_EQ(lifetimeRuns(r.out), 3) << r.out;
    const nlohmann::json dumped = nlohmann::json::parse(app({"profile", "dump"}).out, nullptr, false);
    // The count is read back from disk by a separate program, so it shows what was really saved
    // and not just what the play printed.
    EXPECT_EQ(dumped["#$&_CLOUDDATA_1"]["timesFinished"], 3);
}

TEST_F(ReliabilityTest, ProfileDumpReadsAsTheGameReads) {
    fs::create_directories(data());
    const auto prefsWith = [](const std::string& cloud) {
        nlohmann::json values = {{"#$&_CLOUDDATA_1", {{"type", "string"}, {"value", cloud}}}};
        return nlohmann::json{{"version", 1}, {"values", values}}.dump();
    };
    // 65 opening and 65 closing brackets are balanced and valid JSON, so this text is turned down
    // for how deep it nests and not for its syntax.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    // In order: half of a surrogate pair, a number too large for a double, NaN, which JSON does
    // not have, nesting that is too deep, text after the end, and another version number. The last
    // one parses without trouble, so its version alone gets it discarded. In every case the dump
    // must end with status 1 and still print valid JSON.
    const std::vector<std::string> discarded = {
        R"({"#$&_VERSION":1,"a":"\ud800"})", R"({"#$&_VERSION":1,"a":1e400})",
        R"({"#$&_VERSION":1,"a":NaN})",      "{\"#$&_VERSION\":1,\"a\":" + deep + "}",
        R"({"#$&_VERSION":1} junk)",         R"({"#$&_VERSION":2,"PERK_TOKENS":5})",
    };
    for (const std::string& text : discarded) {
        SCOPED_TRACE(text);
        writeFile(data() / "prefs.json", prefsWith(text));
        const AppResult d = app({"profile", "dump"});
        EXPECT_EQ(d.status, 1) << d.out << d.err;
        EXPECT_FALSE(nlohmann::json::parse(d.out, nullptr, false).is_discarded()) << d.out;
    }
    // A whole one: the wallet and the pending coins are shown.
    nlohmann::json values = {
        {"#$&_CLOUDDATA_1", {{"type", "string"}, {"value", R"({"#$&_VERSION":1,"PERK_TOKENS":734})"}}},
        {"#$&_LOCALDATA_1", {{"type", "string"}, {"value", R"({"#$&_VERSION":1,"PENDING_TOKENS":70})"}}}};
    writeFile(data() / "prefs.json", nlohmann::json{{"version", 1}, {"values", values}}.dump());
    const AppResult d = app({"profile", "dump"});
    EXPECT_EQ(d.status, 0) << d.err;
    const nlohmann::json doc = nlohmann::json::parse(d.out, nullptr, false);
    // In prefs.json each table is a string that contains JSON. The dump shows it unpacked, which
    // is why the wallet can be reached here as a plain member.
    EXPECT_EQ(doc["#$&_CLOUDDATA_1"]["PERK_TOKENS"], 734) << d.out;
    EXPECT_EQ(doc["#$&_LOCALDATA_1"]["PENDING_TOKENS"], 70) << d.out;

    // A data dir that is a file.
    fs::remove_all(data());
    writeFile(data(), "not a folder");
    const AppResult file = app({"profile", "dump"});
    EXPECT_EQ(file.status, 2);
    EXPECT_TRUE(has(file.err, "is not a folder")) << file.err;
}

TEST_F(ReliabilityTest, JournalWriteFailuresFailTheCommand) {
    {
        // The block ends the injected fault before the second half, which needs none: there a real
        // folder stands at the journal's path, so the journal cannot be written as a file.
        ScopedEnv env("HOLLOWFIELD_FILE_FAULTS", "write:Shared.storage*:ENOSPC");
        const AppResult r = play();
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(has(r.err, "the storage journal was not written")) << r.err;
    }
    fs::remove_all(data());
    fs::create_directories(data() / "Shared.storage");
    const AppResult r = play();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "the storage journal was not written")) << r.err;
}

TEST_F(ReliabilityTest, AFullDiskLeavesNoCutAnalyticsLine) {
    ASSERT_EQ(play({"--runs", "2"}).status, 0);
    const auto before = fs::file_size(data() / "analytics.jsonl");
    // Room for part of the next session's lines only.
    ScopedEnv env("HOLLOWFIELD_FILE_FAULTS", "space:analytics.jsonl:10000");
    const AppResult r = play({"--runs", "2"});
    EXPECT_EQ(r.status, 0) << "analytics are no save: " << r.err;
    std::istringstream lines(readFile(data() / "analytics.jsonl"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    // An empty file would pass the loop above without a single check, so at least one line is
    // required.
    EXPECT_GT(count, 0);
    EXPECT_LE(fs::file_size(data() / "analytics.jsonl"), before + 10000u);
}

// analytics.jsonl moves aside at its size, keeping the file before. Each session here writes its
// lines in one batch at its end, and two of them pass the size: after four sessions the two files
// hold the last two sessions, whole lines in order, and nothing older.
TEST_F(ReliabilityTest, TheAnalyticsFileRotatesAtItsSizeKeepingThePreviousOne) {
    // Small enough that a few short sessions make the file move aside.
    ScopedEnv env("HOLLOWFIELD_ANALYTICS_ROTATE_BYTES", "15000");
    const fs::path current = data() / "analytics.jsonl", previous = data() / "analytics.jsonl.1";
    std::vector<std::uintmax_t> sessionBytes;
    for (int session = 1; session <= 4; ++session) {
        const auto before = fs::exists(current) ? fs::file_size(current) : 0;
        ASSERT_EQ(play().status, 0);
        const auto after = fs::file_size(current);
        sessionBytes.push_back(after > before ? after - before : after);
    }
    ASSERT_TRUE(fs::exists(previous));
    EXPECT_FALSE(fs::exists(data() / "analytics.jsonl.2")) << "one previous file is kept";
    // Index 3 is the fourth session and index 2 the third. Equal sizes mean that each file holds
    // its session whole and nothing besides.
    EXPECT_EQ(fs::file_size(current), sessionBytes[3]);
    EXPECT_EQ(fs::file_size(previous), sessionBytes[2]);
    for (const fs::path& p : {previous, current}) {
        std::istringstream text(readFile(p));
        int gameEnds = 0;
        for (std::string line; std::getline(text, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << p << ": " << line;
            gameEnds += j["provider"] == "engine" && j["name"] == "Game End";
        }
        EXPECT_EQ(gameEnds, 1) << p << " holds one session";
    }

    // Zero, a negative number, and a number followed by a letter: the whole text has to be a
    // positive number. Each one is refused before a run is played.
    for (const std::string value : {"0", "-5", "12k"}) {
        ScopedEnv wrong("HOLLOWFIELD_ANALYTICS_ROTATE_BYTES", value);
        const AppResult r = play();
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_TRUE(has(r.err, "is not a positive number of bytes")) << r.err;
        EXPECT_FALSE(has(r.out, "run 1:")) << r.out;
    }
    for (const std::string value : {"0", "-5", "2s"}) {
        ScopedEnv wrong("HOLLOWFIELD_HTTP_STALL_SECONDS", value);
        const AppResult r = play();
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_TRUE(
            has(r.err, "HOLLOWFIELD_HTTP_STALL_SECONDS: '" + value + "' is not a positive number of seconds"))
            << r.err;
        EXPECT_FALSE(has(r.out, "run 1:")) << r.out;
    }
}

TEST_F(ReliabilityTest, APauseThatCannotBeTakenIsRefusedOnTheCommandLine) {
    const AppResult r = play({"--pause-at", "0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "--pause-at needs a whole number of seconds from 1")) << r.err;
    // The option is checked before the data dir is made, so a mistyped command leaves nothing
    // behind.
    EXPECT_FALSE(fs::exists(data()));
}

TEST_F(ReliabilityTest, AnInterruptAroundTheResultsReportsTheWalletTheSaveHolds) {
    // Lines printed at different moments around the end of a run, so the interrupt meets the coins
    // at different stages of being saved. The leading spaces belong to the output and are needed
    // for the prefix to match.
    for (const char* at : {"run 1:", "  hud at death:", "  results: score screen", "  wallet:"}) {
        SCOPED_TRACE(at);
        fs::remove_all(data());
        bool sent = false;
        const AppResult r = runApp({"play", "--verbose", "--runs", "3", "--data-dir", dataDir()},
                                   tmp_.path().string(), [&](const std::string& line, pid_t pid) {
                                       // The callback sees every line of output, and with three
                                       // runs the same prefix can come again. The flag sends one
                                       // interrupt only, and the assertion below fails the case if
                                       // the line never came.
                                       if (sent || !line.starts_with(at)) return;
                                       sent = true;
                                       ::kill(pid, SIGINT);
                                   });
        ASSERT_TRUE(sent) << r.out;
        // 130 is 128 + 2, the shell's convention for a program ended by SIGINT.
        EXPECT_EQ(r.status, 130) << r.err;
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(r.out, m, std::regex("quit: wallet (\\d+) coins(, (\\d+) coins pending)?")))
            << r.out;
        const int wallet = std::stoi(m[1]);
        // The pending part of the line is optional. "quit: wallet 120 coins, 35 coins pending"
        // gives 120 and 35; "quit: wallet 120 coins" leaves group 3 unmatched and counts as 0
        // pending.
        const int pending = m[3].matched ? std::stoi(m[3]) : 0;
        const nlohmann::json doc = nlohmann::json::parse(app({"profile", "dump"}).out, nullptr, false);
        EXPECT_EQ(doc["#$&_CLOUDDATA_1"].value("PERK_TOKENS", 0), wallet) << r.out;
        EXPECT_EQ(doc["#$&_LOCALDATA_1"].value("PENDING_TOKENS", 0), pending) << r.out;
        // A run whose coins wait for the next start never reads as a run that earned none.
        if (pending > 0) {
            EXPECT_FALSE(has(r.out, "run reward 0,")) << r.out;
        }
    }
}

// ---- files and permissions

TEST_F(ReliabilityTest, LeftoverTemporaryFilesOfDeadProcessesGo) {
    fs::create_directories(data());
    // Above the largest process id Linux hands out: never a live process.
    const std::vector<std::string> stale = {"prefs.json.tmp.4194305.1", "prefs.json.last.tmp.4194305.2"};
    for (const auto& name : stale) writeFile(data() / name, "half a save");
    // Starts like a temporary save but has no process id after .tmp, so the cleanup must leave it
    // alone.
    writeFile(data() / "prefs.json.tmp.notes", "not ours");
    ASSERT_EQ(play().status, 0);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(data() / name)) << name;
    EXPECT_TRUE(fs::exists(data() / "prefs.json.tmp.notes"));
}

TEST_F(ReliabilityTest, TheDataDirIsTheOwnersAndSavesKeepTheirMode) {
    ASSERT_EQ(play().status, 0);
    ASSERT_EQ(play().status, 0);
    EXPECT_EQ(modeOf(data()), 0700u);
    for (const char* name :
         {"prefs.json", "prefs.json.last", "Shared.storage", "analytics.jsonl", "hollowfield.lock"})
        EXPECT_EQ(modeOf(data() / name), 0600u) << name;
    // 0640 differs from the 0600 that new files get. A save replaces the file by renaming a new
    // one over it, so the old mode is lost unless it is carried over, and this play would show
    // that.
    for (const char* name : {"prefs.json", "prefs.json.last", "Shared.storage"})
        fs::permissions(data() / name, fs::perms(0640));
    ASSERT_EQ(play().status, 0);
    for (const char* name : {"prefs.json", "prefs.json.last", "Shared.storage"})
        EXPECT_EQ(modeOf(data() / name), 0640u) << name;
}

TEST_F(ReliabilityTest, SymbolicLinksInTheDataDirAreNeverFollowed) {
    fs::create_directories(data());
    const fs::path victim = tmp_.path() / "victim";
    for (const char* name : {"hollowfield.lock", "prefs.json"}) {
        SCOPED_TRACE(name);
        writeFile(victim, "keep me");
        fs::create_symlink(victim, data() / name);
        const AppResult r = play();
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_TRUE(has(r.err, "symbolic link")) << r.err;
        EXPECT_EQ(readFile(victim), "keep me");
        // The link is removed so that the next name is tested alone and is not refused because of
        // this one.
        fs::remove(data() / name);
    }
    // Here the exit status is left open: what counts is that the target's text stays as it was.
    fs::create_symlink(victim, data() / "analytics.jsonl");
    play();
    EXPECT_EQ(readFile(victim), "keep me") << "no line is appended through the link";
}

TEST_F(ReliabilityTest, InspectingCommandsMakeNoFolderOfTheirOwn) {
    // No temporary folder can be made: a command that needs none still works.
    const fs::path notAFolder = tmp_.path() / "tmp-is-a-file";
    writeFile(notAFolder, "x");
    ScopedEnv env("TMPDIR", notAFolder.string());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"ui", "tree"}, {"tables", "weapons"}}) {
        const AppResult r = app(command);
        EXPECT_EQ(r.status, 0) << command[0] << ": " << r.err;
        EXPECT_FALSE(fs::exists(data())) << command[0];
    }
    // On a player's data dir the tree reads it and changes nothing.
    ASSERT_EQ(app({"menu", "--press", "SettingsButton", "--press", "SoundButton/SoundToggle"}).status, 0);
    const std::string saved = readFile(data() / "prefs.json");
    // Counts the entries in the folder. Comparing the save's text would not notice a new file
    // lying beside it, such as a lock or a backup.
    const auto files = std::distance(fs::directory_iterator(data()), fs::directory_iterator());
    const AppResult r = app({"ui", "tree"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(data() / "prefs.json"), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), files);
}

// ---- crashes

TEST_F(ReliabilityTest, KillsAtAnyMomentLoseNothingAndNothingGoesBack) {
    // A fixed seed makes the delays repeat from one test run to the next, so a failing delay can
    // be tried again.
    std::mt19937 random(20270105);
    // The figures found after the previous kill. Each later kill is compared with them, so a
    // counter that falls back at any point is caught.
    int lastRuns = 0, lastSessions = 0, lastProfileSessions = 0, booted = 0;
    // Hands its results back through references because the ASSERT macros can only be used in a
    // function returning void. A failed ASSERT leaves just this lambda; the loop around it goes
    // on.
    const auto counters = [&](int& runs, int& sessions, int& profileSessions) {
        const AppResult d = app({"profile", "dump"});
        ASSERT_EQ(d.status, 0) << "the profile is whole: " << d.err;
        const nlohmann::json doc = nlohmann::json::parse(d.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << d.out;
        // A kill before the first cloud save leaves a profile without that table.
        const nlohmann::json cloud = doc.value("#$&_CLOUDDATA_1", nlohmann::json::object());
        runs = cloud.value("timesFinished", 0);
        profileSessions = cloud.value("sessionCount", 0);
        const AppResult j = runApp({"storage", "dump", (data() / "Shared.storage").string()});
        ASSERT_EQ(j.status, 0) << "the journal is whole: " << j.err;
        const nlohmann::json keys = nlohmann::json::parse(j.out, nullptr, false);
        ASSERT_FALSE(keys.is_discarded()) << j.out;
        sessions = keys.contains("param:sc") ? keys["param:sc"]["v"].get<int>() : 0;
    };
    for (int kill = 0; kill < 8; ++kill) {
        const int delayMs = std::uniform_int_distribution<int>(150, 2500)(random);
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(delayMs) + " ms");
        bool ranOne = false;
        std::thread killer;
        const AppResult r = hftest::runProgram(
            HF_APP_PATH, {"play", "--runs", "50", "--data-dir", dataDir()}, tmp_.path().string(),
            [&](const std::string& line, pid_t) { ranOne |= line.starts_with("run 1:"); },
            [&](pid_t pid) {
                killer = std::thread([pid, delayMs] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                    ::kill(pid, SIGKILL);
                });
            });
        // The thread is started from the callback that receives the process id, and it has to be
        // joined on every path: destroying a std::thread that is still joinable ends the whole
        // test program.
        killer.join();
        // A program ended by the signal reports 128 + 9 = 137. Any other status means that it
        // finished first, and there is no kill to judge.
        if (r.status != 128 + SIGKILL) continue;  // it ended before the kill
        if (!fs::exists(data())) {
            // Killed before the boot made the data folder: nothing was saved, so nothing is lost.
            EXPECT_FALSE(ranOne);
            EXPECT_EQ(lastSessions, 0);
            continue;
        }
        booted += ranOne;
        int runs = 0, sessions = 0, profileSessions = 0;
        counters(runs, sessions, profileSessions);
        EXPECT_GE(runs, lastRuns);
        EXPECT_GE(sessions, lastSessions);
        EXPECT_GE(profileSessions, lastProfileSessions);
        if (ranOne) {
            // The session has to be on disk before its first run is reported, so a kill at any
            // time after that line must find the counter raised.
            EXPECT_GT(sessions, lastSessions) << "a session that played a run is counted";
        }
        lastRuns = runs, lastSessions = sessions, lastProfileSessions = profileSessions;
    }
    const AppResult r = app({"run", "--frames", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("session count: (\\d+)"))) << r.out;
    EXPECT_GT(std::stoi(m[1]), lastSessions);
    // Each killed start that had reported a run counted one session, and this start adds its own.
    // If 5 of the 8 got that far, the count must be at least 6.
    EXPECT_GE(std::stoi(m[1]), booted + 1);
}

// ---- small

TEST_F(ReliabilityTest, RepeatRunsKeepEveryGoalsProgress) {
    ASSERT_EQ(play({"--runs", "2"}).status, 0);
    // The game's own log lines (--debug) too: a goal with nothing done yet is saved as no keys.
    const AppResult again = play({"--runs", "2", "--debug"});
    // The second play starts from the goals that the first one saved, including those with no
    // progress yet.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(has(again.err, "No Profile value for goal")) << again.err;
}

}  // namespace
