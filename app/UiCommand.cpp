// "hollowfield ui tree [SCENE] [--popup KIND]... [--coin-sale]": loads a scene, shows the popups asked for,
// lets it wake and start, and prints its UI tree (each control's path, kind, shown or hidden, text and state)
// and the popup stack, so a screen can be seen headless.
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
#include "store/CoinStorePopup.h"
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

// The kinds a --popup takes, comma separated, wrapped after `width` characters with `indent`.
std::string popupKinds(std::size_t width = std::string::npos, const std::string& indent = {}) {
    std::string list, line;
    for (script_popupManager::POPUPS p : engine::members<script_popupManager::POPUPS>()) {
        if (p == script_popupManager::POPUPS::NUM_GAME_POPUPS) continue;
        const std::string word = engine::name(p);
        if (!line.empty() && line.size() + word.size() + 2 > width) {
            list += line + ",\n" + indent;
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + word;
    }
    return list + line;
}

int tree(const Options& opts) {
    const std::string scene = opts.operands.empty() ? std::string("UI") : opts.operands[0];
    std::vector<script_popupManager::POPUPS> launches;
    for (const std::string& kind : opts.values("--popup")) {
        const auto pop = engine::parse<script_popupManager::POPUPS>(kind);
        if (!pop || *pop == script_popupManager::POPUPS::NUM_GAME_POPUPS) {
            std::cerr << "hollowfield ui tree: no popup kind \"" << kind << "\" (kinds: " << popupKinds()
                      << ")\n"
                      << usageLine("ui tree") << "\n";
            return kExitUsage;
        }
        launches.push_back(*pop);
    }
    engine::Log::setVerbose(false);
    engine::Log::setWarnings(false);
    {
        engine::Engine probe(config(opts));
        registerAllContent(probe);
        if (!probe.hasScene(scene)) {
            std::string names;
            for (const std::string& n : probe.sceneNames()) names += (names.empty() ? "" : ", ") + n;
            std::cerr << "hollowfield ui tree: no scene named \"" << scene << "\" (scenes: " << names << ")\n"
                      << usageLine("ui tree") << "\n";
            return kExitUsage;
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
        // The state a coin-store sale from the inbox leaves (the sale banner is not downloaded).
        if (opts.flag("--coin-sale")) CoinStorePopup::IsOnSpecial = true;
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

const CommandRegistration reg(
    {"ui tree",
     "print the UI tree and popup stack of a scene after it wakes",
     {{"--popup", "KIND", true}, {"--coin-sale", "", false}},
     {"[SCENE]"},
     tree,
     "SCENE         the scene to wake (default UI)\n"
     "--popup KIND  shows that popup, later ones on top; KIND is one of\n"
     "              " +
         popupKinds(80, "              ") +
         "\n"
         "--coin-sale   shows the screens during a coin-store sale: the coin packs sell at\n"
         "              their sale products\n"
         "Prints one line per control (path, kind, shown or hidden, text and state),\n"
         "then the popup stack from the top."});

}  // namespace
}  // namespace hf::app
