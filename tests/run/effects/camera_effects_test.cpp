/*
 * Checks the effects tied to the camera: its roll with the steering, the blood on the lens, the
 * blood pool, the backdrop stretcher and the free-look camera. The roll and drip tests use the run
 * fixture because those effects depend on the player's state or the pause flag; the others need
 * just the bare engine. Most checks set an input or a flag, run a known number of frames and
 * compare the transform or material with a value worked out from the frame time of 0.02 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../RunFixture.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "run/effects/BloodPoolSpawner.h"
#include "run/effects/CameraHelpers.h"
#include "run/effects/script_bloodDripper.h"
#include "run/effects/script_camAction.h"
#include "run/script_gameGUI.h"

namespace hftest {
namespace {

using engine::GameObject;
using Mode = TouchControls2::CONTROL_MODE;

class CameraRollTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
        GameObject& cam = GameObject::create("rollCamera");
        cam.transform().setParent(&move->glanceObject->transform(), false);  // under the camera rig
        roll = &cam.addComponent<script_camAction>();
        // The component gets hold of the move script during its first frame. The tests read
        // steering through that link, so the fixture stops here if it is not made.
        runFrames(1);
        ASSERT_EQ(roll->moveScript.get(), move);
    }
    script_camAction* roll = nullptr;
};

TEST_F(CameraRollTest, FullSteeringRollsAtTheRollSpeedAndStopsAtTheLimit) {
    controls().mode = Mode::TOUCH;
    // Steering right turns the roll negative, down to -10. At 65 degrees a second a frame adds at
    // most 1.3 degrees, so the limit is reached on about the eighth frame and the rest of the 60
    // show that it holds.
    controls().SetTurnRight(true);
    float previous = roll->CurrentRoll();
    bool reached = false;
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        const float now = roll->CurrentRoll();
        EXPECT_LE(previous - now, 65.0f * 0.02f + 1e-3f);  // never faster than the roll speed
        EXPECT_GE(now, -10.0f - 1e-3f);                    // never past the limit
        previous = now;
        reached = reached || now < -9.999f;
    }
    EXPECT_TRUE(reached);
    EXPECT_NEAR(roll->CurrentRoll(), -10.0f, 1e-3f);
    // The component keeps a fixed pitch of -5 degrees, which reads back as 355.
    EXPECT_NEAR(roll->transform().localEulerAngles().x, 355.0f, 1e-3f);
}

TEST_F(CameraRollTest, RollReadBackAbove180CountsAsNegative) {
    controls().mode = Mode::TOUCH;
    roll->transform().setLocalEulerAngles({355.0f, 0.0f, 350.0f});
    EXPECT_NEAR(roll->CurrentRoll(), -10.0f, 1e-3f);
    runFrames(1);  // no steering: back towards 0 from -10, not down from 350
    // One frame of levelling is worth 65 * 0.02 = 1.3 degrees, so -10 becomes -8.7.
    EXPECT_NEAR(roll->CurrentRoll(), -10.0f + 1.3f, 1e-3f);
}

TEST_F(CameraRollTest, ARotationSetFromOutsideIsReadAndPutBackEvenWhenTheRollHolds) {
    controls().mode = Mode::TOUCH;
    controls().SetTurnRight(true);
    runFrames(60);
    ASSERT_NEAR(roll->CurrentRoll(), -10.0f, 1e-3f);  // held at the limit
    // The same roll under another pitch and heading: the roll stays, the camera is put back.
    roll->transform().setLocalEulerAngles({0.0f, 30.0f, 350.0f});
    EXPECT_NEAR(roll->CurrentRoll(), -10.0f, 1e-3f);
    // The roll has no reason to change in this frame, yet the component must still write the whole
    // rotation. If it skipped the write at the limit, the heading of 30 would stay.
    runFrames(1);
    EXPECT_NEAR(roll->CurrentRoll(), -10.0f, 1e-3f);
    EXPECT_NEAR(roll->transform().localEulerAngles().x, 355.0f, 1e-3f);
    EXPECT_NEAR(roll->transform().localEulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(CameraRollTest, TiltSchemeBlendsTowardsTheSteeringAngleAndInitLevels) {
    controls().mode = Mode::TILT;
    engine::Input::state().setAccelerometer(controls().tiltRange, 0.0f, 0.0f);  // full tilt right
    runFrames(1);
    const float tilt = move->GetSteeringAngle();
    // Makes sure there is a real angle to follow; near 0 the comparisons below would pass without
    // any blending.
    ASSERT_GT(tilt, 1.0f);
    // Each frame closes half of the remaining distance. For a steering angle of 10 the blend gives
    // 5, then 7.5, and the roll is the same amount with the sign turned.
    EXPECT_NEAR(roll->angle, tilt * 0.5f, 1e-4f);
    EXPECT_NEAR(roll->CurrentRoll(), -tilt * 0.5f, 1e-3f);
    runFrames(1);
    EXPECT_NEAR(roll->angle, tilt * 0.75f, 1e-4f);
    roll->Init();
    EXPECT_EQ(roll->angle, 0.0f);
}

TEST_F(CameraRollTest, RollHoldsOutsideGame) {
    controls().mode = Mode::TOUCH;
    controls().SetTurnRight(true);
    move->currentState = script_moveAction::GameState::DEAD;
    // In play, 20 frames would be ample to reach the limit, so a roll still at 0 shows that the
    // state alone holds it.
    runFrames(20);
    EXPECT_NEAR(roll->CurrentRoll(), 0.0f, 1e-3f);
}

// ---------------------------------------------------------------- lens drip

class BloodDripperTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        script_gameGUI::gamePaused = false;
        // The overlay and its particle system are put together in one build scope, with the drip's
        // frames and particle link filled in before it closes.
        engine::Engine::BuildScope scope(eng());
        overlay = &GameObject::create("lensBlood");
        overlay->addComponent<engine::Renderer>().setSharedMaterial(engine::Material::create("blood"));
        auto& anim = overlay->addComponent<engine::Animation>();
        anim.playAutomatically = false;
        anim.addClip({"dripping", 1.0f, engine::WrapMode::Once});
        dripper = &overlay->addComponent<script_bloodDripper>();
        dripper->bloodFrames = {engine::Texture::create("b0", 4, 4), engine::Texture::create("b1", 4, 4)};
        auto& ps = GameObject::create("screenBlood").addComponent<engine::ParticleSystem>();
        ps.playOnAwake = false;
        dripper->screenBlood1 = &ps;
    }
    void TearDown() override {
        // The flag is static and the tests here change it, so it is put back to keep a slow device
        // from leaking into later tests.
        Hollowfield::deviceFast = true;
        RunFixture::TearDown();
    }
    engine::Renderer& renderer() { return *overlay->getComponent<engine::Renderer>(); }
    float alpha() { return renderer().material()->color().a; }

    GameObject* overlay = nullptr;
    script_bloodDripper* dripper = nullptr;
};

TEST_F(BloodDripperTest, StartUsesParticlesOnFastDevicesAndAPictureOnSlowOnes) {
    EXPECT_FALSE(renderer().enabled());  // hidden on wake-up
    for (bool fast : {true, false}) {
        Hollowfield::deviceFast = fast;
        // The play count adds up over both rounds of the loop, so each round compares with the
        // count it started from.
        const int plays = dripper->screenBlood1->playCount();
        dripper->StartBloodDripping();
        EXPECT_TRUE(dripper->dripFadeOn);
        EXPECT_TRUE(overlay->getComponent<engine::Animation>()->isPlaying("dripping"));
        EXPECT_EQ(dripper->screenBlood1->playCount(), plays + (fast ? 1 : 0));
        EXPECT_EQ(renderer().enabled(), !fast);
        if (!fast) {
            const auto tex = renderer().material()->mainTexture();
            ASSERT_TRUE(tex);
            EXPECT_TRUE(tex->name() == "b0" || tex->name() == "b1");
        }
        dripper->Init();
        EXPECT_FALSE(dripper->dripFadeOn);
        EXPECT_FALSE(renderer().enabled());
    }
    // No frame is run in this test, so the second of particle time comes from the dripper's own
    // calls and not from passing frames.
    EXPECT_EQ(dripper->screenBlood1->simulatedTime(), 1.0);
}

TEST_F(BloodDripperTest, FadesGreyOverItsDurationThenHidesAndFreezesWhilePaused) {
    Hollowfield::deviceFast = false;
    dripper->dripFadeDuration = 2.0f;
    dripper->StartBloodDripping();
    // A step of 0.5 s is a quarter of the 2 s duration. The alpha is taken before the timer
    // advances, so the first step still shows 1.
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float a : expected) {
        eng().step(0.5f);
        EXPECT_EQ(renderer().material()->color(), (engine::Color{0.5f, 0.5f, 0.5f, a}));
    }
    script_gameGUI::gamePaused = true;
    for (int i = 0; i < 5; ++i) eng().step(0.5f);
    EXPECT_EQ(alpha(), 0.25f);
    // The timer counts the share of the duration, not seconds: four steps of a quarter make 1.0,
    // though the alpha on show is still the 0.25 of the step before.
    EXPECT_EQ(dripper->dripFadeTimer, 1.0f);
    EXPECT_TRUE(dripper->dripFadeOn);
    script_gameGUI::gamePaused = false;
    eng().step(0.5f);  // alpha 0: the drip ends
    EXPECT_FALSE(dripper->dripFadeOn);
    EXPECT_EQ(dripper->dripFadeTimer, 0.0f);
    EXPECT_FALSE(renderer().enabled());
    EXPECT_TRUE(dripper->screenBlood1->isStopped());
}

TEST_F(BloodDripperTest, ZeroDurationEndsOnTheNextStep) {
    dripper->dripFadeDuration = 0.0f;
    dripper->StartBloodDripping();
    runFrames(2);
    EXPECT_FALSE(dripper->dripFadeOn);
}

// ---------------------------------------------------------------- pools and camera helpers

class CameraHelpersTest : public EngineFixture {};

TEST_F(CameraHelpersTest, BloodPoolHandsOutRoundRobinAndNothingFromAnEmptyPool) {
    auto& pool = GameObject::create("bloodPool").addComponent<BloodPoolSpawner>();
    EXPECT_EQ(pool.GetNextNode(), nullptr);
    // Asking an empty pool must not move the index, or the first real draw would not start at node
    // 0.
    EXPECT_EQ(pool.index, -1);
    eng().registerTemplate("fx/bloodPool", [](GameObject&) {});
    pool.objectList = {{"fx/bloodPool", 1}};
    pool.poolCount = 3;
    runFrames(1);  // the filler makes the copies
    const auto& nodes = pool.SpawnedObjects();
    ASSERT_EQ(nodes.size(), 3u);
    for (int expected : {0, 1, 2, 0, 1}) EXPECT_EQ(pool.GetNextNode(), nodes[std::size_t(expected)].get());
}

TEST_F(CameraHelpersTest, StretcherTakesTheNewWidthFromTheDepthScale) {
    engine::Camera* camera = nullptr;
    GameObject* backdrop = nullptr;
    {
        // Closes before the frame below is run, so the stretcher has its camera and default aspect
        // by then. The two pointers outside carry the objects past the end of the block.
        engine::Engine::BuildScope scope(eng());
        auto& cam = GameObject::create("cam").addComponent<engine::Camera>();
        cam.setAspect(2.0f);
        GameObject& quad = GameObject::create("backdrop");
        quad.transform().setLocalScale({2.0f, 3.0f, 4.0f});
        auto& s = quad.addComponent<script_cameraStretcher>();
        s.cam = &cam;
        s.defaultAspect = 1.5f;
        cam.gameObject().addComponent<CameraDepth>();
        camera = &cam;
        backdrop = &quad;
    }
    runFrames(1);
    // The width is worked out from the depth scale 4, not from the old width 2: 4 * 2 / 1.5 is
    // about 5.33. Height and depth stay as they are.
    EXPECT_EQ(backdrop->transform().localScale(), engine::Vec3(4.0f * 2.0f / 1.5f, 3.0f, 4.0f));
    EXPECT_EQ(camera->depthTextureMode, engine::DepthTextureMode::Depth);
}

TEST_F(CameraHelpersTest, FreeLookClampsThePitchAndMovesTheParentPerFrame) {
    GameObject& body = GameObject::create("body");
    GameObject& head = GameObject::create("head");
    head.transform().setParent(&body.transform(), false);
    auto& look = head.addComponent<simpleFPSCamera>();
    auto& in = engine::Input::state();
    in.setAxis("Mouse X", 10.0f);
    // A single frame of this input already passes the pitch limit, so the pitch stops at 60, which
    // the head's transform shows as 300. The heading goes to the parent instead and adds 10
    // degrees a frame.
    in.setAxis("Mouse Y", 100.0f);
    in.setAxis("Vertical", 1.0f);
    runFrames(3);
    EXPECT_NEAR(body.transform().localEulerAngles().y, 30.0f, 1e-3f);
    EXPECT_EQ(look.rotationY, 60.0f);
    EXPECT_NEAR(head.transform().localEulerAngles().x, 300.0f, 1e-3f);
    // 0.1 a frame along the parent's forward after each turn of 10 degrees.
    engine::Vec3 walked(0.0f);
    // The turn comes before the step within a frame, so the first step already goes along 10
    // degrees and not 0.
    for (float yaw : {10.0f, 20.0f, 30.0f})
        walked += 0.1f * engine::Vec3(std::sin(yaw * engine::math::kDeg2Rad), 0.0f,
                                      std::cos(yaw * engine::math::kDeg2Rad));
    EXPECT_NEAR(glm::length(body.transform().position() - walked), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace hftest
