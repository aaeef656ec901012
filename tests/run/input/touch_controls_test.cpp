#include <gtest/gtest.h>

#include "../RunFixture.h"

namespace hftest {
namespace {

class TouchControlsTest : public RunFixture {};

TEST_F(TouchControlsTest, FireLatchSteeringAndDisable) {
    startPlaying();
    TouchControls2& c = controls();
    c.SetShoot(true);
    EXPECT_TRUE(c.HasShot());
    EXPECT_FALSE(c.HasShot());  // used up
    EXPECT_TRUE(c.Shooting());
    c.SetShoot(true);
    c.SetShoot(false);  // a release before the next ask drops the press
    EXPECT_FALSE(c.HasShot());

    c.SetSteer(0.6f);
    c.SetSteer(0.0f);  // ignored
    EXPECT_EQ(c.GetSteeringValue(), 0.6f);

    c.steering = 0.0f;
    c.SetTurnLeft(true);
    runFrames(10);  // the ramp: digitalAcceleration 4 per second, capped at -1
    EXPECT_FLOAT_EQ(c.GetSteeringValue(), -0.8f);
    runFrames(10);
    EXPECT_EQ(c.GetSteeringValue(), -1.0f);
    c.SetTurnLeft(false);
    runFrames(30);
    EXPECT_EQ(c.GetSteeringValue(), 0.0f);

    c.SetTurnRight(true);
    c.SetShoot(true);
    c.Disable();
    EXPECT_FALSE(c.gameObject().activeSelf());
    EXPECT_FALSE(c.HasShot());
    EXPECT_FALSE(c.right);
    EXPECT_EQ(c.steering, 0.0f);
    c.Enable();
    EXPECT_TRUE(c.gameObject().activeSelf());
    EXPECT_EQ(TouchControls2::GetInstance(), &c);
}

}  // namespace
}  // namespace hftest
