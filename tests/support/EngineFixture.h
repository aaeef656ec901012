#pragma once
// Shared set-up: a fresh engine on a temporary folder, seed 1, 2026-01-01T00:00:00Z,
// 1920 x 1080 at 320 dpi, Android, release, 0.02 s frames and physics steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace hftest {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { makeEngine(); }
    void TearDown() override { engine_.reset(); }

    // Builds (or rebuilds, as an app restart) the engine on the same folder.
    engine::Engine& makeEngine() { return makeEngine(defaultConfig()); }
    engine::Engine& makeEngine(engine::EngineConfig cfg);
    engine::EngineConfig defaultConfig() const;
    engine::Engine& eng() { return *engine_; }

    void runFrames(int n) { engine_->runFrames(n); }
    void runSeconds(double s) { engine_->runSeconds(s); }
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 1000) {
        return engine_->runUntil(pred, maxFrames);
    }
    static bool logContains(std::string_view s) { return engine::Log::contains(s); }

    TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace hftest
