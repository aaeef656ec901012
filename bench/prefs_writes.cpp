// What the profile's saves cost the disk over a session of runs. Each run makes the saves of a
// played auto-play run in its frames, as the program makes them: two in the frame the run
// starts, two in the frame of the death, one at the results and one at the mission screen a few
// frames later (which finds something new to save in one run of four), each after the counters
// a run moves. Every byte written and every sync reaching the files of the data folder counts.
//
// The reference, measured in the same run, is the profile text that changed: for every save,
// each entry of the profile tables whose value changed, as its "key":value text. The figures:
//   write_amplification = bytes written / changed profile text            (goal <= 2)
//   syncs_per_run       = file and folder syncs per run                   (goal <= 4)
//   whole_file_amplification: the same ratio had every save rewritten the whole file, as the
//   store's earlier form did (its text at each save), for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"

namespace {

using P = PlayerProfile;

struct Counts {
    std::uint64_t bytes = 0, syncs = 0;
};

class CountingWriteFile final : public engine::IWriteFile {
  public:
    CountingWriteFile(std::unique_ptr<engine::IWriteFile> inner, Counts& counts)
        : inner_(std::move(inner)), counts_(counts) {}
    engine::IoResult Write(const uint8_t* bytes, size_t size) override {
        counts_.bytes += size;
        return inner_->Write(bytes, size);
    }
    engine::IoResult Sync() override {
        ++counts_.syncs;
        return inner_->Sync();
    }
    engine::IoResult Close() override { return inner_->Close(); }

  private:
    std::unique_ptr<engine::IWriteFile> inner_;
    Counts& counts_;
};

// The operating system's files, counting what is written and synced.
class CountingFileSystem final : public engine::IFileSystem {
  public:
    explicit CountingFileSystem(Counts& counts) : counts_(counts) {}
    bool Exists(const std::string& path) override { return inner_->Exists(path); }
    std::unique_ptr<engine::IReadFile> OpenRead(const std::string& path, engine::IoResult& r) override {
        return inner_->OpenRead(path, r);
    }
    std::unique_ptr<engine::IWriteFile> OpenWrite(const std::string& path, engine::WriteMode mode,
                                                  engine::IoResult& r) override {
        auto file = inner_->OpenWrite(path, mode, r);
        if (!file) return nullptr;
        return std::make_unique<CountingWriteFile>(std::move(file), counts_);
    }
    engine::IoResult Rename(const std::string& from, const std::string& to) override {
        return inner_->Rename(from, to);
    }
    engine::IoResult Link(const std::string& from, const std::string& to) override {
        return inner_->Link(from, to);
    }
    engine::IoResult Remove(const std::string& path) override { return inner_->Remove(path); }
    engine::IoResult CreateDirectories(const std::string& folder) override {
        return inner_->CreateDirectories(folder);
    }
    engine::IoResult SyncDirectory(const std::string& folder) override {
        ++counts_.syncs;
        return inner_->SyncDirectory(folder);
    }
    engine::IoResult Truncate(const std::string& path, uint64_t size) override {
        return inner_->Truncate(path, size);
    }
    engine::IoResult CopyPermissions(const std::string& from, const std::string& to) override {
        return inner_->CopyPermissions(from, to);
    }
    std::vector<std::string> List(const std::string& folder, engine::IoResult& r) override {
        return inner_->List(folder, r);
    }

  private:
    std::shared_ptr<engine::IFileSystem> inner_ = engine::RealFileSystem();
    Counts& counts_;
};

// Runs the frame's saves from inside a frame, as the game's hooks do.
class FrameScript : public engine::Behaviour {
    HF_BEHAVIOUR(FrameScript, engine::Behaviour)
  public:
    void update() override {
        if (script) std::exchange(script, {})();
    }
    std::function<void()> script;
};

// The "key":value text of every entry whose value changed between two table texts.
std::size_t changedText(const std::string& before, const std::string& after) {
    const auto a = nlohmann::json::parse(before, nullptr, false);
    const auto b = nlohmann::json::parse(after, nullptr, false);
    if (!b.is_object()) return after.size();
    std::size_t n = 0;
    for (const auto& [key, v] : b.items()) {
        if (a.is_object() && a.contains(key) && a[key] == v) continue;
        n += key.size() + 3 + v.dump().size();
    }
    return n;
}

void BM_ProfileSavesOverRuns(benchmark::State& state) {
    const int runs = int(state.range(0));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hf_bench_prefs_" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        Counts counts;
        std::size_t changed = 0, wholeFile = 0;
        {
            engine::EngineConfig cfg;
            cfg.persistentDataPath = dir;
            cfg.fileSystem = std::make_shared<CountingFileSystem>(counts);
            engine::Engine eng(cfg);
            auto& frames = engine::GameObject::create("saves").addComponent<FrameScript>();
            std::string cloud, local;
            const auto save = [&] {
                P::SaveToDevice();
                const std::string newCloud = engine::Prefs::getString(P::CLOUD_DATA_KEY);
                const std::string newLocal = engine::Prefs::getString(P::LOCAL_DATA_KEY);
                changed += changedText(cloud, newCloud) + changedText(local, newLocal);
                wholeFile += newCloud.size() + newLocal.size() + 160;  // and the file's own framing
                cloud = newCloud;
                local = newLocal;
            };
            const auto frame = [&](std::function<void()> saves) {
                frames.script = std::move(saves);
                eng.step();
            };
            const auto add = [](P::CloudId id, int n) { P::SetInt(id, P::GetInt(id) + n); };
            for (int run = 1; run <= runs; ++run) {
                frame([&] {
                    add(P::CloudId::timesPlayed, 1);
                    save();
                    add(P::CloudId::PLAYTHROUGHS, 1);
                    save();
                });
                for (int i = 0; i < 20; ++i) eng.step();
                frame([&] {
                    add(P::CloudId::deathInGrass, 1);
                    add(P::CloudId::totalDistance, 4000 + run * 37);
                    add(P::CloudId::totalKills, run % 13);
                    add(P::CloudId::totalTime, 280);
                    add(P::CloudId::ThingsJumped, 28);
                    add(P::CloudId::ZombieGlances, run % 5);
                    add(P::CloudId::WeaponsPickedUp, 3);
                    P::SetInt(P::CloudId::lastDistance, 4000 + run * 37);
                    save();
                    add(P::CloudId::FailRuns, 1);
                    save();
                });
                for (int i = 0; i < 5; ++i) eng.step();
                frame([&] {
                    add(P::CloudId::PERK_TOKENS, 120 + run);
                    save();
                });
                for (int i = 0; i < 5; ++i) eng.step();
                frame([&] {
                    if (run % 4 == 2) add(P::CloudId::LeaderboardVisits, 1);
                    save();
                });
            }
        }
        engine::Log::clear();
        state.counters["changed_bytes_per_run"] = double(changed) / runs;
        state.counters["written_bytes_per_run"] = double(counts.bytes) / runs;
        state.counters["write_amplification"] = double(counts.bytes) / double(changed);
        state.counters["whole_file_amplification"] = double(wholeFile) / double(changed);
        state.counters["syncs_per_run"] = double(counts.syncs) / runs;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProfileSavesOverRuns)
    ->Arg(20)
    ->Arg(200)
    ->ArgName("runs")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
