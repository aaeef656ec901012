// "hollowfield ui tree [SCENE] [--popup KIND]...": loads a scene, shows the popups asked for, lets
// it wake and start, and prints its UI tree (each control's path, kind, shown or hidden, text and
// state) and the popup stack, so a screen can be seen headless.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Content.h"
#include "core/Content.h"
#include "core/Hollowfield.h"
#include "core/bridges/DevicePlatform.h"
#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Log.h"
#include "engine/ui/UITree.h"
#include "ui/popups/script_popupManager.h"

namespace hf::app {
namespace {

// The player's data dir, read only: looking at a screen changes nothing on the device.
engine::EngineConfig config(const Options& opts) {
    engine::EngineConfig cfg;
    if (!opts.resourcesDir.empty()) cfg.resourcesPath = opts.resourcesDir;
    cfg.persistentDataPath = opts.dataDir;
    cfg.readOnlyData = true;
    return cfg;
}

constexpr const char* kUsage = "usage: hollowfield ui tree [SCENE] [--popup KIND]...\n";

// The shown popups, top first, with their kind and whether they pause the game.
std::string popupStack() {
    script_popupManager* manager = script_popupManager::Find();
    if (!manager || manager->stack().empty()) return "popup stack: empty\n";
    std::string out = "popup stack (top first):\n";
    const auto& stack = manager->stack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const script_popup* popup = it->get();
        if (!popup) continue;
        out += "  " + engine::name(manager->KindOf(popup)) + "  " + popup->gameObject().name();
        if (popup->pauseGame) out += "  pausing";
        out += "\n";
    }
    return out;
}

int tree(const Options& opts) {
    std::string scene = "UI";
    bool sceneGiven = false;
    std::vector<script_popupManager::POPUPS> launches;
    for (std::size_t i = 0; i < opts.args.size(); ++i) {
        const std::string& a = opts.args[i];
        if (a == "--help" || a == "-h") {
            std::cout
                << kUsage
                << "Loads SCENE (default UI), shows each popup KIND in order (GENERIC, DOWNLOADING_POPUP,\n"
                   "...), lets the scene wake and start, and prints one line per object with a UI\n"
                   "component (path, kind, shown or hidden, text and state), then the popup stack.\n";
            return 0;
        }
        if (a == "--popup") {
            if (i + 1 >= opts.args.size()) {
                std::cerr << "hollowfield: --popup needs a popup kind\n" << kUsage;
                return 2;
            }
            const std::string& kind = opts.args[++i];
            const auto pop = engine::parse<script_popupManager::POPUPS>(kind);
            if (!pop || *pop == script_popupManager::POPUPS::NUM_GAME_POPUPS) {
                std::cerr << "hollowfield: no popup kind \"" << kind << "\"\n" << kUsage;
                return 2;
            }
            launches.push_back(*pop);
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            std::cerr << "hollowfield: ui tree takes no option " << a << "\n" << kUsage;
            return 2;
        }
        if (sceneGiven) {
            std::cerr << kUsage;
            return 2;
        }
        scene = a;
        sceneGiven = true;
    }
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
    bool launchFailed = false;
    struct Shown {
        std::string tree, popups;
    };
    auto snapshot = [&](int frames) -> std::optional<Shown> {
        engine::Engine eng(config(opts));
        hf::core::installDevicePlugins();
        registerAllContent(eng);
        // The app root, as the boot scene leaves it: the texts are shown translated, and a loading
        // screen moves on to the front end.
        hf::core::makeAppRoot(eng).SetNextScene(std::string(hf::core::kFrontEndScene));
        eng.loadSceneNow(scene);
        launchFailed = false;
        for (script_popupManager::POPUPS pop : launches) {
            script_popupManager* manager = script_popupManager::Instance();
            if (!manager || !manager->LaunchPopup(pop, true)) launchFailed = true;
        }
        for (int i = 0; i < frames; ++i) {
            eng.step();
            if (eng.activeSceneName() != scene) return std::nullopt;
        }
        return Shown{engine::ui::printTree(eng), popupStack()};
    };
    std::optional<Shown> shown = snapshot(2);
    if (!shown) shown = snapshot(0);
    if (launchFailed) {
        std::cerr << "hollowfield: a popup could not be shown\n";
        return 1;
    }
    if (shown->tree.empty())
        std::cout << "(no UI in scene " << scene << ")\n";
    else
        std::cout << shown->tree;
    std::cout << shown->popups;
    return 0;
}

const CommandRegistration reg("ui tree",
                              "print the UI tree and popup stack of a scene after it wakes: [SCENE] "
                              "(default UI) [--popup KIND]...",
                              tree);

}  // namespace
}  // namespace hf::app
