// The older per-scheme touch objects: which object serves the stored scheme, its buttons, stick
// and readers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/profile/PlayerProfile.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "run/input/TouchSurface.h"
#include "run/input/script_touchControls.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using engine::GameObject;
using engine::Input;
using Kind = TouchPointerKind;
using LocalId = PlayerProfile::LocalId;

// Both points share y = 100, so a test varies x alone: orig is where the touch began, cur where
// the finger is now.
TouchPointerEvent pointer(Kind kind, float orig, float cur) {
    TouchPointerEvent e;
    e.evt = kind;
    e.origPos = {orig, 100.0f};
    e.devicePos = {cur, 100.0f};
    return e;
}

// Builds five sibling objects whose index in schemes equals their controlNumber. A test can
// therefore name a scheme by index, and switching has siblings to turn on and off.
class LegacyTouchTest : public EngineFixture {
  protected:
    // One object per scheme 0..4 under a common parent.
    void SetUp() override {
        EngineFixture::SetUp();
        GameObject& parent = GameObject::create("controls");
        for (int n = 0; n < 5; ++n) {
            GameObject& g = GameObject::create("scheme" + std::to_string(n));
            g.transform().setParent(&parent.transform(), false);
            auto& c = g.addComponent<script_touchControls>();
            c.controlNumber = n;
            // Object 0 divides an accelerometer reading by this distance, while the stick object
            // divides a pixel offset by it. Hence 0.5 for the first and 100 for the others.
            c.analogDistance = n == 0 ? 0.5f : 100.0f;
            schemes.push_back(&c);
        }
    }
    std::vector<script_touchControls*> schemes;
};

TEST_F(LegacyTouchTest, OnlyTheObjectOfTheStoredSchemeStaysActive) {
    for (script_touchControls* c : schemes) c->Init();  // a profile without a scheme stores 1
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD), 1);
    EXPECT_EQ(script_touchControls::GetInstance(), schemes[1]);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(schemes[std::size_t(n)]->gameObject().activeSelf(), n == 1) << n;
    EXPECT_TRUE(logContains("Setting control instance for method 1"));
    EXPECT_TRUE(logContains("Disabling control instance for method 3"));

    // Storing the number changes nothing by itself; SwitchControls applies it. The call goes to
    // the object active so far, which must hand over to a sibling that is still inactive.
    PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, 3);
    schemes[1]->SwitchControls();
    EXPECT_EQ(script_touchControls::GetInstance(), schemes[3]);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(schemes[std::size_t(n)]->gameObject().activeSelf(), n == 3) << n;
}

// Covers the ramp, the fire latch and the reset done by Disable. With digitalMaxDelta at 2 per
// second and 0.02 s frames, a held button moves the steering by 0.04 a frame: five frames give
// -0.2, and one frame after the release gives -0.16.
TEST_F(LegacyTouchTest, ButtonsRampAndFire) {
    script_touchControls& c = *schemes[1];
    c.digitalMaxDelta = 2.0f;
    auto& left = GameObject::create("left").addComponent<TouchSurface>();
    auto& shoot = GameObject::create("shoot").addComponent<TouchSurface>();
    c.leftButton = &left;
    c.shootButton = &shoot;
    runFrames(1);
    left.Deliver(pointer(Kind::PRESS, 10, 10));
    runFrames(5);
    EXPECT_TRUE(c.TurningLeft());
    EXPECT_FLOAT_EQ(c.GetSteeringValue(), -0.2f);
    // The finger lifts far from where it went down. The button must still let go, or the player
    // would keep turning with no finger on the screen.
    left.Deliver(pointer(Kind::RELEASE_OFF, 10, 400));
    runFrames(1);
    EXPECT_FALSE(c.TurningLeft());
    EXPECT_FLOAT_EQ(c.steering, -0.16f);
    shoot.Deliver(pointer(Kind::PRESS, 900, 900));
    EXPECT_TRUE(c.Shooting());
    // The first ask takes the pending shot, so the second finds none although the button is still
    // held. Shooting reports the hold, HasShot the single press.
    EXPECT_TRUE(c.HasShot());
    EXPECT_FALSE(c.HasShot());
    // A TAP also ends a press, so it has to clear the held fire just as a release does.
    shoot.Deliver(pointer(Kind::TAP, 900, 900));
    EXPECT_FALSE(c.Shooting());
    // Sets the flags directly so that Disable has something to clear; input left over here would
    // act again after Enable.
    c.left = true;
    c.shot = true;
    c.Disable();
    EXPECT_FALSE(c.gameObject().activeSelf());
    EXPECT_FALSE(c.TurningLeft());
    EXPECT_FALSE(c.HasShot());
    EXPECT_EQ(c.steering, 0.0f);
    c.Enable();
    EXPECT_TRUE(c.gameObject().activeSelf());
}

TEST_F(LegacyTouchTest, StickFollowsTheFingerPastFullDeflection) {
    script_touchControls& c = *schemes[2];
    c.AnalogInput(pointer(Kind::PRESS, 300, 300));
    c.AnalogInput(pointer(Kind::DRAG, 300, 350));
    EXPECT_EQ(c.GetSteeringValue(), 0.5f);
    // The finger is 150 pixels from the origin with a range of 100, so the steering stops at 1 and
    // the origin is pulled along to 450 - 100 = 350. Moving back to 430 then gives (430 - 350) /
    // 100 = 0.8 at once, where a fixed origin would still read full deflection.
    c.AnalogInput(pointer(Kind::DRAG, 300, 450));
    EXPECT_EQ(c.steering, 1.0f);
    EXPECT_EQ(c.origin.x, 350.0f);
    c.AnalogInput(pointer(Kind::DRAG, 300, 430));
    EXPECT_EQ(c.steering, 0.8f);
    c.AnalogInput(pointer(Kind::RELEASE, 300, 430));
    EXPECT_EQ(c.steering, 0.0f);
}

TEST_F(LegacyTouchTest, TiltAndKeyboardReaders) {
    script_touchControls& tilt = *schemes[0];
    struct Case {
        engine::ScreenOrientation orientation;
        float y, steering;
    };
    using O = engine::ScreenOrientation;
    // Steering is y divided by the 0.5 range, limited to -1..1, and its sign depends on the
    // orientation: y = 0.25 gives -0.5 in LandscapeLeft and 0.5 in LandscapeRight.
    for (const Case c : {Case{O::LandscapeLeft, 0.25f, -0.5f}, Case{O::LandscapeLeft, -1.0f, 1.0f},
                         Case{O::LandscapeRight, 0.25f, 0.5f}, Case{O::LandscapeRight, -0.75f, -1.0f}}) {
        SCOPED_TRACE(c.y);
        engine::Screen::setOrientation(c.orientation);
        Input::state().setAccelerometer(0.0f, c.y, 0.0f);
        runFrames(1);
        EXPECT_EQ(tilt.GetSteeringValue(), c.steering);
    }
    // Uses the steering of -1 left by the last case above, so the order of the cases matters. The
    // arcsine of the 0.5 range is 30 degrees, which makes the angle -30.
    EXPECT_FLOAT_EQ(tilt.GetTilt(), -1.0f * 57.29578f * std::asin(0.5f));

    script_touchControls& keys = *schemes[4];
    Input::state().setAxis("Horizontal", 0.3f);
    Input::state().press(engine::KeyCode::LeftControl);
    runFrames(1);
    EXPECT_EQ(keys.GetSteeringValue(), 0.3f);
    EXPECT_TRUE(keys.Shooting());
    EXPECT_TRUE(keys.HasShot());
    // The key stays down for a second frame: it still counts as held, but no longer as a new shot.
    runFrames(1);
    EXPECT_TRUE(keys.Shooting());
    EXPECT_FALSE(keys.HasShot());
    EXPECT_FALSE(schemes[1]->Shooting()) << "Left Ctrl counts for the keyboard object only";
    // A number that belongs to no scheme must steer straight ahead.
    schemes[2]->controlNumber = 9;
    EXPECT_EQ(schemes[2]->GetSteeringValue(), 0.0f);
}

}  // namespace
}  // namespace hftest
