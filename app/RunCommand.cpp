// The default command: boot the game and step frames at a fixed delta.
#include <charconv>
#include <filesystem>
#include <iostream>

#include "app/Commands.h"
#include "app/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace hf::app {
namespace {

int runGame(const Options& opts) {
    int frames = 600;
    std::string f = opts.value("--frames", "600");
    auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), frames);
    if (ec != std::errc{} || p != f.data() + f.size() || frames < 0) {
        std::cerr << "hollowfield: --frames needs a whole number\n";
        return 2;
    }
    engine::Log::setEcho(opts.flag("--verbose"));
    engine::EngineConfig cfg;
    cfg.persistentDataPath = opts.dataDir;
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    engine::Engine eng(cfg);
    registerAllContent(eng);
    eng.loadSceneNow("boot");
    eng.runFrames(frames);
    std::cout << "hollowfield: " << eng.time().frameCount << " frames, " << eng.time().time
              << " s simulated, scene \"" << eng.activeSceneName() << "\", " << eng.objects().size()
              << " objects\n";
    return 0;
}

const CommandRegistration reg("run", "boot the game and step frames: [--frames N] [--verbose]", runGame);

}  // namespace
}  // namespace hf::app
