// "hollowfield play --dog": every run has the perk dog and tells its kills.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/EngineFixture.h"

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

Result run(const std::string& args, const std::filesystem::path& dir) {
    const std::filesystem::path errFile = dir / "stderr.txt";
    const std::string command = std::string("'") + HF_APP_PATH + "' --data-dir '" + (dir / "data").string() +
                                "' " + args + " 2>'" + errFile.string() + "'";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    r.status = pclose(pipe);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

TEST(PlayDog, EveryRunTellsTheDogsKillsAmongTheRunsKills) {
    hftest::TempDir dir;
    const Result r = run("play --dog --runs 2 --seed 5 --max-seconds 40", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::regex runLine(
        R"(run \d+: mode CLASSIC, distance \d+, kills (\d+), [^\n]*\n  dog: shepherd, kills (\d+)\n)");
    int runs = 0, dogKills = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), runLine), end; it != end; ++it) {
        ++runs;
        EXPECT_LE(std::stoi((*it)[2]), std::stoi((*it)[1])) << "the dog's kills are among the run's";
        dogKills += std::stoi((*it)[2]);
    }
    EXPECT_EQ(runs, 2) << r.out;
    EXPECT_GT(dogKills, 0) << r.out;

    const Result plain = run("play --runs 1 --seed 5 --max-seconds 5", dir.path());
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("  dog:"), std::string::npos) << "no dog line without --dog";
}

}  // namespace
