// What a user waits for in "hollowfield play --runs 20": the built program plays twenty auto-play
// runs on a fresh data folder; the figure is simulated seconds per wall second (and per processor
// second of the program, steadier on a loaded machine). Each repetition first times the same
// fixed-work reference kernel as bench/run_frame, and the time per simulated second is also given
// as a ratio to it, so machines compare by the ratio. Five repetitions; read the medians.
//
// The measured session is a fixed one (seed 1, a fixed date): without them the session follows
// the wall-clock date, and the mix of screens and runs changes from day to day. BM_PlayRunsToday
// plays today's session once beside it, so a change of workload between the two stays visible.
//
// Goal: >= 3000 simulated seconds per wall second, which on a machine whose kernel takes 39 us is
// a wall time per simulated second of at most 8.5 kernels (wall_per_sim_s_per_ref <= 8.5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ReferenceKernel.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

using hf::bench::referenceKernelMicros;

// Sum of the "duration N s" figures of the run lines.
double simulatedSeconds(const std::string& output) {
    double total = 0;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("run ", 0) != 0) continue;
        const auto at = line.find(", duration ");
        if (at == std::string::npos) continue;
        total += std::strtod(line.c_str() + at + 11, nullptr);
    }
    return total;
}

// The fixed session the figures are quoted for.
constexpr const char* kSeed = "1";
constexpr const char* kDate = "2027-01-05T10:00:00Z";

std::string todayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

void playRuns(benchmark::State& state, bool fixedSession) {
    const int runs = int(state.range(0));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hf_bench_play_" + std::to_string(::getpid()));
    for (auto _ : state) {
        const double refUs = referenceKernelMicros();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string out = (dir / "out.txt").string();
        const std::string data = (dir / "data").string();
        const std::string runsText = std::to_string(runs);
        std::vector<std::string> args = {HF_APP_PATH, "--resources", HF_RESOURCES_DIR, "play",
                                         "--runs",    runsText,      "--data-dir",     data};
        if (fixedSession) args.insert(args.end(), {"--seed", kSeed, "--date", kDate});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const auto t0 = Clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            state.SkipWithError("could not start the program");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        std::ifstream in(out);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const double sim = simulatedSeconds(text);
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        state.SetIterationTime(wall);
        state.counters["ref_us"] = refUs;
        state.counters["simulated_s"] = sim;
        state.counters["sim_s_per_wall_s"] = sim / wall;
        state.counters["sim_s_per_cpu_s"] = sim / cpu;
        state.counters["wall_per_sim_s_per_ref"] = wall * 1e6 / sim / refUs;
        state.counters["cpu_per_sim_s_per_ref"] = cpu * 1e6 / sim / refUs;
        if (!fixedSession) state.SetLabel("session of " + todayUtc());
    }
    std::filesystem::remove_all(dir);
}

void BM_PlayRuns(benchmark::State& state) {
    playRuns(state, true);
}
void BM_PlayRunsToday(benchmark::State& state) {
    playRuns(state, false);
}
BENCHMARK(BM_PlayRuns)
    ->Arg(20)
    ->ArgName("runs")
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PlayRunsToday)
    ->Arg(20)
    ->ArgName("runs")
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
