// The preferences store across app restarts (two engines on one folder), damaged files, and
// the file helpers that stamp engine-clock write times.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/Clock.h"
#include "engine/Files.h"
#include "engine/Log.h"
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

TEST_F(PrefsTest, SaveWritesTheFileAtomically) {
    Prefs::setString("k", "v");
    EXPECT_FALSE(std::filesystem::exists(prefsFile())) << "nothing is written before save or shutdown";
    EXPECT_TRUE(Prefs::save());
    EXPECT_TRUE(std::filesystem::exists(prefsFile()));
    auto tmp = prefsFile();
    tmp += ".tmp";
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST_F(PrefsTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string damaged[] = {
        "{\"version\":1,\"values\":{\"k\":{\"type\":\"string\",\"val",
        "[1, 2, 3]",
        "{\"version\":1,\"values\":{\"k\":{\"type\":\"int\",\"value\":\"seven\"}}}",
        "{\"version\":1,\"values\":{\"k\":{\"type\":\"int\",\"value\":4294967296}}}",
        "{\"version\":1,\"values\":{\"k\":{\"type\":\"colour\",\"value\":1}}}",
        std::string("\0\0\0", 3),
    };
    for (const auto& text : damaged) {
        engine_.reset();
        std::filesystem::remove_all(defaultConfig().persistentDataPath);
        std::filesystem::create_directories(defaultConfig().persistentDataPath);
        writeRaw(prefsFile(), text);
        restart();
        Log::clear();
        EXPECT_FALSE(Prefs::hasKey("k"));
        EXPECT_TRUE(logContains("corrupt")) << text;
        auto copy = prefsFile();
        copy += ".corrupt";
        EXPECT_EQ(readRaw(copy), text);
        Prefs::setInt("k", 3);
        restart();
        EXPECT_EQ(Prefs::getInt("k"), 3) << "a fresh file replaces the damaged one";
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

TEST_F(FilesTest, WritesStampTheEngineClockAndReadBack) {
    const auto p = Paths::persistentDataPath() / "Shared.storage";
    EXPECT_FALSE(Files::exists(p));
    ASSERT_TRUE(Files::writeAll(p, std::string("ab\0c", 4)));
    EXPECT_TRUE(Files::exists(p));
    EXPECT_EQ(Files::readAll(p), std::string("ab\0c", 4));
    EXPECT_EQ(Files::lastWriteUtc(p), 1767225600000);

    eng().advanceUtc(7 * 86400.0);
    EXPECT_EQ(Files::lastWriteUtc(p), 1767225600000) << "the stamp stays until the next write";
    ASSERT_TRUE(Files::append(p, "de"));
    EXPECT_EQ(Files::readAll(p), std::string("ab\0cde", 6));
    EXPECT_EQ(Files::lastWriteUtc(p), Clock::utcMillis());
    EXPECT_EQ(Files::lastWriteUtc(p), 1767225600000 + 7 * 86'400'000LL);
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
