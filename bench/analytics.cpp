// Sending one game event: the reference builds it and hands it to the recording sink alone; the
// figure hands it to the shipped providers, whose stand-in back ends queue one JSON line each for
// the outbox, written in batches. Reported as the ratio of the two in the same run, and the
// outbox's file writes per thousand events (goal: at most 1000 / 256 * 3, no write per event).
#include "engagement/analytics/Analytics.h"

#include <benchmark/benchmark.h>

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

void run(benchmark::State& state, bool providers) {
    engine::EngineConfig cfg;
    engine::Engine eng(cfg);
    hf::engagement::registerContent(eng);
    if (providers) eng.instantiate(std::string(hf::engagement::kAnalyticsTemplate));
    auto& outbox = hf::platform::AnalyticsOutbox::current();
    std::size_t events = 0, flushes = 0;
    for (auto _ : state) {
        gameEnd().Send();
        ++events;
        if (events % 64 == 0) {
            Analytics::ClearSent();
            const std::size_t before = outbox.pendingLines();
            eng.step();  // the end of the frame writes a full batch
            if (outbox.pendingLines() < before) ++flushes;
        }
    }
    state.counters["file_writes_per_1000_events"] = double(flushes) * 1000.0 / double(events);
}

void BM_SendToSinkOnly(benchmark::State& state) {
    run(state, false);
}
void BM_SendToShippedProviders(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_SendToSinkOnly);
BENCHMARK(BM_SendToShippedProviders);

}  // namespace

BENCHMARK_MAIN();
