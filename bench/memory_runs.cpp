// Memory over a long session: the built program plays 100 and then 1,000 auto-play runs, each on
// a fresh data folder, and the peak resident memory of each is read from the kernel. What a run
// leaves behind (analytics records, logs, pools) must level off, so the figure is the ratio
// rss_1000_over_100 of the two peaks; a program that keeps something per run grows with the runs.
//
// Goal: rss_1000_over_100 <= 1.1.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Peak resident memory, in KiB, of "hollowfield play --runs N" on a fresh data folder; -1 when it
// could not be run or failed.
long peakKib(int runs) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hf_bench_memory_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string data = (dir / "data").string();
    std::vector<std::string> args = {HF_APP_PATH, "--resources",         HF_RESOURCES_DIR, "play",
                                     "--runs",    std::to_string(runs),  "--data-dir",     data,
                                     "--date",    "2027-01-05T10:00:00Z"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    std::filesystem::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void BM_MemoryOverRuns(benchmark::State& state) {
    for (auto _ : state) {
        const long short_ = peakKib(100);
        const long long_ = peakKib(1000);
        if (short_ <= 0 || long_ <= 0) {
            state.SkipWithError("the program did not finish its runs");
            break;
        }
        state.counters["rss_100_kib"] = double(short_);
        state.counters["rss_1000_kib"] = double(long_);
        state.counters["rss_1000_over_100"] = double(long_) / double(short_);
    }
}
BENCHMARK(BM_MemoryOverRuns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
