/*
 * Drives the run controller's blood-on-the-lens effect in the run scene, in its particle form and
 * its picture form. Both tests begin from a going run: they choose the device speed, call
 * StartBloodDripping and then read the fade flag, the timer and the overlay's renderer. The second
 * test steps the engine by hand to follow the fade through a pause, to its end and into a second
 * drip.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RunFixture.h"
#include "engine/Animation.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "run/PlayerDeath.h"
#include "run/script_gameGUI.h"

namespace hftest {
namespace {

// The run controller's own lens drip on the scene's "drippingBlood" overlay.
class LensDripControllerTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        script_gameGUI::gamePaused = false;
        startPlaying();
        overlay = attr->drippingBlood.get();
        ASSERT_NE(overlay, nullptr);
        ASSERT_NE(move->screenBlood1.get(), nullptr);
    }
    void TearDown() override {
        // Both flags are static and outlive the fixture, so a slow device or a pause left here
        // would leak into the next test.
        Hollowfield::deviceFast = true;
        script_gameGUI::gamePaused = false;
        RunFixture::TearDown();
    }
    engine::Renderer& renderer() { return *overlay->getComponent<engine::Renderer>(); }
    engine::Color colour() { return renderer().material()->color(); }
    engine::ParticleSystem& particles() { return *move->screenBlood1; }

    engine::GameObject* overlay = nullptr;
};

TEST_F(LensDripControllerTest, StartUsesParticlesOnFastDevicesAndABloodPictureOnSlowOnes) {
    const auto& frames = move->deathScript->bloodFrames;
    // The second fast pass follows a slow one, so Init has to hide the renderer that the slow pass
    // left enabled.
    for (bool fast : {true, false, true}) {
        SCOPED_TRACE(fast ? "fast device" : "slow device");
        Hollowfield::deviceFast = fast;
        move->Init();  // also ends the drip the previous case started
        EXPECT_FALSE(move->dripFadeOn);
        EXPECT_FALSE(renderer().enabled());

        // Read after Init, so the differences below come from StartBloodDripping alone.
        const int plays = particles().playCount();
        const double simulated = particles().simulatedTime();
        attr->dripFadeTimer = 0.7f;
        move->StartBloodDripping();
        EXPECT_TRUE(move->dripFadeOn);
        EXPECT_EQ(attr->dripFadeTimer, 0.0f);
        EXPECT_TRUE(overlay->getComponent<engine::Animation>()->isPlaying("dripping"));
        EXPECT_EQ(particles().playCount(), plays + (fast ? 1 : 0));
        EXPECT_EQ(particles().simulatedTime(), simulated + (fast ? 1.0 : 0.0));
        EXPECT_EQ(renderer().enabled(), !fast);
        if (!fast) {
            EXPECT_NE(std::find(frames.begin(), frames.end(), renderer().material()->mainTexture()),
                      frames.end());
        }
    }
}

TEST_F(LensDripControllerTest, FadesGreyToZeroThenHidesAndFreezesWhilePaused) {
    Hollowfield::deviceFast = false;
    attr->dripFadeDuration = 2.0f;
    move->StartBloodDripping();
    // The timer is a fraction of the duration: 0.5 s of 2 s adds 0.25 a step. Alpha is taken
    // before that addition, so four steps show 1, 0.75, 0.5 and 0.25 and leave the timer at 1.
    for (float a : {1.0f, 0.75f, 0.5f, 0.25f}) {
        eng().step(0.5f);
        EXPECT_EQ(colour(), (engine::Color{0.5f, 0.5f, 0.5f, a}));
    }

    script_gameGUI::gamePaused = true;
    // Unpaused, one of these five steps would be enough to end the drip.
    for (int i = 0; i < 5; ++i) eng().step(0.5f);
    EXPECT_EQ(colour().a, 0.25f);
    EXPECT_EQ(attr->dripFadeTimer, 1.0f);
    EXPECT_TRUE(move->dripFadeOn);
    EXPECT_TRUE(renderer().enabled());

    script_gameGUI::gamePaused = false;
    eng().step(0.5f);  // alpha 0: the drip ends
    EXPECT_EQ(colour(), (engine::Color{0.5f, 0.5f, 0.5f, 0.0f}));
    EXPECT_FALSE(move->dripFadeOn);
    EXPECT_EQ(attr->dripFadeTimer, 0.0f);
    EXPECT_FALSE(renderer().enabled());

    // A later kill shows the overlay again at full strength.
    move->StartBloodDripping();
    eng().step(0.5f);
    EXPECT_TRUE(overlay->activeInHierarchy());
    EXPECT_TRUE(renderer().enabled());
    EXPECT_EQ(colour(), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

}  // namespace
}  // namespace hftest
