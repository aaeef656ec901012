// Runs that play's --max-seconds cuts: each is left through the pause menu as a player who stops
// there leaves it, and nothing of the results or the mission screen is played under it.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

using hftest::AppResult;
using hftest::has;
constexpr auto run = hftest::runLine;

// The output of one run: its "run N:" line and the indented lines under it.
struct RunBlock {
    std::string head;
    std::vector<std::string> lines;
};

std::vector<RunBlock> runBlocks(const std::string& out) {
    std::vector<RunBlock> blocks;
    std::istringstream in(out);
    bool inRun = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("run ", 0) == 0) {
            blocks.push_back({line, {}});
            inRun = true;
        } else if (inRun && line.rfind("  ", 0) == 0) {
            blocks.back().lines.push_back(line);
        } else {
            inRun = false;
        }
    }
    return blocks;
}

// Every cut run was left one of the pause menu's ways; none showed results or a mission screen.
void expectCutRunsLeftThroughThePauseMenu(const std::string& out, int limit) {
    const std::regex cut("when the " + std::to_string(limit) + " s limit came");
    const std::regex left("(quit through|restarted through|left in) the pause menu at [\\d,]+ m when");
    for (const RunBlock& b : runBlocks(out)) {
        if (!std::regex_search(b.head, cut)) continue;
        EXPECT_TRUE(std::regex_search(b.head, left)) << b.head;
        for (const std::string& line : b.lines) {
            EXPECT_NE(line.rfind("  results: ", 0), 0u) << b.head << "\n" << line;
            if (line.rfind("  mission screen: ", 0) == 0) {
                EXPECT_EQ(line, "  mission screen: not shown (the run was not finished)") << b.head;
            }
        }
    }
}

TEST(TimeLimit, ARunStillGoingIsQuitThroughThePauseMenuAndItsGoalIsPaidAtTheNextMissionScreen) {
    // Seed 2 at 150 s: runs 1-4 are cut before any run was completed (the menu has no exit then),
    // run 10 is cut with mission 1's last goal done in it, and run 11 dies.
    hftest::TempDir dir;
    const AppResult r = run("play --runs 11 --seed 2 --max-seconds 150", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "") << "no session check, no error line";
    expectCutRunsLeftThroughThePauseMenu(r.out, 150);
    const std::vector<RunBlock> runs = runBlocks(r.out);
    ASSERT_EQ(runs.size(), 11u) << r.out;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(has(runs[i].head, "restarted through the pause menu")) << runs[i].head;
    EXPECT_TRUE(has(runs[4].head, "caught by a zombie")) << "the first completed run\n" << r.out;
    const RunBlock& quit = runs[9];
    EXPECT_TRUE(has(quit.head, "quit through the pause menu at")) << quit.head;
    ASSERT_GE(quit.lines.size(), 2u);
    EXPECT_EQ(quit.lines[quit.lines.size() - 2], "  pause menu: exit to the front end, panel MainMenu");
    EXPECT_EQ(quit.lines.back(), "  main menu: pressed Play");
    EXPECT_TRUE(has(r.out,
                    "  missions: goals completed \"Run 4,000m in total\" (saved when a mission screen "
                    "next shows), mission level 0\n"))
        << r.out;
    // The next run starts from the front end, and its mission screen completes the mission.
    const RunBlock& next = runs[10];
    EXPECT_TRUE(has(next.head, "caught by a zombie")) << next.head;
    std::string nextLines;
    for (const std::string& line : next.lines) nextLines += line + "\n";
    EXPECT_TRUE(has(nextLines, "  results: mission screen opened\n")) << nextLines;
    EXPECT_TRUE(has(nextLines, ", mission completed, mission level 1\n")) << nextLines;
    EXPECT_TRUE(has(nextLines, "after-mission popup MISSION_COMPLETED closed, 100 coins paid; mission 2,"))
        << nextLines;
    EXPECT_TRUE(has(r.out, "summary: 11 of 11 runs played")) << r.out;
}

TEST(TimeLimit, TheLastRunBeforeAnyCompletedRunStaysInThePauseMenu) {
    // Before a completed run the pause menu offers no exit: a run followed by another is
    // restarted there, the session's last is left paused (the player closes the game).
    hftest::TempDir dir;
    const AppResult once = run("play --max-seconds 5", dir.path());
    ASSERT_EQ(once.status, 0) << once.out << once.err;
    EXPECT_EQ(once.err, "");
    EXPECT_TRUE(
        std::regex_search(once.out, std::regex("run 1: [^\n]*, left in the pause menu at [\\d,]+ m when "
                                               "the 5 s limit came \\(the menu shows no exit")))
        << once.out;
    const AppResult twice = run("play --runs 2 --max-seconds 5", dir.path());
    ASSERT_EQ(twice.status, 0) << twice.out << twice.err;
    EXPECT_EQ(twice.err, "");
    const std::vector<RunBlock> runs = runBlocks(twice.out);
    ASSERT_EQ(runs.size(), 2u) << twice.out;
    EXPECT_TRUE(has(runs[0].head, "restarted through the pause menu")) << runs[0].head;
    EXPECT_TRUE(has(runs[1].head, "left in the pause menu")) << runs[1].head;
    expectCutRunsLeftThroughThePauseMenu(twice.out, 5);
    EXPECT_TRUE(has(twice.out, "summary: 2 of 2 runs played")) << twice.out;
}

TEST(TimeLimit, EachInputLetsGoInThePauseMenuAndTheRestartedRunStartsWithNothingHeld) {
    // The first run is restarted from the menu; a touch or key still held from it would be a
    // warning in the next ("began while already down").
    for (const char* input : {"touch", "tilt", "keyboard", "pad"}) {
        SCOPED_TRACE(input);
        hftest::TempDir dir;
        const AppResult r =
            run(std::string("play --input ") + input + " --runs 2 --max-seconds 10 --verbose", dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "") << "no warning, no error";
        expectCutRunsLeftThroughThePauseMenu(r.out, 10);
        EXPECT_TRUE(has(r.out, "restarted through the pause menu")) << r.out;
    }
}

TEST(TimeLimit, ARunCaughtAsTheBackKeyGoesDownIsToldAsADeathAndPaid) {
    HF_SKIP_UNLESS_OPTIMISED("the run caught at its limit is 218 runs away; the optimised build plays them");
    // Seed 4 at 120 s: run 218 meets a zombie in the frame the back key goes down, so the HUD
    // refuses the pause and the death plays out.
    hftest::TempDir dir;
    const AppResult r = run("play --runs 218 --seed 4 --max-seconds 120", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectCutRunsLeftThroughThePauseMenu(r.out, 120);
    const std::vector<RunBlock> runs = runBlocks(r.out);
    ASSERT_EQ(runs.size(), 218u);
    const RunBlock& caught = runs.back();
    EXPECT_TRUE(
        std::regex_search(caught.head, std::regex("duration 120\\.\\d\\d s, caught by a zombie head-on")))
        << caught.head << "\npick a seed whose run is caught at its limit";
    std::string lines;
    for (const std::string& line : caught.lines) lines += line + "\n";
    EXPECT_TRUE(std::regex_search(
        lines, std::regex("  results: score screen, ([\\d,]+) coins? shown, \\1 coins? paid")))
        << lines;
    EXPECT_TRUE(std::regex_search(lines, std::regex("run reward [\\d,]+ coins?, ")) && !has(lines, "pending"))
        << lines;
}

}  // namespace
