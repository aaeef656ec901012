/*
 * Gives each test a folder of its own and an engine whose persistent data lives inside it, so an
 * engine rebuilt during the test works on the same data path.
 */
#include "support/EngineFixture.h"

#include <random>

namespace hftest {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("hftest-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::error_code ec;
        // The result is also false when the folder already exists, so a name clash leads to two
        // new random numbers instead of a shared folder.
        if (std::filesystem::create_directories(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

engine::EngineConfig EngineFixture::defaultConfig() const {
    engine::EngineConfig cfg;
    cfg.persistentDataPath = dir_.path() / "persistent";
    cfg.frameDelta = 0.02f;
    cfg.fixedDelta = 0.02f;
    return cfg;
}

engine::Engine& EngineFixture::makeEngine(engine::EngineConfig cfg) {
    // The old engine goes first, so two engines never work on the folder at once.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(std::move(cfg));
    return *engine_;
}

}  // namespace hftest
