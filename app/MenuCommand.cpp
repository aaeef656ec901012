// "hollowfield menu [--press PATH]...": boots to the front end, presses the given buttons in
// order through the UI driver and prints the panel reached with its buttons and texts, so a
// person can walk the menus headless. A PATH is a control of the current panel ("PlayButton",
// "Schemes/TiltButton"), of the popup on top ("buttons/ButtonOk"), or a full path from a root
// object ("GUICamera/Menus/MainMenu/SettingsButton").
#include <iostream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/Session.h"
#include "core/bridges/DevicePlatform.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/UITree.h"
#include "ui/Driver.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/popups/script_popupManager.h"

namespace hf::app {
namespace {

constexpr const char* kUsage = "usage: hollowfield menu [--press PATH]... [--data-dir DIR] [--resources DIR]";
constexpr int kSettleFrames = 600;

bool transitioning(engine::Engine& eng) {
    engine::SpritePanel* p = ::ui::currentPanel(eng);
    return p && p->isTransitioning();
}

// Frames until no panel moves and the popups take input (their input delays are real time).
void settle(engine::Engine& eng) {
    for (int i = 0; i < kSettleFrames && transitioning(eng); ++i) eng.step();
    for (int i = 0; i < 45; ++i) eng.step();
}

std::string popupPath(engine::Engine& eng) {
    (void)eng;
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    return top ? "PopupManager/" + top->gameObject().name() : std::string();
}

std::string panelPath(engine::Engine& eng) {
    const std::string name = ::ui::currentPanelName(eng);
    return name.empty() ? std::string() : std::string(hf::ui::kMenusPath) + "/" + name;
}

// The control a PATH names: the popup on top first, then the current panel, then a full path.
std::string resolve(engine::Engine& eng, const std::string& path) {
    for (const std::string& base : {popupPath(eng), panelPath(eng)})
        if (!base.empty() && ::ui::find(eng, base + "/" + path)) return base + "/" + path;
    if (::ui::find(eng, path)) return path;
    return {};
}

void printScreen(engine::Engine& eng) {
    const std::string panel = ::ui::currentPanelName(eng);
    const std::string popup = popupPath(eng);
    std::cout << "scene: " << eng.activeSceneName() << "\n";
    std::cout << "panel: " << (panel.empty() ? "(none)" : panel) << "\n";
    if (!popup.empty()) std::cout << "popup: " << popup.substr(popup.find('/') + 1) << "\n";
    const std::string base = popup.empty() ? panelPath(eng) : popup;
    if (base.empty()) return;
    for (const engine::ui::TreeLine& l : engine::ui::describeTree(eng)) {
        if (!l.shown || l.path.rfind(base + "/", 0) != 0) continue;
        const std::string rel = l.path.substr(base.size() + 1);
        const bool control =
            l.kind.find("button") != std::string::npos || l.kind.find("toggle") != std::string::npos;
        std::cout << "  " << (control ? "button " : "text   ") << rel;
        if (!l.text.empty()) std::cout << "  \"" << l.text << "\"";
        if (!l.state.empty() && l.state != "NORMAL") std::cout << "  " << l.state;
        std::cout << "\n";
    }
}

int menu(const Options& opts) {
    std::vector<std::string> presses;
    for (std::size_t i = 0; i < opts.args.size(); ++i) {
        const std::string& a = opts.args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage
                      << "\nBoots to the front end, presses each PATH in order and prints the panel reached "
                         "with its\n"
                         "buttons and texts. A PATH names a control of the current panel or popup, or a full "
                         "path.\n";
            return 0;
        }
        if (a == "--press") {
            if (i + 1 >= opts.args.size() || opts.args[i + 1].empty()) {
                std::cerr << "hollowfield menu: --press needs a PATH\n" << kUsage << "\n";
                return kExitUsage;
            }
            presses.push_back(opts.args[++i]);
            continue;
        }
        std::cerr << "hollowfield menu: unexpected " << a << "\n" << kUsage << "\n";
        return kExitUsage;
    }
    engine::Log::setVerbose(false);
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("menu")) return status;
    hf::core::installDevicePlugins();
    registerAllContent(eng);
    eng.loadSceneNow("boot");
    for (int i = 0; i < 120 && eng.activeSceneName() == "boot"; ++i) eng.step();
    // A new player's boot heads for the run: the menus are opened instead.
    if (eng.activeSceneName() != "UI") eng.loadSceneNow("UI");
    for (int i = 0; i < kSettleFrames && ::ui::currentPanelName(eng) == "SplashPanel"; ++i) eng.step();
    settle(eng);
    for (const std::string& p : presses) {
        const std::string path = resolve(eng, p);
        if (path.empty()) {
            std::cerr << "hollowfield menu: no control " << p << " on the screen\n";
            printScreen(eng);
            return kExitFailed;
        }
        if (!::ui::tap(eng, path)) {
            std::cerr << "hollowfield menu: " << p << " cannot be pressed (hidden, disabled or covered)\n";
            printScreen(eng);
            return kExitFailed;
        }
        std::cout << "pressed " << p << "\n";
        settle(eng);
        if (eng.activeSceneName() != "UI" || eng.quitRequested()) break;
    }
    if (eng.quitRequested()) std::cout << "the game quit\n";
    printScreen(eng);
    // Settings chosen here are kept as a quit keeps them.
    eng.pauseApp();
    eng.step();
    if (engine::Prefs::store().hasUnsavedChanges()) engine::Prefs::store().save();
    return reportUnsaved("menu") ? kExitFailed : 0;
}

const CommandRegistration reg(
    "menu", "walk the front end: [--press PATH]... presses buttons in order and prints the panel", menu);

}  // namespace
}  // namespace hf::app
