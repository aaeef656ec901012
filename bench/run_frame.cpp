// One frame of the run simulation: the run scene with the auto-play steering and the player
// unkillable, stepped at 1/60 s over a 10-minute run, for zombie pools of 16, 64, 256 and 1024
// nodes at 5 spawns per second, each node with its zombie model. Each repetition first times a fixed-work
// reference kernel and reports every figure both in microseconds and as a ratio to that kernel, so runs on
// different machines (or under load) compare by the ratios. Five repetitions; read the medians.
//
// Figures: mean and 99th-percentile wall time of a frame, and the mean processor time of the
// thread per frame (steadier than wall time on a loaded machine); heap allocations per steady frame
// (frames after the first minute) and how many steady frames allocated at all (counted, every
// frame); simulated seconds per wall second.
// Goals: pool 1024 mean <= 60 us; pool 64 mean <= 20 us; pool 1024 <= 1.5x pool 64; no
// allocation in any steady frame.
//
// BM_PoolScaling: pool 64 and pool 1024 run back to back in each repetition; the median of the
// per-repetition ratio is the pool 1024 / pool 64 figure (goal <= 1.5).
//
// BM_RunFrameFiring: the same run at pool 64 and rate 5 with the rapid-fire minigun in hand and
// fire held down the whole run (ammunition never runs out), so the weapon shoots into the crowd
// ahead. Goals: mean <= 167 us and no allocation in any steady frame (targets, kill counts and
// blood come from pools and reused buffers).
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "bench/ReferenceKernel.h"
#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/Content.h"
#include "run/HeadlessRun.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunStarter.h"
#include "run/input/TouchControls2.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/WorldData.h"
#include "tests/support/AllocationCounter.h"
#include "weapons/Weapon.h"
#include "weapons/script_weaponAction.h"

namespace {

using Clock = std::chrono::steady_clock;

// The thread's processor time: on a shared machine the wall time also counts waits for a core.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

using hf::bench::referenceKernelMicros;

// HF_ALLOC_TRACE=1 in the environment: every distinct call stack that allocates in a steady frame
// is printed once at the end of the case, with its count (resolve the offsets with addr2line).
struct AllocationSite {
    void* frames[24];
    int depth;
    std::size_t count;
};
AllocationSite g_sites[64];
int g_siteCount = 0;
std::size_t g_sitesLost = 0;
bool g_inHook = false;
void recordAllocation(std::size_t) {
    if (g_inHook) return;
    g_inHook = true;
    AllocationSite probe{};
    probe.depth = backtrace(probe.frames, 24);
    bool found = false;
    for (int i = 0; i < g_siteCount && !found; ++i)
        if (g_sites[i].depth == probe.depth &&
            std::memcmp(g_sites[i].frames, probe.frames, sizeof(void*) * std::size_t(probe.depth)) == 0) {
            ++g_sites[i].count;
            found = true;
        }
    if (!found) {
        if (g_siteCount < 64) {
            probe.count = 1;
            g_sites[g_siteCount++] = probe;
        } else {
            ++g_sitesLost;
        }
    }
    g_inHook = false;
}
bool allocationTrace() {
    static const bool on = [] {
        const char* v = std::getenv("HF_ALLOC_TRACE");
        if (!v || !*v || std::strcmp(v, "0") == 0) return false;
        void* warm[4];
        backtrace(warm, 4);  // the first call loads the unwinder (and allocates)
        return true;
    }();
    return on;
}
void printAllocationSites() {
    for (int i = 0; i < g_siteCount; ++i) {
        std::fprintf(stderr, "-- steady-frame allocation site %d: %zu allocations\n", i, g_sites[i].count);
        backtrace_symbols_fd(g_sites[i].frames, g_sites[i].depth, 2);
    }
    if (g_sitesLost) std::fprintf(stderr, "-- %zu allocations at further sites\n", g_sitesLost);
    g_siteCount = 0;
    g_sitesLost = 0;
}

constexpr int kFramesPerSecond = 60;
constexpr int kRunSeconds = 600;

void BM_ReferenceKernel(benchmark::State& state) {
    for (auto _ : state) {
        const double us = referenceKernelMicros();
        state.SetIterationTime(us * 1e-6);
        state.counters["ref_us"] = us;
    }
}
BENCHMARK(BM_ReferenceKernel)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The figures of one ten-minute run.
struct RunFigures {
    double mean = 0, p99 = 0, cpuMean = 0, wall = 0;
    std::size_t steadyAllocations = 0;
    int allocatingSteadyFrames = 0, steadyFrames = 0;
    double distance = 0, shots = 0, kills = 0;
    int activeNodes = 0;
};

RunFigures runOnce(int poolSize, float rate, bool firing) {
    RunFigures out;
    engine::EngineConfig cfg;
    cfg.frameDelta = 1.0f / float(kFramesPerSecond);
    cfg.fixedDelta = 0.02f;
    cfg.seed = 7;
    engine::Engine e(cfg);
    // Every pool node gets a model: the pack makes as many running zombies as the pool has nodes.
    for (const auto& pack : hf::run::world::ZombiePackTable::Instance().Info()) pack->poolCount = poolSize;
    hf::run::registerContent(e);
    hf::run::world::WorldModeRow& row =
        hf::run::world::WorldModeTable::Instance().ForMode(Hollowfield::GAME_MODE::CLASSIC);
    row.pools.zombies = poolSize;
    row.rates = {{0.0f, rate}};
    Hollowfield& root = hf::run::ensureAppRoot();
    root.SetMode(Hollowfield::GAME_MODE::CLASSIC);
    root.playthroughs = 1;  // a returning player: no intro
    PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, 1);
    root.unlockManager->weaponUnlockData[1].weaponUnlocked = true;
    root.introShown = true;
    e.loadSceneNow("fenmarch_dynamic");
    e.step();
    script_moveAction* move = script_moveAction::Instance();
    move->AIControlled = true;
    RunStarter::StartRun();
    move->attr->deathOn = false;  // the run lasts the whole ten minutes
    e.step();
    script_weaponAction* holder = move->attr->weaponObject->getComponent<script_weaponAction>();
    TouchControls2* controls = TouchControls2::GetInstance();
    if (firing) {
        script_weaponAction::InfiniteAmmo = true;
        holder->SwapWeapons(5, 100.0f);
        holder->bonusPool->dropNow = 1e9f;  // no crate swaps the minigun out
    }

    const int frames = kRunSeconds * kFramesPerSecond;
    const int warmFrames = kFramesPerSecond * 60;
    std::vector<double> micros(static_cast<std::size_t>(frames));
    const bool trace = allocationTrace();
    const auto begin = Clock::now();
    const double cpuBegin = threadCpuSeconds();
    for (int f = 0; f < frames; ++f) {
        if (trace && f == warmFrames) hftest::g_allocationHook = recordAllocation;
        if (firing) {
            // Held down: the auto-play's own release is skipped.
            controls->SetShoot(true);
            move->autoPlayer->AIShooting = false;
        }
        const std::size_t before = hftest::heapAllocations();
        const auto t0 = Clock::now();
        e.step();
        const auto t1 = Clock::now();
        const std::size_t made = hftest::heapAllocations() - before;
        if (f >= warmFrames) {
            out.steadyAllocations += made;
            out.allocatingSteadyFrames += made > 0 ? 1 : 0;
        }
        micros[std::size_t(f)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    out.wall = std::chrono::duration<double>(Clock::now() - begin).count();
    out.cpuMean = (threadCpuSeconds() - cpuBegin) * 1e6 / frames;
    hftest::g_allocationHook = nullptr;
    if (trace) printAllocationSites();

    double sum = 0;
    for (double m : micros) sum += m;
    const auto p99 = std::ptrdiff_t(frames * 99 / 100);
    std::nth_element(micros.begin(), micros.begin() + p99, micros.end());
    out.mean = sum / frames;
    out.p99 = micros[std::size_t(p99)];
    out.steadyFrames = frames - warmFrames;
    out.distance = move->distanceCount;
    if (engine::GameObject* pool = engine::GameObject::find("zombiePool"))
        for (engine::Transform* node : pool->transform().children())
            out.activeNodes += node->gameObject().activeSelf() ? 1 : 0;
    if (firing) {
        const Weapon* held = holder->HeldWeapon();
        out.shots = double(held ? held->shotsFired : 0);
        out.kills = script_trackables::GetInstance()->currentKills;
    }
    script_weaponAction::InfiniteAmmo = false;
    engine::Log::clear();
    return out;
}

void runFrames(benchmark::State& state, bool firing) {
    const int poolSize = int(state.range(0));
    const float rate = float(state.range(1));
    for (auto _ : state) {
        const double refUs = referenceKernelMicros();
        const RunFigures r = runOnce(poolSize, rate, firing);
        state.SetIterationTime(r.wall);
        state.counters["ref_us"] = refUs;
        state.counters["mean_us"] = r.mean;
        state.counters["p99_us"] = r.p99;
        state.counters["mean_per_ref"] = r.mean / refUs;
        state.counters["cpu_mean_us"] = r.cpuMean;
        state.counters["cpu_mean_per_ref"] = r.cpuMean / refUs;
        state.counters["p99_per_ref"] = r.p99 / refUs;
        state.counters["steady_allocs_per_frame"] = double(r.steadyAllocations) / r.steadyFrames;
        state.counters["steady_frames_allocating"] = r.allocatingSteadyFrames;
        state.counters["sim_s_per_wall_s"] = double(kRunSeconds) / r.wall;
        state.counters["distance"] = r.distance;
        state.counters["active_nodes_at_end"] = r.activeNodes;
        if (firing) {
            state.counters["shots"] = r.shots;
            state.counters["kills"] = r.kills;
        }
    }
}

// Pool 1024 against pool 64 at rate 5, the two runs back to back in each repetition so both see
// the same machine load: the ratios of their mean wall and processor times per frame.
void BM_PoolScaling(benchmark::State& state) {
    for (auto _ : state) {
        const double refUs = referenceKernelMicros();
        const RunFigures small = runOnce(64, 5.0f, false);
        const RunFigures large = runOnce(1024, 5.0f, false);
        state.SetIterationTime(small.wall + large.wall);
        state.counters["ref_us"] = refUs;
        state.counters["pool64_mean_per_ref"] = small.mean / refUs;
        state.counters["pool1024_mean_per_ref"] = large.mean / refUs;
        state.counters["mean_1024_over_64"] = large.mean / small.mean;
        state.counters["cpu_mean_1024_over_64"] = large.cpuMean / small.cpuMean;
    }
}

void BM_RunFrame(benchmark::State& state) {
    runFrames(state, false);
}
void BM_RunFrameFiring(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_RunFrameFiring)
    ->Args({64, 5})
    ->ArgNames({"pool", "rate"})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PoolScaling)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_RunFrame)
    ->ArgsProduct({{16, 64, 256, 1024}, {5}})
    ->ArgNames({"pool", "rate"})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
