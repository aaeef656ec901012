/*
 * Plays the game by writing simulated touches, tilt, keys or pad input into the engine's input
 * state, so the normal controls react to them. Each frame, update either lets choose pick a zombie
 * and a direction, or asks apply to release everything. apply compares the request with the
 * direction and firing state it last sent, and writes only the differences. These two fields must
 * therefore match what is really held down.
 */
#include "run/input/ScriptedInputPlayer.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Screen.h"
#include "run/PlayerAutoPlay.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"

namespace {
using engine::Input;
// Separate ids let a steering touch and the fire touch be down together.
constexpr int kLeftFinger = 1, kRightFinger = 2, kFireFinger = 3;

engine::InputState& state() {
    return Input::state();
}
}  // namespace

std::optional<ScriptedInputKind> ScriptedInputPlayer::Parse(std::string_view text) {
    if (text == "touch") return ScriptedInputKind::TOUCH;
    if (text == "tilt") return ScriptedInputKind::TILT;
    if (text == "keyboard") return ScriptedInputKind::KEYBOARD;
    if (text == "pad") return ScriptedInputKind::PAD;
    return std::nullopt;
}

void ScriptedInputPlayer::PrepareDevice(ScriptedInputKind kind) {
    if (kind == ScriptedInputKind::PAD) state().setJoystickNames({kPadName});
}

// The pad has no matching control scheme, so callers must handle an empty result.
std::optional<int> ScriptedInputPlayer::SchemeFor(ScriptedInputKind kind) {
    using M = TouchControls2::CONTROL_MODE;
    switch (kind) {
        case ScriptedInputKind::TOUCH:
            return int(M::TOUCH);
        case ScriptedInputKind::TILT:
            return int(M::TILT);
        case ScriptedInputKind::KEYBOARD:
            return int(M::KEYBOARD);
        default:
            return std::nullopt;
    }
}

void ScriptedInputPlayer::update() {
    // In the pause menu the player's fingers are off the steering and the fire zone.
    if (script_moveAction::gameGoing() && !script_gameGUI::gamePaused)
        choose();
    else
        apply(0, false);
}

void ScriptedInputPlayer::onDisable() {
    apply(0, false);  // nothing stays held once the player has gone
}

// The same rule as the auto-play: live zombies ahead within 5 units sideways, nearest first,
// the previous target kept unless another is closer by more than the threshold.
void ScriptedInputPlayer::choose() {
    script_moveAction* move = script_moveAction::Instance();
    engine::GameObject* pool = engine::GameObject::find("zombiePool");
    if (!move || !pool) {
        apply(0, false);
        return;
    }
    const engine::Vec3 player = move->transform().position();
    engine::Vec3 offset{0.0f};
    script_enemyAction* target =
        PlayerAutoPlay::FindTarget(*pool, player, prevTarget_.get(), changeThreshold, offset);
    // Also stores null when nothing was found, so the next search starts without a preferred
    // target.
    prevTarget_ = target;
    if (!target) {
        apply(0, false);
        return;
    }
    // A positive x offset steers left; zero or negative steers right. Firing needs z below 6 and x
    // within half a unit: x = 0.3 gives 0.09 and fires if z is 4, while x = 0.6 gives 0.36 and
    // only steers.
    apply(offset.x > 0.0f ? -1 : 1, offset.z < 6.0f && offset.x * offset.x < 0.25f);
}

void ScriptedInputPlayer::apply(int newDirection, bool fire) {
    TouchControls2* controls = TouchControls2::GetInstance();
    const float w = float(engine::Screen::width());
    const float h = float(engine::Screen::height());
    if (newDirection != direction) {
        // Counts returns to neutral as well as turns.
        ++steeringChanges;
        switch (kind) {
            case ScriptedInputKind::TOUCH: {
                // The old finger is lifted before the new one lands, so a direct switch from left
                // to right never holds both sides.
                if (direction < 0) state().touchEnd(kLeftFinger);
                if (direction > 0) state().touchEnd(kRightFinger);
                // The middle of the side zone steers.
                const float leftX = controls ? controls->leftSection * 0.5f : w * 0.1f;
                // With a width of 1000 and rightSection at 800 the touch lands at 900, the same
                // spot as the fallback used without controls.
                const float rightX = controls ? (controls->rightSection + w) * 0.5f : w * 0.9f;
                if (newDirection < 0) state().touchBegin(kLeftFinger, leftX, h * 0.5f);
                if (newDirection > 0) state().touchBegin(kRightFinger, rightX, h * 0.5f);
                break;
            }
            case ScriptedInputKind::TILT: {
                const float range = controls ? controls->tiltRange : 1.0f;
                // Tilts by the full range in the chosen direction; direction 0 levels the device.
                state().setAccelerometer(float(newDirection) * range, 0.0f, 0.0f);
                break;
            }
            case ScriptedInputKind::KEYBOARD:
                state().setAxis("Horizontal", float(newDirection));
                break;
            case ScriptedInputKind::PAD:
                state().setAxis("JoystickX", float(newDirection));
                break;
        }
        direction = newDirection;
    }
    if (fire != firing) {
        // Counts the start of each press, not the frames it is held.
        if (fire) ++shots;
        switch (kind) {
            // Tilt steers without fingers but still fires by touch, at the middle of the screen.
            case ScriptedInputKind::TOUCH:
            case ScriptedInputKind::TILT:
                if (fire)
                    state().touchBegin(kFireFinger, w * 0.5f, h * 0.5f);
                else
                    state().touchEnd(kFireFinger);
                break;
            case ScriptedInputKind::KEYBOARD:
                fire ? state().press(engine::KeyCode::Space) : state().release(engine::KeyCode::Space);
                break;
            case ScriptedInputKind::PAD:
                fire ? state().press(engine::KeyCode::JoystickButton0)
                     : state().release(engine::KeyCode::JoystickButton0);
                break;
        }
        firing = fire;
    }
}
