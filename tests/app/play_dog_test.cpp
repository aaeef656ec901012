// "hollowfield play --dog": every run has the perk dog and tells its kills.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "AppRunner.h"
#include "engine/Files.h"
#include "support/EngineFixture.h"

namespace {

using Result = hftest::AppResult;

// Runs the program with args on the data folder dir.
constexpr auto run = hftest::runLine;

TEST(PlayDog, EveryRunTellsTheDogsKillsAmongTheRunsKills) {
    hftest::TempDir dir;
    const Result r = run("play --dog --runs 2 --seed 5 --max-seconds 40", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The lazy group steps only over lines indented by two spaces, so a match cannot pass the next
    // "run N:" line and each dog line is paired with its own run. Group 1 is the run's kills,
    // group 2 the dog's.
    const std::regex runLine(
        R"(run \d+: mode classic, distance [\d,]+ m, kills (\d+), [^\n]*\n(?:  [^\n]*\n)*?  dog: shepherd, kills (\d+)\n)");
    int runs = 0, dogKills = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), runLine), end; it != end; ++it) {
        ++runs;
        EXPECT_LE(std::stoi((*it)[2]), std::stoi((*it)[1])) << "the dog's kills are among the run's";
        dogKills += std::stoi((*it)[2]);
    }
    // A run without its dog line gives no match, so this count also fails when one is missing.
    EXPECT_EQ(runs, 2) << r.out;
    EXPECT_GT(dogKills, 0) << r.out;

    // The same data folder is used again, so this also shows that --dog does not carry over
    // through the saved profile.
    const Result plain = run("play --runs 1 --seed 5 --max-seconds 5", dir.path());
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("  dog:"), std::string::npos) << "no dog line without --dog";
}

TEST(PlayDog, TheSameSeedPlaysTheSameDogRuns) {
    // Two folders, because a second run in the first one would start from the profile that run
    // saved.
    hftest::TempDir a, b;
    const Result first = run("play --dog --seed 9 --max-seconds 20", a.path());
    const Result second = run("play --dog --seed 9 --max-seconds 20", b.path());
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
}

TEST(PlayDog, ADogThatCannotRunOrCannotBeFreeIsAnError) {
    hftest::TempDir dir;
    const Result both = run("play --dog --perks DOG,BARRELS", dir.path());
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--dog gives the dog perk free"), std::string::npos) << both.err;
    EXPECT_EQ(both.out, "");

    // A dog table without the player's current dog (profile index 0).
    const std::filesystem::path resources = dir.path() / "resources";
    std::filesystem::copy(engine::Paths::shippedResourcesPath(), resources,
                          std::filesystem::copy_options::recursive);
    std::ifstream in(resources / "companion_data.xml");
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    // The quotes in the pattern keep an index such as "10" from matching; only "0" becomes "7".
    const std::string table =
        std::regex_replace(text.str(), std::regex(R"(profile_index="0")"), R"(profile_index="7")");
    // With no match the text comes back unchanged, and the checks below would run against an
    // intact table.
    ASSERT_NE(table, text.str());
    // The temporary stream closes at the end of this statement, so the table is on disk before the
    // program starts.
    std::ofstream(resources / "companion_data.xml", std::ios::binary) << table;
    const Result none =
        run("play --dog --max-seconds 5 --resources '" + resources.string() + "'", dir.path());
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.out.find("  dog: none ran\n"), std::string::npos) << none.out;
    EXPECT_NE(none.err.find("no dog ran with the player"), std::string::npos) << none.err;
}

}  // namespace
