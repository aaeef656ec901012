// The kept log: order and kinds of entries, the oldest giving way to the newest, long texts,
// listeners that change the listener set, and no allocation per line once the store exists.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AllocationCounter.h"

using engine::Log;
using engine::LogType;

namespace {

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setStderr(false);
        Log::clear();
    }
    void TearDown() override {
        Log::clear();
        Log::setStderr(true);
    }
};

// Line i: its number and a body whose length varies with i, so entries wrap at odd offsets.
std::string line(std::size_t i) {
    return "line " + std::to_string(i) + " " + std::string(i * 37 % 601, char('a' + i % 26));
}

TEST_F(LogTest, KeepsEntriesInOrderWithTheirKindAndStackTrace) {
    Log::info("first");
    Log::warning("second");
    Log::error("third");
    Log::exception("fourth", "at frame 1\nat frame 2");
    const auto& e = Log::entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].message, "first");
    EXPECT_EQ(e[0].type, LogType::Log);
    EXPECT_EQ(e[1].type, LogType::Warning);
    EXPECT_EQ(e[2].type, LogType::Error);
    EXPECT_EQ(e[3].type, LogType::Exception);
    EXPECT_EQ(e[3].message, "fourth");
    EXPECT_EQ(e[3].stackTrace, "at frame 1\nat frame 2");
    EXPECT_EQ(Log::count("r"), 3u);  // first, third, fourth
    EXPECT_TRUE(Log::contains("cond"));
    EXPECT_FALSE(Log::contains("fifth"));
    Log::clear();
    EXPECT_TRUE(Log::entries().empty());
    EXPECT_EQ(Log::count("first"), 0u);
}

TEST_F(LogTest, TheOldestEntriesGiveWayIntactWhenEntriesOrBytesRunOut) {
    struct Case {
        const char* what;
        std::size_t lines;
    };
    // More lines than entry slots (short lines), and more bytes than the store (long lines).
    for (const Case c : {Case{"entry slots", Log::kKeptEntries + 321}, Case{"bytes", 9000}}) {
        Log::clear();
        const bool longLines = std::string(c.what) == "bytes";
        auto text = [&](std::size_t i) { return longLines ? line(i) : "n" + std::to_string(i); };
        for (std::size_t i = 0; i < c.lines; ++i) Log::info(text(i));
        const auto& e = Log::entries();
        ASSERT_FALSE(e.empty()) << c.what;
        ASSERT_LE(e.size(), Log::kKeptEntries) << c.what;
        if (longLines) {
            EXPECT_LT(e.size(), c.lines);
        } else {
            EXPECT_EQ(e.size(), Log::kKeptEntries);
        }
        // The newest lines, oldest first, each exactly as written.
        const std::size_t from = c.lines - e.size();
        for (std::size_t k = 0; k < e.size(); ++k)
            ASSERT_EQ(e[k].message, text(from + k)) << c.what << " " << k;
        EXPECT_EQ(Log::count(text(c.lines - 1)), 1u) << c.what;
        EXPECT_EQ(Log::count(longLines ? "line 0 " : "n0"), 0u) << c.what;
    }
}

TEST_F(LogTest, AnOverlongEntryKeepsItsHeadAndLaterLinesStillFit) {
    const std::string huge(Log::kMaxEntryBytes + 500, 'x');
    Log::exception("head " + huge, "trace");
    Log::info("after");
    const auto& e = Log::entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].message.size(), Log::kMaxEntryBytes);
    EXPECT_EQ(e[0].message.substr(0, 5), "head ");
    EXPECT_EQ(e[0].stackTrace, "");
    EXPECT_EQ(e[1].message, "after");
}

TEST_F(LogTest, ListenersHearEachLineAndMayRemoveThemselvesOrOthers) {
    std::vector<std::string> heardA, heardB;
    int tokenA = 0, tokenB = 0;
    tokenA = Log::addListener([&](const std::string& m, const std::string&, LogType) {
        heardA.push_back(m);
        if (m == "drop b") Log::removeListener(tokenB);
        if (m == "drop a") Log::removeListener(tokenA);
        Log::info("from a listener");  // kept, but heard by no listener
    });
    tokenB = Log::addListener([&](const std::string& m, const std::string& st, LogType t) {
        heardB.push_back(m + "|" + st + "|" + std::to_string(int(t)));
    });
    Log::exception("one", "st");
    Log::info("drop b");
    Log::info("two");
    Log::info("drop a");
    Log::info("three");
    EXPECT_EQ(heardA, (std::vector<std::string>{"one", "drop b", "two", "drop a"}));
    EXPECT_EQ(heardB, (std::vector<std::string>{"one|st|3"}));
    EXPECT_EQ(Log::count("from a listener"), 4u);
}

TEST_F(LogTest, LinesAllocateNothingOnceTheStoreExists) {
    Log::info("make the store");
    const std::string text = line(500);  // longer than any short-string buffer
    const std::size_t before = hftest::heapAllocations();
    for (int i = 0; i < 20000; ++i) Log::info(text);
    EXPECT_EQ(hftest::heapAllocations(), before);
    EXPECT_GT(Log::count("line 500"), 0u);
}

}  // namespace
