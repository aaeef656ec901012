// Start-up cost: wall time from engine creation to the end of the first frame of the front end
// "UI" with every panel built, booting a returning player from "boot" on the Android stand-in
// with the shipped resources and every subsystem's content (the app root loads the profile, the
// string table of the device's language and the weapon table; the journal is replayed and
// rewritten; the front end builds its panels and the credits list). The second case also parses every shipped
// XML table and every language's string table inside the timed region.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Content.h"
#include "core/Hollowfield.h"
#include "core/bridges/DevicePlatform.h"
#include "core/data/XMLHelpers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/Content.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "run/Content.h"
#include "ui/Content.h"

namespace {

// Every .xml resource, as resource names without the extension.
std::vector<std::string> shippedTables() {
    std::vector<std::string> out;
    const std::filesystem::path root = engine::Paths::resourcesPath();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        std::filesystem::path rel = std::filesystem::relative(entry.path(), root);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    return out;
}

// Boots in a new engine; true once the first frame of the front end has run.
bool bootToFrontEnd(engine::Engine& eng, bool everyTable, const std::vector<std::string>& tables) {
    hf::core::installDevicePlugins();
    hf::run::registerContent(eng);
    hf::core::registerContent(eng);
    hf::engagement::registerContent(eng);
    hf::ui::registerContent(eng);
    eng.loadSceneNow(hf::core::kBootScene);
    if (everyTable) {
        for (const std::string& t : tables) benchmark::DoNotOptimize(XMLHelpers::LoadXML(t));
        StringTable* strings = Hollowfield::Instance()->strings.get();
        for (std::size_t i = 0; i < strings->languageDefinitions.size(); ++i) strings->SetLanguage(int(i));
    }
    for (int frame = 0; frame < 60; ++frame) {
        const bool inFrontEnd = eng.activeSceneName() == hf::core::kFrontEndScene;
        eng.step();
        if (inFrontEnd) return true;
    }
    return false;
}

void run(benchmark::State& state, bool everyTable) {
    std::vector<std::string> tables;
    {
        engine::Engine probe;
        tables = shippedTables();
    }
    engine::EngineConfig cfg;
    cfg.frameDelta = 1.0f / 60.0f;
    // One data folder with a returning player's profile, whose boot goes to the front end.
    cfg.persistentDataPath =
        std::filesystem::temp_directory_path() / ("hf_bench_boot_" + std::to_string(::getpid()));
    {
        engine::Engine setup(cfg);
        PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, 1);
        PlayerProfile::SetInt(PlayerProfile::CloudId::NUM_WEAPONS_UNLOCKED, 1);
        PlayerProfile::SaveToDevice();
        engine::Prefs::save();
    }
    for (auto _ : state) {
        auto eng = std::make_unique<engine::Engine>(cfg);
        const bool reached = bootToFrontEnd(*eng, everyTable, tables);
        state.PauseTiming();
        eng.reset();
        engine::Log::clear();
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the boot did not reach the front end");
            break;
        }
    }
    state.counters["tables"] = double(tables.size());
    std::error_code ec;
    std::filesystem::remove_all(cfg.persistentDataPath, ec);
}

void BM_BootToFrontEnd(benchmark::State& state) {
    run(state, false);
}
void BM_BootToFrontEndEveryTable(benchmark::State& state) {
    run(state, true);
}

}  // namespace

BENCHMARK(BM_BootToFrontEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToFrontEndEveryTable)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
