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

int tree(const Options& opts) {
    std::string scene = "UI";
    for (const std::string& a : opts.args) {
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
    engine::Log::setEcho(false);
    {
        engine::Engine probe;
        registerAllContent(probe);
        if (!probe.hasScene(scene)) {
            std::cerr << "hollowfield: no scene named \"" << scene << "\"\n";
            return 2;
        }
    }
    // After the wake-up and the first frames; a scene that moves on at once (a loader) is shown
    // as it woke.
    auto snapshot = [&](int frames) -> std::optional<std::string> {
        engine::Engine eng;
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
