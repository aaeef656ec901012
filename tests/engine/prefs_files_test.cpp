// The preferences store across app restarts (two engines on one folder), damaged files, and
// the file helpers that stamp engine-clock write times.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "engine/Clock.h"
#include "engine/FaultyFileSystem.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/MemoryFileSystem.h"
#include "engine/Prefs.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class PrefsTest : public hftest::EngineFixture {
  protected:
    std::filesystem::path prefsFile() const { return defaultConfig().persistentDataPath / "prefs.json"; }
    void writeRaw(const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string readRaw(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // An app restart: the old engine shuts down, a new one starts on the same folders.
    void restart() { makeEngine(); }
};

TEST_F(PrefsTest, ValuesSurviveARestartExactly) {
    const std::string notUtf8("\xFF\xFE raw \x00 bytes", 14);
    Prefs::setString("#$&_CLOUDDATA_1", "{\"COINS\":5,\"name\":\"Zo\\u00eb\"}");
    Prefs::setString("unicode", "\xE2\x82\xAC \xF0\x9F\x98\x80");
    Prefs::setString("bytes", notUtf8);
    Prefs::setString("empty", "");
    Prefs::setInt("min", std::numeric_limits<int>::min());
    Prefs::setInt("max", std::numeric_limits<int>::max());
    Prefs::setFloat("tenth", 0.1f);
    Prefs::setFloat("tiny", std::numeric_limits<float>::denorm_min());
    Prefs::setFloat("inf", -std::numeric_limits<float>::infinity());
    Prefs::setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    restart();
    EXPECT_EQ(Prefs::getString("#$&_CLOUDDATA_1"), "{\"COINS\":5,\"name\":\"Zo\\u00eb\"}");
    EXPECT_EQ(Prefs::getString("unicode"), "\xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(Prefs::getString("bytes"), notUtf8);
    EXPECT_TRUE(Prefs::hasKey("empty"));
    EXPECT_EQ(Prefs::getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::getInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(Prefs::getFloat("tenth"), 0.1f);
    EXPECT_EQ(Prefs::getFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(Prefs::getFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Prefs::getFloat("nan")));
    EXPECT_FALSE(logContains("Prefs"));
}

TEST_F(PrefsTest, DeletesSurviveARestartToo) {
    Prefs::setInt("a", 1);
    Prefs::setInt("b", 2);
    Prefs::save();
    Prefs::deleteKey("a");
    restart();
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_EQ(Prefs::getInt("b"), 2);
    Prefs::deleteAll();
    restart();
    EXPECT_FALSE(Prefs::hasKey("b"));
}

TEST_F(PrefsTest, AKeyOfAnotherTypeReadsAsTheDefault) {
    Prefs::setString("s", "7");
    Prefs::setInt("i", 7);
    EXPECT_EQ(Prefs::getInt("s", -1), -1);
    EXPECT_EQ(Prefs::getFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(Prefs::getString("i", "none"), "none");
    EXPECT_EQ(Prefs::getString("missing", "none"), "none");
    Prefs::setFloat("s", 1.5f);
    EXPECT_EQ(Prefs::getString("s", "gone"), "gone") << "setting another type replaces the value";
    EXPECT_EQ(Prefs::getFloat("s"), 1.5f);
}

// The store on memory files, for crashes and faults at each step of a save.
class PrefsOnMemoryFilesTest : public hftest::EngineFixture {
  protected:
    void SetUp() override { restart(); }
    void restart() {
        auto cfg = defaultConfig();
        cfg.fileSystem = fs;
        makeEngine(cfg);
    }
    std::string path() const { return (defaultConfig().persistentDataPath / "prefs.json").string(); }
    std::string logPath() const { return path() + ".log"; }
    std::string contents(const std::string& p) const {
        auto bytes = fs->Contents(p);
        return {bytes.begin(), bytes.end()};
    }
    std::shared_ptr<MemoryFileSystem> fs = std::make_shared<MemoryFileSystem>();
};

TEST_F(PrefsOnMemoryFilesTest, TheFirstSaveWritesTheFileWholeAndLaterOnesAppendTheirChanges) {
    Prefs::setString("k", "v");
    EXPECT_FALSE(fs->HasFile(path())) << "nothing is written before save or shutdown";
    ASSERT_TRUE(Prefs::save());
    // A new text, synced, renamed over the file, then the folder synced: never written in place.
    const auto& ev = fs->Events();
    ASSERT_EQ(ev.size(), 5u);
    ASSERT_TRUE(ev[0].starts_with("open-write " + path() + ".tmp.")) << ev[0];
    const std::string tmp = ev[0].substr(std::string("open-write ").size());
    EXPECT_EQ(ev[1], "sync " + tmp);
    EXPECT_EQ(ev[2], "close " + tmp);
    EXPECT_EQ(ev[3], "rename " + tmp + " " + path());
    EXPECT_EQ(ev[4], "sync-dir " + defaultConfig().persistentDataPath.string());
    EXPECT_EQ(fs->SyncedContents(path()), fs->Contents(path()));
    EXPECT_EQ(fs->Files().size(), 1u) << "no temporary file is left";

    // The next saves append what changed to the log beside the file and sync it; the new log's
    // name is made durable once.
    const std::string file = contents(path());
    fs->ClearEvents();
    Prefs::setString("k", "w");
    ASSERT_TRUE(Prefs::save());
    const std::vector<std::string> created = {"open-write " + logPath(), "sync " + logPath(),
                                              "sync-dir " + defaultConfig().persistentDataPath.string()};
    EXPECT_EQ(fs->Events(), created);
    fs->ClearEvents();
    Prefs::setInt("n", 1);
    ASSERT_TRUE(Prefs::save());
    EXPECT_EQ(fs->Events(), std::vector<std::string>{"sync " + logPath()});
    EXPECT_EQ(contents(path()), file);
    EXPECT_EQ(fs->SyncedContents(logPath()), fs->Contents(logPath()));
    EXPECT_LT(contents(logPath()).size(), file.size());

    restart();
    EXPECT_EQ(Prefs::getString("k"), "w");
    EXPECT_EQ(Prefs::getInt("n"), 1);
}

// The first save of a session writes the values whole; the copy beside the file then holds the
// session before, written and synced before one folder sync makes both renames durable.
TEST_F(PrefsOnMemoryFilesTest, TheFirstSaveOfASessionKeepsTheSessionBeforeBesideTheFile) {
    Prefs::setInt("coins", 5);
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("coins", 9);
    ASSERT_TRUE(Prefs::save());
    restart();
    fs->ClearEvents();
    Prefs::setInt("coins", 10);
    ASSERT_TRUE(Prefs::save());
    std::vector<std::string> kinds;
    for (const std::string& e : fs->Events()) kinds.push_back(e.substr(0, e.find(' ')));
    const std::vector<std::string> expected = {"open-write", "sync",   "close",  "open-write", "sync",
                                               "close",      "rename", "rename", "sync-dir"};
    EXPECT_EQ(kinds, expected);
    EXPECT_TRUE(fs->Events()[6].ends_with(" " + path() + ".last")) << "the copy is renamed first";
    EXPECT_TRUE(fs->Events()[7].ends_with(" " + path()));
    EXPECT_NE(contents(path() + ".last").find("\"value\": 9"), std::string::npos)
        << contents(path() + ".last");
    for (const std::string& p : {path(), path() + ".last"})
        EXPECT_EQ(fs->SyncedContents(p), fs->Contents(p)) << p;
    EXPECT_EQ(fs->Files().size(), 3u) << "no temporary file is left";

    // The log named the file before: the next change starts it again.
    Prefs::setInt("coins", 11);
    ASSERT_TRUE(Prefs::save());
    restart();
    EXPECT_EQ(Prefs::getInt("coins"), 11);

    // The process dies before the new text replaces the file: the file and the copy stay whole.
    restart();
    Prefs::setInt("coins", 12);
    fs->CrashBeforeRename(path());
    EXPECT_FALSE(Prefs::save());
    engine_.reset();
    fs->Restart();
    restart();
    EXPECT_EQ(Prefs::getInt("coins"), 11);
}

// The copy is written out when no second name can be made, or when the file was not written
// by this store (it may never have been synced); a file this store wrote is linked.
TEST_F(PrefsOnMemoryFilesTest, TheCopyIsLinkedOnlyToAFileThisStoreWrote) {
    for (const bool linksFail : {false, true}) {
        SCOPED_TRACE(linksFail ? "links fail" : "links work");
        fs->FailLinks(linksFail);
        restart();
        Prefs::setInt("coins", Prefs::getInt("coins") + 1);
        ASSERT_TRUE(Prefs::save());
        const std::string before = contents(path());
        // A failed append leaves the log in doubt: the next save writes the file whole again.
        Prefs::setInt("coins", Prefs::getInt("coins") + 1);
        fs->FailNextWrite(3, logPath());
        EXPECT_FALSE(Prefs::save());
        fs->ClearEvents();
        ASSERT_TRUE(Prefs::save());
        EXPECT_EQ(contents(path() + ".last"), before);
        ASSERT_FALSE(fs->Events().empty());
        EXPECT_TRUE(fs->Events().front().starts_with((linksFail ? "open-write " : "link " + path() + " ") +
                                                     path() + ".last.tmp."))
            << fs->Events().front();
        for (const std::string& p : {path(), path() + ".last"})
            EXPECT_EQ(fs->SyncedContents(p), fs->Contents(p)) << p;
        for (const auto& f : fs->Files()) EXPECT_EQ(f.find(".tmp."), std::string::npos) << f << " is left";
    }
}

TEST_F(PrefsOnMemoryFilesTest, ASaveOfTheTextOnDiskWritesNothing) {
    Prefs::setInt("coins", 5);
    ASSERT_TRUE(Prefs::save());
    fs->ClearEvents();
    EXPECT_TRUE(Prefs::save());
    Prefs::setInt("coins", 5);  // set again to the same value
    EXPECT_TRUE(Prefs::save());
    EXPECT_TRUE(fs->Events().empty()) << fs->Events().front();

    // A store read from a whole file knows the file holds its text.
    restart();
    fs->ClearEvents();
    EXPECT_TRUE(Prefs::save());
    EXPECT_TRUE(fs->Events().empty()) << fs->Events().front();

    // Read from the copy beside a damaged file, the same text is written back over the damage.
    Prefs::setInt("coins", 6);
    ASSERT_TRUE(Prefs::save());
    engine_.reset();
    fs->SetContents(path(), {'{', '"'});
    restart();
    ASSERT_EQ(Prefs::getInt("coins"), 5) << "the copy beside the file holds the previous text";
    ASSERT_TRUE(Prefs::save());
    Log::clear();
    restart();
    EXPECT_EQ(Prefs::getInt("coins"), 5);
    EXPECT_FALSE(logContains("corrupt")) << "the file was written again";
}

TEST_F(PrefsOnMemoryFilesTest, ACrashOrAShortWriteDuringASaveKeepsTheSavedProfile) {
    Prefs::setInt("coins", 5);
    ASSERT_TRUE(Prefs::save());
    const std::string saved = contents(path());

    // A short write of the change: the save fails and says why; the file is untouched.
    Prefs::setInt("coins", 9);
    fs->FailNextWrite(7, logPath());
    EXPECT_FALSE(Prefs::save());
    EXPECT_NE(Prefs::store().lastSaveError(), "");
    EXPECT_EQ(contents(path()), saved);
    for (const auto& f : fs->Files()) EXPECT_EQ(f.find(".tmp."), std::string::npos) << f << " is left";

    // The process dies just before the new text would replace the file.
    fs->CrashBeforeRename(path());
    EXPECT_FALSE(Prefs::save());
    engine_.reset();  // its shutdown save finds the process gone
    fs->Restart();
    restart();
    EXPECT_EQ(Prefs::getInt("coins"), 5);
    EXPECT_FALSE(logContains("corrupt"));
    EXPECT_TRUE(Prefs::store().damage().empty()) << "a cut last change is a crash, not damage";

    Prefs::setInt("coins", 11);
    EXPECT_TRUE(Prefs::save());
    EXPECT_EQ(Prefs::store().lastSaveError(), "") << "a save that works clears the failure";
}

// Every byte of the log and of the file: the values read back are the new or the previous ones,
// a long text edited in place included.
TEST_F(PrefsOnMemoryFilesTest, ASaveCutAtAnyByteGivesBackTheNewOrThePreviousProfile) {
    std::string cloud = "{";
    for (int i = 0; i < 40; ++i) cloud += "\"stat" + std::to_string(i) + "\":" + std::to_string(i * 7) + ",";
    cloud += "\"COINS\":5}";
    std::string edited = cloud;
    edited.replace(edited.find("\"stat3\":21"), 11, "\"stat3\":1021");
    edited.replace(edited.find("\"COINS\":5"), 9, "\"COINS\":12345");
    edited.insert(1, "\"new\":true,");
    Prefs::setInt("runs", 1);
    Prefs::setString("#$&_CLOUDDATA_1", cloud);
    Prefs::setString("gone", "x");
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("runs", 2);
    Prefs::setFloat("volume", 0.5f);
    Prefs::setString("#$&_CLOUDDATA_1", edited);
    Prefs::deleteKey("gone");
    ASSERT_TRUE(Prefs::save());
    const auto check = [&](const std::string& file, std::size_t n) {
        const int runs = Prefs::getInt("runs");
        ASSERT_TRUE(runs == 1 || runs == 2) << file << " cut at byte " << n;
        EXPECT_EQ(Prefs::getString("#$&_CLOUDDATA_1"), runs == 1 ? cloud : edited) << file << " cut at " << n;
        EXPECT_EQ(Prefs::hasKey("gone"), runs == 1) << file << " cut at byte " << n;
        EXPECT_EQ(Prefs::hasKey("volume"), runs == 2) << file << " cut at byte " << n;
    };
    const auto log = fs->Contents(logPath());
    ASSERT_LT(log.size(), edited.size()) << "the edit is logged as its changed spans";
    for (std::size_t n = 0; n <= log.size(); ++n) {
        engine_.reset();
        fs->SetContents(logPath(), std::vector<std::uint8_t>(log.begin(), log.begin() + std::ptrdiff_t(n)));
        restart();
        check("log", n);
    }
    // The next session writes the values whole, the copy beside holding the ones before.
    engine_.reset();
    fs->SetContents(logPath(), log);
    restart();
    Prefs::setInt("runs", 1);
    Prefs::setString("#$&_CLOUDDATA_1", cloud);
    Prefs::setString("gone", "x");
    Prefs::deleteKey("volume");
    ASSERT_TRUE(Prefs::save());
    const auto whole = fs->Contents(path());
    for (std::size_t n = 0; n < whole.size(); ++n) {
        engine_.reset();
        fs->SetContents(path(), std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n)));
        restart();
        check("file", n);
    }
}

// A file of an earlier version (no log id) reads as before and becomes the new form on the
// first save; the changes after it go to the log.
TEST_F(PrefsOnMemoryFilesTest, AFileOfAnEarlierVersionLoadsAndTakesItsLogOnTheFirstSave) {
    engine_.reset();
    const std::string text =
        R"({"values":{"a":{"type":"int","value":7},"b":{"type":"string","value":"x"}},"version":1})";
    fs->SetContents(path(), std::vector<std::uint8_t>(text.begin(), text.end()));
    restart();
    EXPECT_EQ(Prefs::getInt("a"), 7);
    EXPECT_EQ(Prefs::getString("b"), "x");
    EXPECT_TRUE(Prefs::store().damage().empty());
    Prefs::setInt("a", 8);
    ASSERT_TRUE(Prefs::save());
    EXPECT_NE(contents(path()).find("\"log\""), std::string::npos);
    Prefs::setInt("a", 9);
    ASSERT_TRUE(Prefs::save());
    EXPECT_TRUE(fs->HasFile(logPath()));
    restart();
    EXPECT_EQ(Prefs::getInt("a"), 9);
    EXPECT_EQ(Prefs::getString("b"), "x");
}

// A log left from an earlier file (a crash after the file was written whole, before the log
// started again) is never read over the new file; a damaged record inside the log is reported
// and what came before it kept.
TEST_F(PrefsOnMemoryFilesTest, AStaleLogIsIgnoredAndADamagedOneReported) {
    Prefs::setInt("a", 1);
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("a", 2);
    ASSERT_TRUE(Prefs::save());
    const auto staleLog = fs->Contents(logPath());
    restart();
    Prefs::setInt("a", 3);
    ASSERT_TRUE(Prefs::save());  // whole: the old log now names an older file
    engine_.reset();
    fs->SetContents(logPath(), staleLog);
    restart();
    EXPECT_EQ(Prefs::getInt("a"), 3);
    // Back to 2, the value the stale log held: a new log, never the old one's id.
    Prefs::setInt("a", 2);
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("a", 4);
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("a", 5);
    ASSERT_TRUE(Prefs::save());
    engine_.reset();
    auto log = fs->Contents(logPath());
    const std::size_t records = log.size();
    log[records - 1] ^= 0x55;  // the last record: cut by a crash
    fs->SetContents(logPath(), log);
    restart();
    EXPECT_EQ(Prefs::getInt("a"), 4);
    EXPECT_TRUE(Prefs::store().damage().empty());
    engine_.reset();
    log[records - 1] ^= 0x55;
    log[16 + 9] ^= 0x55;  // inside the first record, with more after it
    fs->SetContents(logPath(), log);
    restart();
    EXPECT_EQ(Prefs::getInt("a"), 2);
    ASSERT_EQ(Prefs::store().damage().size(), 1u);
    EXPECT_NE(Prefs::store().damage()[0].find("damaged"), std::string::npos);
}

// Saves made by a frame's hooks: each is written at once, and the frame's end syncs them once.
class TwoSaves : public Behaviour {
    HF_BEHAVIOUR(TwoSaves, Behaviour)
  public:
    void update() override {
        Prefs::setInt("frame", Prefs::getInt("frame") + 1);
        ok = Prefs::save();
        Prefs::setString("later", "in the same frame");
        ok = Prefs::save() && ok;
    }
    bool ok = false;
};

TEST_F(PrefsOnMemoryFilesTest, SavesDuringAFrameAreSyncedOnceAtItsEnd) {
    // The log's fifth sync (the fourth frame's) fails, once.
    std::string why;
    auto faults = FaultyFileSystem::Parse("sync:prefs.json.log:EIO:5:1", why);
    ASSERT_TRUE(faults) << why;
    engine_.reset();
    auto cfg = defaultConfig();
    cfg.fileSystem = std::make_shared<FaultyFileSystem>(fs, *faults);
    makeEngine(cfg);
    Prefs::setInt("frame", 0);
    ASSERT_TRUE(Prefs::save());
    auto& saver = GameObject::create("saver").addComponent<TwoSaves>();
    for (int frame = 1; frame <= 3; ++frame) {
        fs->ClearEvents();
        eng().step();
        ASSERT_TRUE(saver.ok);
        int syncs = 0;
        for (const std::string& e : fs->Events()) syncs += e.starts_with("sync");
        EXPECT_EQ(syncs, frame == 1 ? 3 : 1)
            << "frame " << frame << ": a new log is synced with its folder at once";
        EXPECT_EQ(fs->SyncedContents(logPath()), fs->Contents(logPath())) << "frame " << frame;
    }
    // A sync that fails at the frame's end is a failed save, and the next one writes all again.
    eng().step();
    EXPECT_EQ(Prefs::store().failedSaves(), 1);
    EXPECT_NE(Prefs::store().lastSaveError().find("cannot sync"), std::string::npos)
        << Prefs::store().lastSaveError();
    eng().step();
    EXPECT_EQ(Prefs::store().lastSaveError(), "");
    engine_.reset();
    fs->Restart();
    restart();
    EXPECT_EQ(Prefs::getInt("frame"), 5);
    EXPECT_EQ(Prefs::getString("later"), "in the same frame");
}

// A full disk (the file seam's space fault): the saves that do not fit fail and say so, and
// what is read back is the last save that worked.
TEST_F(PrefsOnMemoryFilesTest, AFullDiskFailsTheSavesThatDoNotFitAndKeepsTheLastThatDid) {
    std::string why;
    auto faults = FaultyFileSystem::Parse("space:prefs.json*:1200", why);
    ASSERT_TRUE(faults) << why;
    engine_.reset();
    auto cfg = defaultConfig();
    cfg.fileSystem = std::make_shared<FaultyFileSystem>(fs, *faults);
    makeEngine(cfg);
    int saved = 0, failed = 0;
    for (int i = 1; i <= 40; ++i) {
        Prefs::setString("text", std::string(std::size_t(20 + i), char('a' + i % 26)));
        Prefs::setInt("n", i);
        if (Prefs::save()) {
            EXPECT_EQ(failed, 0) << "a save after a failed one fits no better";
            saved = i;
        } else {
            ++failed;
            EXPECT_NE(Prefs::store().lastSaveError().find("space"), std::string::npos)
                << Prefs::store().lastSaveError();
        }
    }
    ASSERT_GT(saved, 1);
    ASSERT_GT(failed, 0);
    engine_.reset();
    restart();
    EXPECT_EQ(Prefs::getInt("n"), saved);
    EXPECT_EQ(Prefs::getString("text"), std::string(std::size_t(20 + saved), char('a' + saved % 26)));
}

TEST_F(PrefsOnMemoryFilesTest, AReadOnlyEngineReportsDamageAndWritesNothing) {
    engine_.reset();
    fs->SetContents(path(), {'{', '"'});
    fs->ClearEvents();
    auto cfg = defaultConfig();
    cfg.fileSystem = fs;
    cfg.readOnlyData = true;
    makeEngine(cfg);
    EXPECT_FALSE(Prefs::hasKey("k"));
    EXPECT_FALSE(Prefs::store().damage().empty());
    Prefs::setInt("k", 1);
    EXPECT_FALSE(Prefs::save());
    engine_.reset();
    EXPECT_TRUE(fs->Events().empty()) << fs->Events().front();
    EXPECT_EQ(fs->Files().size(), 1u);
}

// A damaged file is kept aside and reported once: a file that does not read starts the store empty,
// a bad entry is skipped and the rest kept; the next save writes a fresh file.
TEST_F(PrefsTest, ADamagedFileIsKeptAsideWithWhatStillReads) {
    struct Case {
        std::string text;
        bool restKept;  // "b" and "c" read back
        std::string logged;
    };
    const std::string startsEmpty = "corrupt";
    const Case cases[] = {
        {"{\"version\":1,\"values\":{\"k\":{\"type\":\"string\",\"val", false, startsEmpty},
        {"[1, 2, 3]", false, startsEmpty},
        {"{\"version\":1,\"values\":{\"k\":{\"type\":\"int\",\"value\":\"seven\"}}}", false, startsEmpty},
        {"{\"version\":1,\"values\":{\"k\":{\"type\":\"int\",\"value\":4294967296}}}", false, startsEmpty},
        {"{\"version\":1,\"values\":{\"k\":{\"type\":\"colour\",\"value\":1}}}", false, startsEmpty},
        {std::string("\0\0\0", 3), false, startsEmpty},
        {"{\"version\":1,\"values\":{\"k\":{\"type\":\"int\",\"value\":\"seven\"},"
         "\"b\":{\"type\":\"int\",\"value\":2},\"c\":{\"type\":\"string\",\"value\":\"x\"}}}",
         true, "skipped a bad entry for key k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine_.reset();
        std::filesystem::remove_all(defaultConfig().persistentDataPath);
        std::filesystem::create_directories(defaultConfig().persistentDataPath);
        writeRaw(prefsFile(), c.text);
        restart();
        Log::clear();
        EXPECT_FALSE(Prefs::hasKey("k"));
        const auto expectRest = [&] {
            EXPECT_EQ(Prefs::hasKey("b"), c.restKept);
            EXPECT_EQ(Prefs::getInt("b"), c.restKept ? 2 : 0);
            EXPECT_EQ(Prefs::getString("c"), c.restKept ? "x" : "");
        };
        expectRest();
        EXPECT_TRUE(logContains(c.logged));
        EXPECT_EQ(Prefs::store().damage().size(), 1u);
        auto copy = prefsFile();
        copy += ".corrupt";
        EXPECT_EQ(readRaw(copy), c.text);
        Prefs::setInt("k", 3);
        restart();
        EXPECT_EQ(Prefs::getInt("k"), 3) << "a fresh file replaces the damaged one";
        expectRest();
    }
}

TEST_F(PrefsTest, ASecondCorruptFileDoesNotOverwriteTheFirstCopy) {
    for (const char* text : {"first", "second"}) {
        engine_.reset();
        writeRaw(prefsFile(), text);
        restart();
        Prefs::hasKey("x");
    }
    auto first = prefsFile(), second = prefsFile();
    first += ".corrupt";
    second += ".corrupt.1";
    EXPECT_EQ(readRaw(first), "first");
    EXPECT_EQ(readRaw(second), "second");
}

class FilesTest : public hftest::EngineFixture {};

TEST_F(FilesTest, WritesReadBackAndKeepTheMachinesModificationTime) {
    const auto p = Paths::persistentDataPath() / "notes.bin";
    EXPECT_FALSE(Files::exists(p));
    ASSERT_TRUE(Files::writeAll(p, std::string("ab\0c", 4)));
    EXPECT_TRUE(Files::exists(p));
    EXPECT_EQ(Files::readAll(p), std::string("ab\0c", 4));
    ASSERT_TRUE(Files::append(p, "de"));
    EXPECT_EQ(Files::readAll(p), std::string("ab\0cde", 6));
    // The simulated clock starts at 2026-01-01 here; the file has the machine's time.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    ASSERT_TRUE(Files::lastWriteUtc(p));
    EXPECT_LE(std::llabs(*Files::lastWriteUtc(p) - now), 60'000) << "within a minute of the machine's clock";
}

TEST_F(FilesTest, FailuresComeBackAsValuesAndAreLogged) {
    const auto missing = Paths::persistentDataPath() / "no" / "such" / "file";
    EXPECT_EQ(Files::readAll(missing), std::nullopt);
    EXPECT_FALSE(Files::writeAll(missing, "x"));
    EXPECT_FALSE(Files::append(missing, "x"));
    EXPECT_EQ(Files::lastWriteUtc(missing), std::nullopt);
    EXPECT_TRUE(logContains("Files: cannot"));
}

TEST_F(FilesTest, FoldersComeFromTheConfigAndExist) {
    EXPECT_EQ(Paths::persistentDataPath(), defaultConfig().persistentDataPath);
    for (const auto* p : {&Paths::persistentDataPath(), &Paths::dataPath(), &Paths::temporaryCachePath()})
        EXPECT_TRUE(std::filesystem::is_directory(*p)) << *p;
}

}  // namespace
