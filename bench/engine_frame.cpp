// Cost of one frame: 1,000 behaviours with trivial every-frame and after-every-frame hooks,
// and 100 routines waiting a frame at a time. Counts heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Engine.h"

#include "tests/support/AllocationCounter.h"

namespace {

class Worker : public engine::Behaviour {
    HF_BEHAVIOUR(Worker, engine::Behaviour)
    int counter = 0;
    void update() override { counter += 1; }
    void lateUpdate() override { counter ^= 3; }
    // Never finishes: each resumption adds one and suspends until the next frame, so a started
    // routine costs one resumption per frame.
    engine::Routine loop() {
        for (;;) {
            ++counter;
            co_await engine::nextFrame();
        }
    }
};

void BM_Frame(benchmark::State& state) {
    engine::EngineConfig cfg;
    engine::Engine eng(cfg);
    std::vector<Worker*> workers;
    for (int i = 0; i < 1000; ++i) workers.push_back(&engine::GameObject::create("w").addComponent<Worker>());
    for (int i = 0; i < 100; ++i) workers[std::size_t(i)]->startRoutine(workers[std::size_t(i)]->loop());
    eng.runFrames(10);  // past start-up

    // Read after the ten warm-up frames, so allocations made by creating objects and starting
    // routines stay out of the count.
    std::size_t before = hftest::g_heapAllocations.load();
    std::int64_t frames = 0;
    for (auto _ : state) {
        eng.step(0.02f);
        ++frames;
    }
    std::size_t allocs = hftest::g_heapAllocations.load() - before;
    // Each frame runs 1,000 behaviours with two hooks, hence 2,000. The inverted rate is seconds
    // per hook: a 100 us frame gives 50 ns. Resuming the 100 routines is part of that time but not
    // of the divisor.
    state.counters["ns_per_behaviour_hook"] = benchmark::Counter(
        double(frames) * 2000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
