#pragma once
// Plays a run through one of the player's own input paths instead of the built-in auto-play:
// every frame it picks the nearest live zombie ahead, steers away from it and fires at one
// straight ahead, by scripting the engine's touches, accelerometer, keys or pad axes. What it
// scripts takes effect in the next frame's input phase, as a player's input would.
#include <optional>
#include <string_view>

#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Pool.h"

class script_enemyAction;

HF_ENUM(ScriptedInputKind, int, TOUCH, TILT, KEYBOARD, PAD)

class ScriptedInputPlayer : public engine::Behaviour {
    HF_BEHAVIOUR(ScriptedInputPlayer, engine::Behaviour)

    // "touch", "tilt", "keyboard" or "pad".
    static std::optional<ScriptedInputKind> Parse(std::string_view text);
    // Before the controller input wakes: the pad kind lists a joystick so an adapter connects.
    static void PrepareDevice(ScriptedInputKind kind);
    // The stored steering scheme the kind plays with; none for the pad, which overrides it.
    static std::optional<int> SchemeFor(ScriptedInputKind kind);
    static constexpr const char* kPadName = "Hollowfield Test Pad";

    void update() override;
    void onDisable() override;

    ScriptedInputKind kind = ScriptedInputKind::TOUCH;
    float changeThreshold = 40.0f;  // score bonus that keeps last frame's target
    int direction = 0;              // -1 left, +1 right, 0 straight on
    bool firing = false;
    int steeringChanges = 0;
    int shots = 0;

  private:
    void choose();
    void apply(int newDirection, bool fire);
    engine::PoolRef<script_enemyAction> prevTarget_;
};
