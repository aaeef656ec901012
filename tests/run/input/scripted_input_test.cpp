// The scripted input source of "hollowfield play --input": each input path steers a run away
// from the nearest zombie and fires at one straight ahead, end to end through the engine's
// scripted input, the touch controls (or a pad adapter) and the run controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../RunFixture.h"
#include "engine/Input.h"
#include "run/input/ScriptedInputPlayer.h"
#include "run/world/script_enemyAction.h"

namespace hftest {
namespace {

using Mode = TouchControls2::CONTROL_MODE;

class ScriptedInputTest : public RunFixture {
  protected:
    // A fresh application with the kind's device and stored scheme, playing straight into GAME.
    ScriptedInputPlayer& playWith(ScriptedInputKind kind) {
        makeEngine();
        ScriptedInputPlayer::PrepareDevice(kind);
        hf::run::registerContent(eng());
        root = &hf::run::ensureAppRoot();
        if (auto scheme = ScriptedInputPlayer::SchemeFor(kind))
            PlayerProfile::SetLocalInt(PlayerProfile::LocalId::CONTROL_METHOD, *scheme);
        startPlaying();
        auto& player = engine::GameObject::create("ScriptedInput").addComponent<ScriptedInputPlayer>();
        player.kind = kind;
        return player;
    }
    // Puts the first zombie of the pool at an offset from the player.
    void zombieAt(float dx, float dz) {
        engine::GameObject* pool = engine::GameObject::find("zombiePool");
        const engine::Vec3 p = move->transform().position() - pool->transform().position();
        pool->transform().child(0)->gameObject().getComponent<script_enemyAction>()->Reset(
            {p.x + dx, 0.0f, p.z + dz});
    }
};

TEST_F(ScriptedInputTest, EveryInputPathSteersAwayFromTheNearestZombieAndFires) {
    struct Case {
        ScriptedInputKind kind;
        Mode mode;
    };
    for (const Case c :
         {Case{ScriptedInputKind::TOUCH, Mode::TOUCH}, Case{ScriptedInputKind::TILT, Mode::TILT},
          Case{ScriptedInputKind::KEYBOARD, Mode::KEYBOARD},
          Case{ScriptedInputKind::PAD, Mode::CONTROLLER}}) {
        SCOPED_TRACE(engine::name(c.kind));
        ScriptedInputPlayer& player = playWith(c.kind);
        EXPECT_EQ(controls().GetMode(), c.mode);
        EXPECT_FALSE(move->AIControlled);
        const float x0 = move->transform().position().x;
        zombieAt(1.0f, 25.0f);  // ahead on the right
        runFrames(30);
        EXPECT_EQ(player.direction, -1);
        EXPECT_LT(move->GetSteeringValue(), -0.5f);
        EXPECT_LT(move->transform().position().x, x0 - 0.2f);

        zombieAt(-0.2f, 5.0f);  // straight ahead and close: fire, and steer right
        const float before = move->GetSteeringValue();
        runFrames(3);
        EXPECT_TRUE(player.firing);
        EXPECT_TRUE(controls().Shooting());
        EXPECT_EQ(player.direction, 1);
        EXPECT_GT(move->GetSteeringValue(), before);
    }
}

TEST_F(ScriptedInputTest, ParsesItsKindsAndListsAPadOnlyForThePad) {
    EXPECT_EQ(ScriptedInputPlayer::Parse("touch"), ScriptedInputKind::TOUCH);
    EXPECT_EQ(ScriptedInputPlayer::Parse("pad"), ScriptedInputKind::PAD);
    EXPECT_FALSE(ScriptedInputPlayer::Parse("mouse").has_value());
    ScriptedInputPlayer::PrepareDevice(ScriptedInputKind::TILT);
    EXPECT_TRUE(engine::Input::getJoystickNames().empty());
    ScriptedInputPlayer::PrepareDevice(ScriptedInputKind::PAD);
    EXPECT_EQ(engine::Input::getJoystickNames(), std::vector<std::string>{ScriptedInputPlayer::kPadName});
}

}  // namespace
}  // namespace hftest
