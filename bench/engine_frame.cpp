// Cost of one frame: 1,000 behaviours with trivial every-frame and after-every-frame hooks,
// and 100 routines waiting a frame at a time. Counts heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Engine.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class Worker : public engine::Behaviour {
    HF_BEHAVIOUR(Worker, engine::Behaviour)
    int counter = 0;
    void update() override { counter += 1; }
    void lateUpdate() override { counter ^= 3; }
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

    std::size_t before = g_allocations.load();
    std::int64_t frames = 0;
    for (auto _ : state) {
        eng.step(0.02f);
        ++frames;
    }
    std::size_t allocs = g_allocations.load() - before;
    state.counters["ns_per_behaviour_hook"] = benchmark::Counter(
        double(frames) * 2000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
