/*
 * Runs the developer panel and builds the overlay that holds it. Buttons reach the panel's methods
 * by name, and those methods forward to the run controller or the weapon script. The death switch
 * itself lives in the player attributes; the panel keeps only a copy of what it last showed and
 * compares it every frame.
 */
#ifdef HF_DEVELOPER_MENU
#include "run/debug/DebugGame.h"

#include <cmath>

#include "core/debug/DebugTools.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "run/PlayerInGameAttributes.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "weapons/script_weaponAction.h"

namespace {
// Clears the shoot state after a panel action, so that a press on the panel does not leave the
// weapon firing.
void releaseFire() {
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->SetShoot(false);
}
std::string formatted(std::string format, int value) {
    const std::string text = std::to_string(value);
    // The search resumes behind the inserted number, so every marker is replaced once: "{0} FPS"
    // with 60 gives "60 FPS".
    for (std::size_t at = format.find("{0}"); at != std::string::npos;
         at = format.find("{0}", at + text.size()))
        format.replace(at, 3, text);
    return format;
}
}  // namespace

// Without a controller or attributes, death counts as on, which matches the default state.
bool DebugGame::runDeathOn() const {
    return !moveAction || !moveAction->attr || moveAction->attr->deathOn;
}

void DebugGame::awake() {
    gameObject().setActive(engine::AppInfo::current().isDebugBuild());
    RefreshImmortalToggle();
}

void DebugGame::update() {
    // Starts at 0, so the first update shows a readout and later ones follow about a second apart.
    timeToRefrsh -= engine::Time::deltaTime();
    if (timeToRefrsh <= 0.0f) {
        const float smooth = engine::Time::smoothDeltaTime();
        if (timer <= 0.0f)
            timer = refresh;
        else
            timer -= smooth;
        // With refresh at its default 0 the countdown is over at each readout, so the rate is
        // taken anew: a smoothed frame of 0.016 s is 62.5, cut to 62. The second test avoids
        // dividing by zero.
        if (timer <= 0.0f && smooth > 0.0f) avgFramerate = std::trunc(1.0f / smooth);
        if (labelFPS) labelFPS->text = formatted(display, int(avgFramerate));
        timeToRefrsh = 1.0f;
    }
    // The O key can flip the switch without going through the panel, so the toggle follows the
    // real state here.
    if (runDeathOn() != deathOn) RefreshImmortalToggle();
}

void DebugGame::RefreshImmortalToggle() {
    deathOn = runDeathOn();
    if (immortalToggle) immortalToggle->SetToggleState(deathOn ? "Normal" : "Active");
}

void DebugGame::weaponChanged() {
    releaseFire();
    if (labelWeaponName && weaponAction) labelWeaponName->text = weaponAction->GetWeaponName();
}

void DebugGame::WeaponCycle() {
    if (weaponAction) weaponAction->ToggleWeapon();
    weaponChanged();
}

void DebugGame::WeaponCycleBack() {
    if (weaponAction) weaponAction->ToggleWeaponBack();
    weaponChanged();
}

void DebugGame::ImmortalToggle() {
    // Uses the controller's own flip, so its key state and label colour change along with the
    // attribute. The toggle is then set from the result rather than from the press.
    if (moveAction) moveAction->FlipDeathSwitch();
    RefreshImmortalToggle();
    releaseFire();
}

void DebugGame::GameOver() {
    if (moveAction) moveAction->DebugGameOver();
}

// ---------------------------------------------------------------- the overlay

namespace hf::run {

engine::GameObject& buildDeveloperOverlay(engine::GameObject& uiRoot, script_moveAction& move,
                                          script_weaponAction& weapons) {
    using engine::GameObject;
    GameObject& overlay = engine::createChild(uiRoot, "DeveloperOverlay");
    overlay.addComponent<DebugOnlyObject>();
    auto text = [](GameObject& parent, const char* name) -> engine::TextMesh& {
        return engine::createChild(parent, name).addComponent<engine::TextMesh>();
    };
    // The panel deactivates itself outside a debug build as it wakes.
    GameObject& panelObject = engine::createChild(overlay, "DebugGame");
    auto& panel = panelObject.addComponent<DebugGame>();
    panel.moveAction = &move;
    panel.weaponAction = &weapons;
    panel.labelFPS = &text(panelObject, "labelFPS");
    panel.labelWeaponName = &text(panelObject, "labelWeaponName");
    // The method is stored as text, so a name must match an HF_METHODS entry of DebugGame; the
    // compiler does not check it.
    auto button = [&](const char* name, const char* method) -> engine::UIButton& {
        auto& b = engine::createChild(panelObject, name).addComponent<engine::UIButton>();
        b.scriptWithMethodToInvoke = &panel;
        b.methodToInvoke = method;
        return b;
    };
    panel.weaponCycle = &button("WeaponCycleButton", "WeaponCycle");
    button("WeaponCycleBackButton", "WeaponCycleBack");
    panel.gameOverButton = &button("GameOverButton", "GameOver");
    auto& toggle = engine::createChild(panelObject, "ImmortalToggle").addComponent<engine::SpriteToggle>();
    // These names must stay the same as the ones RefreshImmortalToggle passes to SetToggleState.
    toggle.states = {"Normal", "Active"};
    toggle.scriptWithMethodToInvoke = &panel;
    toggle.methodToInvoke = "ImmortalToggle";
    panel.immortalToggle = &toggle;
    // Repeated after wiring, because a refresh made before the toggle and controller were assigned
    // could not show their state.
    panel.RefreshImmortalToggle();

    GameObject& fps = engine::createChild(overlay, "fps");
    fps.addComponent<engine::TextMesh>();
    fps.addComponent<script_fps>();
    GameObject& tilt = engine::createChild(overlay, "tilt");
    tilt.addComponent<engine::TextMesh>();
    tilt.addComponent<script_debugTilt>();
    // These two labels are handed to the run controller, not the panel; FlipDeathSwitch recolours
    // the first.
    move.debugDeathCounter = &text(overlay, "debugDeathCounter");
    move.debugSpeedObject = &text(overlay, "debugSpeed");
    if (auto* gui = engine::Engine::current().findObjectOfType<script_gameGUI>(true))
        gui->debugOverlay = &overlay;
    return overlay;
}

}  // namespace hf::run
#endif
