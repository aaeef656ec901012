// Sending one game event: the reference builds it and hands it to the recording sink alone; the
// figure hands it to the shipped providers, whose stand-in back ends queue one JSON line each for
// the outbox, written in batches. Reported as the ratio of the two in the same run, after 1,000
// and after 100,000 events already sent (what the stand-ins keep is bounded, so the figure stays
// flat), and the outbox's file writes per thousand events (goal: at most 1000 / 256 * 3, no write
// per event).
#include "engagement/analytics/Analytics.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "engagement/Content.h"
#include "engine/Engine.h"
#include "platform/AnalyticsServices.h"

namespace {

using Tavlin::Analytics::AnalyticEvent;
using Tavlin::Analytics::Analytics;

AnalyticEvent gameEnd() {
    AnalyticEvent e("Game End");
    e.AddInt("ov:LevelEnds", 12).AddInt("ov:LevelStarts", 13).AddInt("ov:Performance", 3048);
    e.AddString("ov:Cohort", "2026-01-01 00:00:00").AddString("OmbrelID", "0");
    e.AddString("Zombie Pack Name", "Default").AddString("Game Mode", "CLASSIC").AddInt("Run Distance", 1267);
    return e;
}

// Nanoseconds per event over `timed` events, after `before` events already sent in the same
// engine; the outbox's file writes per thousand of them in `writesPer1000`. Without writeFile the
// lines are made and kept but never reach the disk.
double nsPerEvent(bool providers, bool writeFile, std::size_t before, std::size_t timed,
                  double& writesPer1000, double& linesPerEvent) {
    // The shipped resources, wherever the benchmark runs from: without them the cloud provider
    // has no settings and stays off.
    engine::EngineConfig cfg;
    cfg.resourcesPath = HF_RESOURCES_DIR;
    engine::Engine eng(cfg);
    hf::engagement::registerContent(eng);
    if (providers) eng.instantiate(std::string(hf::engagement::kAnalyticsTemplate));
    auto& outbox = hf::platform::AnalyticsOutbox::current();
    outbox.writeToFile = writeFile;
    std::size_t events = 0, flushes = 0;
    const auto send = [&] {
        gameEnd().Send();
        ++events;
        if (events % 64 == 0) {
            Analytics::ClearSent();
            const std::size_t lines = outbox.pendingLines();
            eng.step();  // the end of the frame writes a full batch
            if (outbox.pendingLines() < lines) ++flushes;
        }
    };
    while (events < before) send();
    flushes = 0;
    // Processor time of this thread: steadier than the wall clock on a loaded machine.
    const auto cpuNs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    const std::uint64_t linesBefore = outbox.nextNumber();
    const double t0 = cpuNs();
    for (std::size_t i = 0; i < timed; ++i) send();
    const double ns = cpuNs() - t0;
    writesPer1000 = double(flushes) * 1000.0 / double(timed);
    linesPerEvent = double(outbox.nextNumber() - linesBefore) / double(timed);
    return ns / double(timed);
}

// The goal: the shipped providers at most 4 times the sink alone (providers_over_sink), the same
// after 1,000 and after 100,000 events.
void BM_SendToShippedProvidersOverSinkAlone(benchmark::State& state) {
    const auto before = std::size_t(state.range(0));
    constexpr std::size_t kTimed = 20000;
    for (auto _ : state) {
        double sinkWrites = 0, writes = 0, noWrites = 0, sinkLines = 0, lines = 0, inMemoryLines = 0;
        const double sink = nsPerEvent(false, true, before, kTimed, sinkWrites, sinkLines);
        const double providers = nsPerEvent(true, true, before, kTimed, writes, lines);
        const double inMemory = nsPerEvent(true, false, before, kTimed, noWrites, inMemoryLines);
        // The engine's, the app's and the cloud service's back ends each take a line per event.
        if (sinkLines != 0 || lines != 3 || inMemoryLines != 3) {
            state.SkipWithError("the providers did not each send the event (resources missing?)");
            return;
        }
        state.SetIterationTime((sink + providers + inMemory) * double(kTimed) * 1e-9);
        state.counters["sink_ns"] = sink;
        state.counters["providers_ns"] = providers;
        state.counters["providers_over_sink"] = providers / sink;
        // The same without the file's writes: what the lines cost apart from the disk.
        state.counters["providers_without_file_over_sink"] = inMemory / sink;
        state.counters["file_writes_per_1000_events"] = writes;
    }
}
BENCHMARK(BM_SendToShippedProvidersOverSinkAlone)
    ->Arg(1000)
    ->Arg(100000)
    ->ArgName("events_before")
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
