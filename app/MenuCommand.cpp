// "hollowfield menu [--press PATH] [--pad MOVE]...": boots to the front end, presses the given buttons in
// order through the UI driver and prints the screen reached with its buttons and texts, so a
// person can walk the menus headless. The walk follows the game: Play leads into the run scene's
// perks screen, its Play starts a run that the auto-play plays to the results and the mission
// screen, whose Next leads back to the perks screen. A PATH is a control of the popup on top
// ("buttons/ButtonOk"), of the current screen ("PlayButton", "Schemes/TiltButton"), or a full
// path from a root object ("GUICamera/Menus/MainMenu/SettingsButton").
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Content.h"
#include "app/RunStory.h"
#include "app/Session.h"
#include "core/bridges/DevicePlatform.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/ExtrasReport.h"
#include "engagement/FacebookReport.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UITree.h"
#include "progression/missions/MissionSetMenu.h"
#include "progression/perks/PerksCanvasManager.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsPlayback.h"
#include "run/HeadlessRun.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/ScriptedInputPlayer.h"
#include "run/input/script_controllerInputManager.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/Driver.h"
#include "ui/ScreenChecks.h"
#include "ui/frontend/FrontEnd.h"
#include "ui/hud/HUDContent.h"
#include "ui/popups/script_popupManager.h"

namespace hf::app {
namespace {

constexpr int kSettleFrames = 600;
constexpr int kWaitFrames = 60 * 60;  // a minute of frames for a screen of the run scene to come
constexpr double kMaxRunSeconds = 600.0;
constexpr const char* kRunScene = "fenmarch_dynamic";
constexpr const char* kPerksCanvas = "PerksCanvas";
// The close button of a native web page over the game (the cross-promotion's).
constexpr const char* kWebPageClose = "CrossClose";

using State = script_moveAction::GameState;

// One frame; while transfers run, the network gets a few milliseconds first, so a reply from a
// host on this machine arrives in frames as it would in a player's seconds.
void frame(engine::Engine& eng) {
    if (auto* http = eng.findService<engine::HttpService>(); http && http->inFlight() > 0)
        http->waitForActivity(5);
    eng.step();
}

// Frames while transfers run, up to a few seconds of real time; true when it waited.
bool finishTransfers(engine::Engine& eng) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool waited = false;
    for (auto* http = eng.findService<engine::HttpService>();
         http && http->inFlight() > 0 && std::chrono::steady_clock::now() < end && !interrupted();) {
        frame(eng);
        waited = true;
    }
    return waited;
}

// The player closes the native page on top (the cross-promotion's): false when none is shown.
bool closeWebPage(engine::Engine& eng, const hf::core::InstalledPlugins& plugins) {
    if (!plugins.bridges) return false;
    for (const auto& [id, view] : plugins.bridges->webViews)
        if (view.visible && !view.removed) {
            plugins.bridges->closeWebView(id);
            frame(eng);
            return true;
        }
    return false;
}

bool transitioning(engine::Engine& eng) {
    engine::SpritePanel* p = ::ui::currentPanel(eng);
    return p && p->isTransitioning();
}

std::string pathOf(const engine::GameObject& g) {
    std::string path = g.name();
    for (const engine::Transform* t = g.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

std::string popupPath() {
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    return top ? pathOf(top->gameObject()) : std::string();
}

bool perksScreenShown() {
    PerksCanvasManager* screen = PerksCanvasManager::Find();
    return screen && screen->CurrentUIMode() == PerksCanvasManager::UIMode::Canvas &&
           screen->perksCanvasObject && screen->perksCanvasObject->gameObject().activeInHierarchy();
}

MissionSetMenu* missionScreen(engine::Engine& eng) {
    MissionSetMenu* menu = eng.findObjectOfType<MissionSetMenu>();
    return menu && menu->gameObject().activeInHierarchy() ? menu : nullptr;
}

// The screen a player looks at, under the popup on top: the mission screen, the perks screen
// (its canvas over the sprite panel), else the current sprite panel.
struct Screen {
    std::string name;  // what to call it
    std::string path;  // where its controls are
};

Screen currentScreen(engine::Engine& eng) {
    if (eng.activeSceneName() == kRunScene) {
        if (MissionSetMenu* m = missionScreen(eng)) return {"mission screen", pathOf(m->gameObject())};
        if (perksScreenShown()) return {"perks screen", kPerksCanvas};
    }
    engine::SpritePanel* p = ::ui::currentPanel(eng);
    if (!p) return {};
    return {p->gameObject().name(), pathOf(p->gameObject())};
}

// The control a PATH names: the popup on top first, then the current screen, then a full path.
std::string resolve(engine::Engine& eng, const std::string& path) {
    for (const std::string& base : {popupPath(), currentScreen(eng).path})
        if (!base.empty() && ::ui::find(eng, base + "/" + path)) return base + "/" + path;
    if (::ui::find(eng, path)) return path;
    return {};
}

// The control the controller's focus is on, relative to the screen or popup at `base`, with its
// tier; empty without a connected controller or a focus.
std::string focusText(const std::string& base) {
    if (!ControllerInputManager::IsControllerConnected()) return {};
    BaseMenu* menu = ControllerInputManager::Script().currentInFocusMenu.get();
    if (!menu) return "none";
    engine::UIButton* b = menu->GetButton(menu->currentTier, menu->currentButton);
    std::string path = b ? pathOf(b->gameObject()) : "(no button)";
    if (!base.empty() && path.rfind(base + "/", 0) == 0) path = path.substr(base.size() + 1);
    return path + " (tier " + std::to_string(menu->currentTier) + ")";
}

void printScreen(engine::Engine& eng) {
    const Screen screen = currentScreen(eng);
    const std::string popup = popupPath();
    std::cout << "scene: " << eng.activeSceneName() << "\n";
    std::cout << "panel: " << (::ui::currentPanelName(eng).empty() ? "(none)" : ::ui::currentPanelName(eng))
              << "\n";
    if (!screen.name.empty() && screen.name != ::ui::currentPanelName(eng))
        std::cout << "screen: " << screen.name << " (" << screen.path << ")\n";
    if (!popup.empty()) std::cout << "popup: " << popup.substr(popup.rfind('/') + 1) << "\n";
    const std::string base = popup.empty() ? screen.path : popup;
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
    // Each shown carousel with the item it rests on.
    if (engine::GameObject* root = ::ui::find(eng, base))
        for (engine::SpriteScrollList* list : root->getComponentsInChildren<engine::SpriteScrollList>()) {
            if (!::ui::isShown(list->gameObject())) continue;
            const engine::SpriteListItem* at = list->GetItem(list->SnappedItemIndex());
            std::cout << "  list   " << pathOf(list->gameObject()).substr(base.size() + 1) << "  at "
                      << (at ? at->gameObject().name() : "(empty)") << "\n";
        }
    if (const std::string focus = focusText(base); !focus.empty()) std::cout << "  focus  " << focus << "\n";
}

// The mission screen's Next takes presses (its bars have filled).
bool missionScreenReady(engine::Engine& eng) {
    MissionSetMenu* m = missionScreen(eng);
    engine::GameObject* next = m ? ::ui::find(eng, pathOf(m->gameObject()) + "/buttons/ButtonNext") : nullptr;
    auto* b = next ? next->getComponent<engine::UIButton>() : nullptr;
    return b && engine::SpriteUIManager::IsReachable(*b);
}

bool popupReady() {
    script_popupManager* popups = script_popupManager::Find();
    script_popup* top = popups ? popups->GetActivePopup() : nullptr;
    return top && top->Ready() && !top->isBeingDismissed;
}

// A run started from the perks screen, played by the auto-play to its end, then the results
// continued as the play command does; the mission screen comes after them.
bool playTheRun(engine::Engine& eng, std::string& error) {
    script_moveAction* move = script_moveAction::Instance();
    if (!move) return (error = "the run scene has no run controller"), false;
    move->AIControlled = true;
    const double start = eng.time().time;
    double deathAt = -1;
    while (true) {
        eng.step();
        hf::ui::TapAwayPopup();
        const State s = script_moveAction::CurrentState();
        if (s == State::DEAD && deathAt < 0) deathAt = eng.time().time;
        if (deathAt >= 0 && s == State::INACTIVE) break;
        if (eng.time().time - start >= kMaxRunSeconds + 30.0 || interrupted())
            return (error = "the run did not end within its time"), false;
    }
    const script_trackables* stats = script_trackables::GetInstance();
    const int distance = stats ? stats->currentDistance : 0;
    std::cout << "the run: played by the auto-play, caught by a zombie head-on at " << metres(distance)
              << " after " << seconds(deathAt - start) << ", kills "
              << grouped(stats ? stats->currentKills : 0) << "\n";
    std::ostream quiet(nullptr);
    if (ResultsSelector::IsResultsActive() && !hf::progression::playResults(eng, quiet))
        return (error = "the results flow did not finish"), false;
    for (const std::string& line : tellResults().lines) std::cout << line << "\n";
    if (!missionScreen(eng) && !MissionSetMenu::Open(true))
        return (error = "the run scene has no mission screen"), false;
    return true;
}

// Frames until the screen reached takes presses: the front end's panels stop moving; in the run
// scene the perks screen, the mission screen or a popup is ready (a run started is played first).
bool settle(engine::Engine& eng, std::string& error) {
    for (int i = 0; i < kSettleFrames && transitioning(eng); ++i) frame(eng);
    for (int i = 0; i < kWaitFrames && eng.activeSceneName() == "Loading"; ++i) frame(eng);
    if (eng.activeSceneName() != kRunScene) {
        // Popups take input after a delay of their own.
        for (int i = 0; i < 45; ++i) frame(eng);
        // What a backend reply opened takes input after its own delay too.
        if (finishTransfers(eng))
            for (int i = 0; i < 45; ++i) eng.step();
        return true;
    }
    // A button may act after a short delay (the perks screen's back, 0.1 s): a player's look first.
    for (int i = 0; i < 15 && !eng.quitRequested(); ++i) eng.step();
    for (int i = 0; i < kWaitFrames && !eng.quitRequested(); ++i) {
        if (script_moveAction::CurrentState() != State::INACTIVE) {
            if (!playTheRun(eng, error)) return false;
            i = 0;
        }
        if (popupReady() || missionScreenReady(eng)) return true;
        if (perksScreenShown() && !missionScreen(eng)) {
            PerksCanvasManager* screen = PerksCanvasManager::Find();
            if (screen->perksCanvasObject->interactable) return true;
        }
        if (eng.activeSceneName() != kRunScene) return settle(eng, error);
        eng.step();
    }
    if (eng.quitRequested()) return true;
    error = "no screen of the run scene came up";
    return false;
}

// A move of the connected pad, as its adapter reads it: the stick pushed for a frame and let go,
// or a button pressed for a frame and released.
struct PadMove {
    const char* word;
    const char* axis;  // pushed to +1 or -1; null for a button
    float value;
    int button;              // the joystick button, -1 for a named one
    const char* buttonName;  // the named button ("Fire2"), else null
};
constexpr PadMove kPadMoves[] = {
    {"up", "JoystickY", 1.0f, -1, nullptr},    {"down", "JoystickY", -1.0f, -1, nullptr},
    {"left", "JoystickX", -1.0f, -1, nullptr}, {"right", "JoystickX", 1.0f, -1, nullptr},
    {"confirm", nullptr, 0.0f, 0, nullptr},    {"back", nullptr, 0.0f, -1, "Fire2"},
    {"tab-left", nullptr, 0.0f, 4, nullptr},   {"tab-right", nullptr, 0.0f, 5, nullptr},
};

const PadMove* padMove(const std::string& word) {
    for (const PadMove& m : kPadMoves)
        if (word == m.word) return &m;
    return nullptr;
}

void movePad(engine::Engine& eng, const PadMove& m) {
    engine::InputState& in = engine::Input::state();
    auto set = [&](bool on) {
        if (m.axis)
            in.setAxis(m.axis, on ? m.value : 0.0f);
        else if (m.buttonName)
            in.setButton(m.buttonName, on);
        else if (on)
            in.press(engine::joystickButton(m.button));
        else
            in.release(engine::joystickButton(m.button));
    };
    set(true);
    frame(eng);
    set(false);
    frame(eng);
}

// The command line's steps in order: "--press PATH" and "--pad MOVE".
struct Step {
    bool pad;
    std::string value;
};
std::vector<Step> stepsOf(const Options& opts) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i + 1 < opts.args.size(); ++i)
        if (opts.args[i] == "--press" || opts.args[i] == "--pad") {
            steps.push_back({opts.args[i] == "--pad", opts.args[i + 1]});
            ++i;
        }
    return steps;
}

// What a quit keeps: the app goes to the background, and the player's profile (the settings and
// choices made on the screens) is written.
bool keepChoices(engine::Engine& eng) {
    eng.pauseApp();
    eng.step();
    PlayerProfile::SaveToDevice();
    if (engine::Prefs::store().hasUnsavedChanges()) engine::Prefs::store().save();
    return !reportUnsaved("menu");
}

int fail(engine::Engine& eng, const std::string& message) {
    std::cerr << "hollowfield menu: " << message << "\n";
    printScreen(eng);
    keepChoices(eng);
    hf::ui::ScreenChecks::Report(std::cerr, "menu");
    return kExitFailed;
}

int menu(const Options& opts) {
    const std::vector<Step> steps = stepsOf(opts);
    bool pad = false;
    for (const Step& step : steps) {
        if (!step.pad && step.value.empty()) {
            std::cerr << "hollowfield menu: --press needs a PATH, not an empty one\n"
                      << usageLine("menu") << "\n";
            return kExitUsage;
        }
        if (step.pad && !padMove(step.value)) {
            std::cerr << "hollowfield menu: --pad takes up, down, left, right, confirm, back, tab-left or "
                         "tab-right, not '"
                      << step.value << "'\n"
                      << usageLine("menu") << "\n";
            return kExitUsage;
        }
        pad = pad || step.pad;
    }
    setLogLevel(opts);
    engine::EngineConfig cfg;
    if (int status = prepareGame(opts, cfg)) return status;
    if (refuseDamagedTables("menu", cfg.resourcesPath.string())) return kExitFailed;
    cfg.frameDelta = 1.0f / 60.0f;
    cfg.fixedDelta = 0.02f;
    engine::Engine eng(cfg);
    if (int status = refuseUnreadableSave("menu")) return status;
    const hf::core::InstalledPlugins plugins = hf::core::installDevicePlugins();
    // A pad is connected from the start, as a player's would be.
    if (pad) ScriptedInputPlayer::PrepareDevice(ScriptedInputKind::PAD);
    registerAllContent(eng);
    hf::ui::ScreenChecks::Start(eng);
    catchInterrupts();
    eng.loadSceneNow("boot");
    for (int i = 0; i < 120 && eng.activeSceneName() == "boot"; ++i) frame(eng);
    // A new player's boot heads for the run: the menus are opened instead.
    if (eng.activeSceneName() != "UI") eng.loadSceneNow("UI");
    for (int i = 0; i < kSettleFrames && ::ui::currentPanelName(eng) == "SplashPanel"; ++i) frame(eng);
    std::string error;
    if (!settle(eng, error)) return fail(eng, error);
    hf::engagement::tellExtras(std::cout);
    for (const Step& step : steps) {
        const std::string& p = step.value;
        if (eng.quitRequested()) return fail(eng, "the game quit before " + p + " could be pressed");
        if (step.pad) {
            const script_controllerInputManager& input = ControllerInputManager::Script();
            if (!input.ShouldProcessInput())
                return fail(eng, "the pad's " + p + " reaches nothing: no screen has the controller's focus");
            movePad(eng, *padMove(p));
            if (!settle(eng, error)) return fail(eng, "after the pad's " + p + ": " + error);
            const Screen screen = currentScreen(eng);
            const std::string popup = popupPath();
            std::cout << "pad " << p << ": focus " << focusText(popup.empty() ? screen.path : popup) << "\n";
            hf::engagement::tellExtras(std::cout);
            if (interrupted()) {
                keepChoices(eng);
                return kExitInterrupted;
            }
            continue;
        }
        if (p == kWebPageClose) {
            if (!closeWebPage(eng, plugins)) return fail(eng, "no web page is shown to close with " + p);
            std::cout << "pressed " << p << "\n";
            hf::engagement::tellExtras(std::cout);
            continue;
        }
        const std::string path = resolve(eng, p);
        if (path.empty()) return fail(eng, "no control " + p + " on the screen");
        if (!::ui::tap(eng, path)) {
            const engine::GameObject* target = ::ui::find(eng, path);
            const std::string popup = popupPath();
            if (target && !popup.empty() && engine::SpriteUIManager::IsCovered(*target))
                return fail(eng, p + " cannot be pressed: the popup " + popup.substr(popup.rfind('/') + 1) +
                                     " covers it (hidden, disabled or covered)");
            return fail(eng, p + " cannot be pressed (hidden, disabled or covered)");
        }
        std::cout << "pressed " << p << "\n";
        frame(eng);
        if (!settle(eng, error)) return fail(eng, "after " + p + ": " + error);
        hf::engagement::tellSocialDialogs(std::cout);
        hf::engagement::tellExtras(std::cout);
        if (interrupted()) {
            keepChoices(eng);
            return kExitInterrupted;
        }
    }
    if (eng.quitRequested()) std::cout << "the game quit\n";
    printScreen(eng);
    // Settings chosen here are kept as a quit keeps them.
    const bool kept = keepChoices(eng);
    return hf::ui::ScreenChecks::Report(std::cerr, "menu") || !kept ? kExitFailed : 0;
}

const CommandRegistration reg(
    {"menu",
     "walk the screens: press buttons in order and print the screen reached",
     {{"--press", "PATH", true}, {"--pad", "MOVE", true}, {"--debug", ""}},
     {},
     menu,
     "Boots to the front end (a new player's too), presses each PATH in order and\n"
     "prints the scene, the panel or screen and the popup on top with their shown\n"
     "buttons and texts. A PATH names a control of the popup on top\n"
     "(buttons/ButtonOk), of the current screen (SettingsButton, Schemes/TiltButton)\n"
     "or a full path (GUICamera/Menus/MainMenu/PlayButton).\n"
     "The walk follows the game: the main menu's PlayButton leads through \"Loading\"\n"
     "to the run scene's perks screen; its PlayButton starts a run, which the\n"
     "auto-play plays to the results and the mission screen; the mission screen's\n"
     "buttons/ButtonNext leads back to the perks screen.\n"
     "A PATH that is not on the screen, or cannot be pressed, exits 1 with the reason\n"
     "and the screen it was looked for on. Settings chosen this way are kept.\n"
     "The PATH CrossClose closes the cross-promotion page when one is shown over the menus.\n"
     "--pad MOVE  a move of a game pad, connected from the start, in order with the presses:\n"
     "            up, down, left, right (the stick), confirm, back, tab-left, tab-right;\n"
     "            each prints where the controller's focus went (\"pad up: focus ...\")\n"
     "--debug  the game's own log lines on stderr"});

}  // namespace
}  // namespace hf::app
