/*
 * Runs storageDump against real files in a temporary folder and checks its three results: the exit
 * code, the JSON and the status line. WriteSample builds a signed journal through the Journal
 * writer, tests may then add raw bytes or replace the file, and Dump captures both streams for
 * comparison. Exit code 0 goes with a journal that verified to its end, 1 with one that stopped
 * early but still printed what it had, and 2 with a file or key that could not be used at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/storage/Journal.h"
#include "core/storage/KeyValueStorage.h"
#include "core/storage/StorageDump.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace Tavlin::Core::Storage {
namespace {

using Bytes = std::vector<uint8_t>;

class StorageDumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders, which matters because TearDown deletes the whole folder.
        folder = std::filesystem::temp_directory_path() /
                 ("hf-dump-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        file = (folder / "Shared.storage").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteSample() {
        // The journal gets a raw pointer to the zone, so the zone is declared first and destroyed
        // last.
        FixedTimeZone utc(0);
        Journal journal(file, KeyValueStorageConfig::DefaultSigningKey(),
                        {RealFileSystem().get(), SystemRandom().get(), &utc});
        auto writer = journal.OpenWrite(true);
        auto add = [&](const char* command, const char* key, std::vector<Value> args) {
            ASSERT_EQ(writer->AddCommand(command, key, args), AppendResult::Appended);
        };
        // Two records for one key: replay must keep the later value, so the dump shows -5 and not
        // 1.
        add("SSET", "a:int", {Value(1)});
        add("SSET", "a:int", {Value(-5)});
        add("SSET", "b:text", {Value("\xC3\xA9\"\n")});
        add("LBLK", "c:list",
            {Value(true), Value(u'x'), Value(0.1f), Value(1e20),
             Value(std::numeric_limits<uint64_t>::max())});
        // Arguments alternate name and value. The names go in as z, y, x, while the expected JSON
        // has them as x, y, z, so the test also covers the sorting.
        add("DBLK", "d:dict",
            {Value("z"), Value(*Decimal::Parse("1.50")), Value("y"),
             Value(*DateTime::FromParts(2024, 1, 2, 3, 4, 5, 0, DateTimeKind::Utc)), Value("x"),
             Value(std::numeric_limits<double>::quiet_NaN())});
        // This is -(2^53 + 1), which a double cannot hold, so printing it through one would change
        // the last digit.
        add("SSET", "e:int64", {Value(int64_t(-9007199254740993))});
        add("SSET", "gone", {Value(0)});
        add("REM", "gone", {});
        ASSERT_TRUE(writer->Dispose());
    }

    void Append(const Bytes& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    int Dump(std::optional<std::string> keyHex = std::nullopt) {
        // Both streams are emptied first, so a test that dumps twice compares the output of the
        // latest call alone.
        out.str("");
        err.str("");
        return storageDump(file, std::move(keyHex), out, err);
    }

    std::filesystem::path folder;
    std::string file;
    std::ostringstream out, err;
};

// Keys stand in byte order and "gone" is absent because its REM record came last. Text is escaped
// to plain ASCII, the Single prints as 0.1 without the extra digits of its double form, and NaN is
// quoted because JSON has no such number.
const char* const kSampleJson =
    "{\"a:int\":{\"t\":\"Int32\",\"v\":-5},"
    "\"b:text\":{\"t\":\"String\",\"v\":\"\\u00e9\\\"\\u000a\"},"
    "\"c:list\":{\"t\":\"List\",\"v\":[{\"t\":\"Boolean\",\"v\":true},{\"t\":\"Char\",\"v\":\"x\"},"
    "{\"t\":\"Single\",\"v\":0.1},{\"t\":\"Double\",\"v\":1e+20},{\"t\":\"UInt64\",\"v\":"
    "18446744073709551615}]},"
    "\"d:dict\":{\"t\":\"Dictionary\",\"v\":{\"x\":{\"t\":\"Double\",\"v\":\"NaN\"},"
    "\"y\":{\"t\":\"DateTime\",\"v\":\"01/02/2024 03:04:05\"},\"z\":{\"t\":\"Decimal\",\"v\":\"1.50\"}}},"
    "\"e:int64\":{\"t\":\"Int64\",\"v\":-9007199254740993}}\n";

TEST_F(StorageDumpTest, PrintsTheReplayedKeySpaceAsTaggedJson) {
    WriteSample();
    std::ifstream before(file, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(before)), {});

    EXPECT_EQ(Dump(), 0);
    EXPECT_EQ(out.str(), kSampleJson);
    EXPECT_EQ(err.str(), "records verified: 8, bytes skipped: 0, replay ended: end of file\n");

    EXPECT_EQ(Dump("6b3da1580ec7924f21b67a"), 0);  // the configured key, given explicitly
    EXPECT_EQ(out.str(), kSampleJson);

    // Reading changes nothing on disk.
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), original);
    // One entry means the dump left no extra file beside the journal.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(StorageDumpTest, ADamagedTailOrAnotherKeyPrintsWhatVerifiedAndExitsOne) {
    WriteSample();
    // The 00 is the one skipped byte. The record after it holds a text field (24) that announces
    // four bytes, but just one (53) follows.
    Append(Testing::Hex("00 26 03 24 04 53"));
    EXPECT_EQ(Dump(), 1);
    EXPECT_EQ(out.str(), kSampleJson);
    EXPECT_NE(err.str().find("bytes skipped: 1, replay ended: record at offset"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("cut off by the end of the file"), std::string::npos) << err.str();

    // With another key the first record, right after the four header bytes, already fails, so the
    // key space stays empty and prints as {}.
    EXPECT_EQ(Dump("00112233445566778899aa"), 1);
    EXPECT_EQ(out.str(), "{}\n");
    EXPECT_EQ(err.str(),
              "records verified: 0, bytes skipped: 0, replay ended: signature does not match (record at "
              "offset 4)\n");
}

TEST_F(StorageDumpTest, UnreadableFilesAndBadKeysExitWithTwo) {
    struct Case {
        const char* name;
        const char* contents;  // hex; nullptr: no file
        std::optional<std::string> keyHex;
        const char* message;
    };
    // Both bad-key cases use a valid version 1 header, so that the key is the one thing that can
    // be refused.
    const Case cases[] = {
        {"missing file", nullptr, std::nullopt, "cannot open"},
        {"empty file", "", std::nullopt, "bad header"},
        {"not a journal", "7B 7D 0A", std::nullopt, "bad header"},
        {"another version", "4B 56 02 00", std::nullopt, "unsupported version 2"},
        {"odd hex key", "4B 56 01 00", "abc", "--key-hex"},
        {"non-hex key", "4B 56 01 00", "zz", "--key-hex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        // An empty string still creates a file of zero bytes, while nullptr leaves none. The
        // temporary stream closes at the end of its statement, so the bytes are on disk before
        // Dump reads them.
        if (c.contents) {
            Bytes bytes = Testing::Hex(c.contents);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        EXPECT_EQ(Dump(c.keyHex), 2);
        // Unlike exit code 1, code 2 prints no JSON, not even {}.
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace Tavlin::Core::Storage
