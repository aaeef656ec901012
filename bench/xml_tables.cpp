// Loading a 500-row table through DataLoader (resource read, parse, one row object per element,
// a dozen typed attribute reads per row) against pugixml's bare parse of the same text with the
// loader's parse options.
// Goal: the loader within 2x of the bare parse (loader_over_bare_parse, both measured in turn in
// the same run, in processor time).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/data/DataLoader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace {

// The names are the same texts that tableText cycles through for the category attribute, so the
// two lists change together.
HF_ENUM(Category, int, PISTOL, RIFLE, SHOTGUN, HEAVY)

class BenchRow : public DataSet {
  public:
    // The attribute names must match the ones tableText writes. No attribute is called plain
    // "unlock_": the text has unlock_1, unlock_2 and unlock_3, and this one read goes into a
    // vector.
    void Init() override {
        GetValue("id", id);
        name = GetValue("name");
        GetValue("damage", damage);
        GetValue("rate", rate);
        GetValue("range", range);
        GetValue("ammo", ammo);
        GetValue("enabled", enabled);
        GetValue("premium", premium);
        GetValue("tint", tint);
        GetValue("category", category);
        GetValue("template", templateName);
        GetValue("unlock_", unlocks);
    }
    int id = 0, damage = 0, ammo = 0;
    float rate = 0, range = 0;
    bool enabled = false, premium = false;
    engine::Color tint;
    Category category = Category::PISTOL;
    std::string name, templateName;
    std::vector<std::string> unlocks;
};

class BenchTable : public DataLoader<BenchRow, BenchTable> {
  public:
    using Data = BenchRow;
    // The name has no folder and no extension; tableResources writes the matching bench_table.xml
    // into the resources folder.
    std::string GetFilePath() override { return "bench_table"; }
};

// The text depends on nothing but the row index, so the benchmarks that call this all work on
// identical bytes.
std::string tableText() {
    static const char* categories[] = {"PISTOL", "RIFLE", "SHOTGUN", "HEAVY"};
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<weapons>\n";
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        // Row 7, for example, gets damage 17, rate 0.25, range 27.5, ammo 37, enabled true,
        // premium false and category HEAVY. Its tint is 7 * 40503 = 283521; the remainder only
        // starts to matter at row 415, where 16808745 wraps to 31529. Every fifth row spells its
        // flag FALSE, so the typed read meets upper case as well.
        text += "  <weapon id=\"" + n + "\" name=\"Weapon " + n + "\" damage=\"" +
                std::to_string(10 + i % 90) + "\" rate=\"" + std::to_string(i % 7) + ".25\" range=\"" +
                std::to_string(20 + i % 30) + ".5\" ammo=\"" + std::to_string(30 + i % 200) +
                "\" enabled=\"" + (i % 5 ? "true" : "FALSE") + "\" premium=\"" + (i % 3 ? "false" : "true") +
                "\" tint=\"" + std::to_string(i * 40503 % 16777216) + "\" category=\"" + categories[i % 4] +
                "\" template=\"weaponsHigh/mesh_weapon_" + n + "\" unlock_1=\"goal_" + n +
                "\" unlock_2=\"coins_" + n + "\" unlock_3=\"level_" + n + "\"/>\n";
    }
    return text + "</weapons>\n";
}

// An engine configuration whose resources folder (under the temporary folder) holds the table.
engine::EngineConfig tableResources(const char* folderName, const std::string& text) {
    const auto folder = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before an engine can look for it. Binary mode keeps the line ends as they are, so the file
    // has text.size() bytes.
    std::ofstream(folder / "bench_table.xml", std::ios::binary) << text;
    engine::EngineConfig cfg;
    cfg.resourcesPath = folder;
    return cfg;
}

void BM_PugixmlBareParse(benchmark::State& state) {
    const std::string text = tableText();
    for (auto _ : state) {
        // The document lives inside the loop, so freeing its tree is timed along with the parse.
        // load_buffer works on its own copy of the text, which leaves the source intact for the
        // next pass.
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(text.data(), text.size(), XMLHelpers::kParseOptions, pugi::encoding_utf8));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_PugixmlBareParse)->Unit(benchmark::kMicrosecond);

void BM_DataLoader500Rows(benchmark::State& state) {
    const std::string text = tableText();
    const engine::EngineConfig cfg = tableResources("hf_bench_xml_tables", text);
    {
        // The inner block ends the engine before its resources folder is removed below.
        engine::Engine eng(cfg);
        for (auto _ : state) {
            // Dropping the previous table is kept off the clock. Without the reset, every pass
            // after the first would only ask for the size of a table that is already loaded.
            state.PauseTiming();
            engine::StaticRegistry::resetAll();  // drops the loaded table
            state.ResumeTiming();
            benchmark::DoNotOptimize(BenchTable::Instance().Info().size());
            engine::Log::clear();
        }
        // The reset runs at the start of a pass, so the table of the last pass is still here to be
        // counted. A short table would make the timing meaningless, hence the error instead of a
        // figure.
        if (BenchTable::Instance().Info().size() != 500) state.SkipWithError("the table did not load");
    }
    std::filesystem::remove_all(cfg.resourcesPath);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_DataLoader500Rows)->Unit(benchmark::kMicrosecond);

// The resource look-up and parse alone, without building rows.
void BM_XMLHelpersLoad(benchmark::State& state) {
    const std::string text = tableText();
    const engine::EngineConfig cfg = tableResources("hf_bench_xml_tables_doc", text);
    {
        engine::Engine eng(cfg);
        for (auto _ : state) {
            benchmark::DoNotOptimize(XMLHelpers::LoadXML("bench_table"));
            engine::Log::clear();
        }
    }
    std::filesystem::remove_all(cfg.resourcesPath);
}
BENCHMARK(BM_XMLHelpersLoad)->Unit(benchmark::kMicrosecond);

// Processor time of the calling thread in nanoseconds: time spent descheduled does not count. A
// reading of 2 s and 500 ns gives 2000000500.
double cpuNs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The two in turn, a round of each per repetition, so both see the same machine.
void BM_LoaderOverBareParse(benchmark::State& state) {
    constexpr int kRounds = 200;
    const std::string text = tableText();
    const engine::EngineConfig cfg = tableResources("hf_bench_xml_tables_ratio", text);
    {
        engine::Engine eng(cfg);
        for (auto _ : state) {
            double parseNs = 0, loaderNs = 0;
            for (int i = 0; i < kRounds; ++i) {
                double t0 = cpuNs();
                {
                    // The block closes before the clock is read again, so the document's
                    // destruction belongs to the parse figure, as in BM_PugixmlBareParse.
                    pugi::xml_document doc;
                    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size(),
                                                             XMLHelpers::kParseOptions, pugi::encoding_utf8));
                }
                parseNs += cpuNs() - t0;
                // This runs between the two timed stretches, so neither is charged for dropping
                // the old table.
                engine::StaticRegistry::resetAll();
                t0 = cpuNs();
                benchmark::DoNotOptimize(BenchTable::Instance().Info().size());
                loaderNs += cpuNs() - t0;
                engine::Log::clear();
            }
            // Manual time is given in seconds. It covers both timed stretches of all rounds but
            // not the resets or the log clearing.
            state.SetIterationTime((parseNs + loaderNs) * 1e-9);
            // The sum over the rounds becomes microseconds per load: 40000000 ns over 200 rounds
            // is 200 us.
            state.counters["bare_parse_us"] = parseNs / kRounds * 1e-3;
            state.counters["loader_us"] = loaderNs / kRounds * 1e-3;
            // This is a ratio of the two sums, so one disturbed round weighs less than it would in
            // an average of single ratios.
            state.counters["loader_over_bare_parse"] = loaderNs / parseNs;
        }
        if (BenchTable::Instance().Info().size() != 500) state.SkipWithError("the table did not load");
    }
    std::filesystem::remove_all(cfg.resourcesPath);
}
// With one iteration per repetition, each repetition yields one ratio from 200 rounds, and the
// report shows only the aggregates of the seven.
BENCHMARK(BM_LoaderOverBareParse)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
