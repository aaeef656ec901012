// One frame of the run simulation: the run scene with the auto-play steering and the player
// unkillable, stepped at 1/60 s over a 10-minute run, for zombie pools of 20, 64 and 256 nodes
// and spawn rates of 1, 5 and 20 per second. Reports the mean and 99th-percentile wall time of
// a frame, heap allocations per frame (all frames, frames after the first minute, and those made
// inside the world's step), and simulated seconds per wall second.
// Goal: mean <= 167 us (1% of a 60 fps frame) at pool 64 and rate 5; no allocation in a
// steady frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "progression/script_unlockManager.h"
#include "run/Content.h"
#include "run/HeadlessRun.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunStarter.h"
#include "run/script_moveAction.h"
#include "run/world/WorldData.h"

#include "tests/support/AllocationCounter.h"

namespace {

// Probes on both sides of the world's frame hooks (the world runs at execution order 10): what
// is allocated between them is allocated in the world's step, or in what it calls.
std::size_t g_worldAllocations = 0, g_mark = 0;
class ProbeBefore : public engine::Behaviour {
    HF_BEHAVIOUR(ProbeBefore, engine::Behaviour)
    void update() override { g_mark = hftest::g_heapAllocations.load(std::memory_order_relaxed); }
    void lateUpdate() override { g_mark = hftest::g_heapAllocations.load(std::memory_order_relaxed); }
};
class ProbeAfter : public engine::Behaviour {
    HF_BEHAVIOUR(ProbeAfter, engine::Behaviour)
    void update() override { g_worldAllocations += hftest::g_heapAllocations.load(std::memory_order_relaxed) - g_mark; }
    void lateUpdate() override {
        g_worldAllocations += hftest::g_heapAllocations.load(std::memory_order_relaxed) - g_mark;
    }
};

constexpr int kFramesPerSecond = 60;
constexpr int kRunSeconds = 600;

void BM_RunFrame(benchmark::State& state) {
    const int poolSize = int(state.range(0));
    const float rate = float(state.range(1));
    for (auto _ : state) {
        engine::EngineConfig cfg;
        cfg.frameDelta = 1.0f / float(kFramesPerSecond);
        cfg.fixedDelta = 0.02f;
        cfg.seed = 7;
        engine::Engine e(cfg);
        hf::run::registerContent(e);
        e.setExecutionOrder(ProbeBefore::TypeName, 9);
        e.setExecutionOrder(ProbeAfter::TypeName, 11);
        hf::run::world::WorldModeRow& row =
            hf::run::world::WorldModeTable::Instance().ForMode(Hollowfield::GAME_MODE::CLASSIC);
        row.pools.zombies = poolSize;
        row.rates = {{0.0f, rate}};
        Hollowfield& root = hf::run::ensureAppRoot();
        root.SetMode(Hollowfield::GAME_MODE::CLASSIC);
        root.playthroughs = 1;  // a returning player: no intro
        PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, 1);
        root.unlockManager->weaponUnlockData[1].unlocked = true;
        root.introShown = true;
        e.loadSceneNow("fenmarch_dynamic");
        e.step();
        script_moveAction* move = script_moveAction::Instance();
        move->AIControlled = true;
        RunStarter::StartRun();
        move->attr->deathOn = false;  // the run lasts the whole ten minutes
        engine::GameObject& probes = engine::GameObject::create("probes");
        probes.addComponent<ProbeBefore>();
        probes.addComponent<ProbeAfter>();
        e.step();
        g_worldAllocations = 0;

        const int frames = kRunSeconds * kFramesPerSecond;
        std::vector<double> micros(static_cast<std::size_t>(frames));
        std::size_t allocations = 0, steadyAllocations = 0;
        int allocatingSteadyFrames = 0;
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        for (int f = 0; f < frames; ++f) {
            const std::size_t before = hftest::g_heapAllocations.load(std::memory_order_relaxed);
            const auto t0 = Clock::now();
            e.step();
            const auto t1 = Clock::now();
            const std::size_t made = hftest::g_heapAllocations.load(std::memory_order_relaxed) - before;
            allocations += made;
            if (f >= kFramesPerSecond * 60) {
                steadyAllocations += made;
                allocatingSteadyFrames += made > 0 ? 1 : 0;
            }
            micros[std::size_t(f)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
        }
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(wall);

        double sum = 0;
        for (double m : micros) sum += m;
        std::vector<double> sorted = micros;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(frames * 99 / 100), sorted.end());
        const int steadyFrames = frames - kFramesPerSecond * 60;
        state.counters["mean_us"] = sum / frames;
        state.counters["p99_us"] = sorted[std::size_t(frames * 99 / 100)];
        state.counters["allocs_per_frame"] = double(allocations) / frames;
        state.counters["steady_allocs_per_frame"] = double(steadyAllocations) / steadyFrames;
        state.counters["steady_frames_allocating_pct"] = 100.0 * allocatingSteadyFrames / steadyFrames;
        state.counters["world_step_allocs_per_frame"] = double(g_worldAllocations) / frames;
        state.counters["sim_s_per_wall_s"] = double(kRunSeconds) / wall;
        state.counters["distance"] = move->distanceCount;
        engine::Log::clear();
    }
}
BENCHMARK(BM_RunFrame)
    ->ArgsProduct({{20, 64, 256}, {1, 5, 20}})
    ->ArgNames({"pool", "rate"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
