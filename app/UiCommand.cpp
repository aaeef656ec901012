// "hollowfield ui tree [SCENE]": loads a scene, lets it wake and start, and prints its UI tree
// (each control's path, kind, shown or hidden, text and state) so a screen can be seen headless.
#include <iostream>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/UITree.h"

namespace hf::app {
namespace {

// A temporary data folder: looking at a screen changes nothing on the device.
engine::EngineConfig config(const Options& opts) {
    engine::EngineConfig cfg;
    if (!opts.resourcesDir.empty()) cfg.resourcesPath = opts.resourcesDir;
    return cfg;
}

int tree(const Options& opts) {
    std::string scene = "UI";
    for (const std::string& a : opts.args) {
        if (a == "--help" || a == "-h") {
            std::cout
                << "usage: hollowfield ui tree [SCENE]\n"
                   "Loads SCENE (default UI), lets it wake and start, and prints one line per object with\n"
                   "a UI component: path, kind, shown or hidden, text and state.\n";
            return 0;
        }
        if (a.rfind("--", 0) == 0) {
            std::cerr << "hollowfield: ui tree takes no option " << a
                      << "\nusage: hollowfield ui tree [SCENE]\n";
            return 2;
        }
    }
    if (opts.args.size() > 1) {
        std::cerr << "usage: hollowfield ui tree [SCENE]\n";
        return 2;
    }
    if (!opts.args.empty()) scene = opts.args[0];
    engine::Log::setVerbose(false);
    {
        engine::Engine probe(config(opts));
        registerAllContent(probe);
        if (!probe.hasScene(scene)) {
            std::cerr << "hollowfield: no scene named \"" << scene << "\"\n";
            return 2;
        }
    }
    // After the wake-up and the first frames; a scene that moves on at once (a loader) is shown
    // as it woke.
    auto snapshot = [&](int frames) -> std::optional<std::string> {
        engine::Engine eng(config(opts));
        registerAllContent(eng);
        eng.loadSceneNow(scene);
        for (int i = 0; i < frames; ++i) {
            eng.step();
            if (eng.activeSceneName() != scene) return std::nullopt;
        }
        return engine::ui::printTree(eng);
    };
    std::optional<std::string> shown = snapshot(2);
    if (!shown) shown = snapshot(0);
    const std::string& text = *shown;
    if (text.empty())
        std::cout << "(no UI in scene " << scene << ")\n";
    else
        std::cout << text;
    return 0;
}

const CommandRegistration reg("ui tree", "print the UI tree of a scene after it wakes: [SCENE] (default UI)",
                              tree);

}  // namespace
}  // namespace hf::app
