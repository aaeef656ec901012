/*
 * Drives the touch controls of a running game and checks how each scheme turns input into steering
 * and fire. Storing a scheme and calling SwitchControls lays out the screen sections; touch events
 * then set the left, right and shooting flags or move the stick, and the frame update ramps the
 * steering towards the held side. The tests feed events straight to InputHandler when no time
 * should pass, and use the engine's input state with runFrames when ramps, keys or sensors matter.
 * Many expected values rest on a frame of 0.02 s and a ramp of 4 per second, which is 0.08 per
 * ramp step. The last fixture puts a fake pressure source behind the steering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../RunFixture.h"
#include "core/util/Number.h"
#include "engagement/AnalyticsHelper.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "platform/PressureTouch.h"
#include "run/input/ForceTouchManager.h"
#include "run/input/TouchSurface.h"

namespace hftest {
namespace {

class TouchControlsTest : public RunFixture {};

// SetShoot(true) sets two things: a held state that Shooting reads and a pending shot that HasShot
// uses up. Letting go clears both, so a press and release between two asks leaves no shot behind.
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

    // Written to the field directly because SetSteer ignores zero and would leave 0.6 as the start
    // of the ramp.
    c.steering = 0.0f;
    c.SetTurnLeft(true);
    runFrames(10);  // the ramp: digitalAcceleration 4 per second, capped at -1
    EXPECT_FLOAT_EQ(c.GetSteeringValue(), -0.8f);
    // Ten more steps would reach -1.6, so this checks the cap. The value then needs 13 frames to
    // come back, and the 30 given below show that it stops at 0 without swinging to the other
    // side.
    runFrames(10);
    EXPECT_EQ(c.GetSteeringValue(), -1.0f);
    c.SetTurnLeft(false);
    runFrames(30);
    EXPECT_EQ(c.GetSteeringValue(), 0.0f);

    // Leaves a turn and a shot pending so that Disable has both to clear. Otherwise the player
    // would turn or fire on the old input after Enable.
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

// ---------------------------------------------------------------- layout, touches, ramps

using Mode = TouchControls2::CONTROL_MODE;
using Kind = TouchPointerKind;
using engine::Input;
using LocalId = PlayerProfile::LocalId;

// The y of both points is fixed, since the sections and the stick are checked along x only.
// Separate start and current points let a case begin in one section and end in another.
TouchPointerEvent pointer(Kind kind, float orig, float cur) {
    TouchPointerEvent e;
    e.evt = kind;
    e.origPos = {orig, 300.0f};
    e.devicePos = {cur, 300.0f};
    return e;
}

// Starts each test in a running game, because the controls and their layout need the run scene.
class TouchSchemeTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
    }
    // Stores the scheme and lays out again with known scene values.
    TouchControls2& layOut(Mode m) {
        // The layout computes its sizes from these values, so they must be set before
        // SwitchControls. At 320 dpi an analogDistance of 0.25 gives a stick range of 80 pixels.
        TouchControls2& c = controls();
        c.digitalSizeConstant = 0.5f;
        c.digitalSizeVariable = 0.1f;
        c.analogDistance = 0.25f;
        c.tiltRangeConstant = 0.3f;
        c.tiltRangeVariable = 0.01f;
        PlayerProfile::SetLocalInt(LocalId::CONTROL_METHOD, int(m));
        c.SwitchControls();
        return c;
    }
};

// Nothing is stored before play starts, so the scheme, the section and the log line all come from
// the activation itself.
TEST_F(TouchSchemeTest, FirstActivationStoresTouchWhenTheProfileHasNoScheme) {
    EXPECT_EQ(PlayerProfile::GetLocalInt(LocalId::CONTROL_METHOD), 1);
    EXPECT_EQ(controls().GetMode(), Mode::TOUCH);
    EXPECT_GT(controls().leftSection, 0.0f);
    EXPECT_TRUE(logContains("Changing control scheme with screen width 1920 and dpi 320"));
}

TEST_F(TouchSchemeTest, LayoutPerScheme) {
    // 1920 x 1080 at 320 dpi.
    const float inches = std::sqrt(1920.0f * 1920.0f + float(1080 * 1080)) / 320.0f;
    // The diagonal is about 6.88 inches, so a zone is 320 x (0.5 + 0.688), or about 380 pixels,
    // and the right one starts near 1540. The test repeats the same float steps because the
    // results are compared exactly.
    const float zone = 320.0f * (0.5f + 0.1f * inches);
    struct Case {
        Mode mode;
        float left, right, analogSize, tiltRange;
        std::string log;
    };
    const float keep = -7.0f;  // a value the layout must leave alone
    // Each scheme may write just its own values. The stick schemes put both boundaries at one x,
    // 60% of the width for the left stick and 40% for the right, so the screen splits into a stick
    // part and a fire part. KEYBOARD has no layout: it logs a message and changes nothing.
    const Case cases[] = {
        {Mode::TILT, keep, keep, keep, 0.3f + 0.01f * inches,
         "Control scheme TILT with a range of " + hf::formatRoundTrip(0.3f + 0.01f * inches)},
        {Mode::TOUCH, zone, 1920.0f - zone, keep, keep,
         "Control scheme TOUCH with " + hf::formatRoundTrip(zone) + " pixel touch sections on a " +
             hf::formatRoundTrip(inches) + " inch screen"},
        {Mode::STICK_LEFT, 1152.0f, 1152.0f, 80.0f, keep,
         "Control scheme STICK_LEFT with 80 pixel joystick range"},
        {Mode::STICK_RIGHT, 768.0f, 768.0f, 80.0f, keep,
         "Control scheme STICK_RIGHT with 80 pixel joystick range"},
        {Mode::KEYBOARD, keep, keep, keep, keep, "Invalid control mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::name(c.mode));
        TouchControls2& t = controls();
        // All four values get the marker and the log is emptied before each layout, so neither a
        // size nor a message from the case before can make this one pass.
        t.leftSection = t.rightSection = t.analogSize = t.tiltRange = keep;
        engine::Log::clear();
        layOut(c.mode);
        EXPECT_EQ(t.GetMode(), c.mode);
        EXPECT_EQ(t.leftSection, c.left);
        EXPECT_EQ(t.rightSection, c.right);
        EXPECT_EQ(t.analogSize, c.analogSize);
        EXPECT_EQ(t.tiltRange, c.tiltRange);
        EXPECT_TRUE(logContains(c.log));
    }
}

TEST_F(TouchSchemeTest, ZeroScreenDensityLaysOutAtTheFallbackDensity) {
    // Dividing by a density of 0 would give an infinite screen size and then a NaN zone, which no
    // touch could compare against. At 160 dpi the same screen counts as about 13.8 inches and the
    // zone is about 300 pixels.
    engine::Screen::state().setDpi(0.0f);
    TouchControls2& t = layOut(Mode::TOUCH);
    const float inches = std::sqrt(1920.0f * 1920.0f + float(1080 * 1080)) / 160.0f;
    EXPECT_EQ(t.leftSection, 160.0f * (0.5f + 0.1f * inches));
    EXPECT_TRUE(std::isfinite(t.rightSection));
    EXPECT_TRUE(logContains("Screen density 0 unusable"));
}

// Runs short touch sequences through InputHandler and checks the flags they leave. The section is
// chosen by where the touch began, so a finger that slides from 100 to 1800 still holds left, and
// its release clears left. A point exactly on a boundary belongs to the centre, which fires in
// TOUCH but does nothing on a press in the stick schemes.
TEST_F(TouchSchemeTest, TouchesBySchemeAndStartSection) {
    struct Step {
        Kind kind;
        float orig, cur;
    };
    struct Case {
        const char* name;
        Mode mode;
        // A release has to clear fire that is already on, so those cases start with it set; from a
        // clean start they would pass without testing anything.
        bool firingBefore;
        std::vector<Step> steps;
        bool left, right, shooting;
        float steering;
    };
    // TOUCH sections: LEFT below 400, RIGHT above 1520. Stick schemes: the boundary 1152 (left
    // stick) or 768 (right stick) is CENTRE; the stick range is 100 pixels.
    const Case cases[] = {
        {"touch left zone", Mode::TOUCH, false, {{Kind::PRESS, 399, 399}}, true, false, false, 0},
        {"touch left released",
         Mode::TOUCH,
         false,
         {{Kind::PRESS, 10, 10}, {Kind::RELEASE_OFF, 10, 900}},
         false,
         false,
         false,
         0},
        {"touch zone boundary is centre",
         Mode::TOUCH,
         false,
         {{Kind::PRESS, 400, 400}},
         false,
         false,
         true,
         0},
        {"touch right boundary is centre",
         Mode::TOUCH,
         false,
         {{Kind::PRESS, 1520, 1520}},
         false,
         false,
         true,
         0},
        {"touch right zone", Mode::TOUCH, false, {{Kind::PRESS, 1521, 1521}}, false, true, false, 0},
        {"touch drag keeps its section",
         Mode::TOUCH,
         false,
         {{Kind::PRESS, 100, 100}, {Kind::DRAG, 100, 1800}},
         true,
         false,
         false,
         0},
        {"touch release by start section",
         Mode::TOUCH,
         false,
         {{Kind::PRESS, 100, 100}, {Kind::TAP, 100, 1800}},
         false,
         false,
         false,
         0},
        {"touch centre release clears fire",
         Mode::TOUCH,
         true,
         {{Kind::RELEASE, 900, 900}},
         false,
         false,
         false,
         0},
        {"keyboard touches as touch",
         Mode::KEYBOARD,
         false,
         {{Kind::PRESS, 1800, 1800}},
         false,
         true,
         false,
         0},
        {"tilt fires anywhere", Mode::TILT, false, {{Kind::PRESS, 10, 10}}, false, false, true, 0},
        {"tilt release clears fire", Mode::TILT, true, {{Kind::RELEASE, 1900, 1900}}, false, false, false, 0},
        {"left stick boundary press does nothing",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 1152, 1152}},
         false,
         false,
         false,
         0},
        {"left stick boundary release clears fire",
         Mode::STICK_LEFT,
         true,
         {{Kind::RELEASE, 1152, 1152}},
         false,
         false,
         false,
         0},
        {"left stick fire section",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 1153, 1153}},
         false,
         false,
         true,
         0},
        {"left stick steers",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 500, 500}, {Kind::DRAG, 500, 550}},
         false,
         false,
         false,
         0.5f},
        {"left stick drag across into the fire section",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 500, 500}, {Kind::DRAG, 500, 1300}},
         false,
         false,
         false,
         1.0f},
        {"left stick past full and back",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 500, 500}, {Kind::DRAG, 500, 700}, {Kind::DRAG, 500, 690}},
         false,
         false,
         false,
         0.9f},
        {"left stick past full left and back",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 500, 500}, {Kind::DRAG, 500, 250}, {Kind::DRAG, 500, 300}},
         false,
         false,
         false,
         -0.5f},
        {"left stick release centres",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 500, 500}, {Kind::DRAG, 500, 550}, {Kind::RELEASE, 500, 560}},
         false,
         false,
         false,
         0},
        {"fire-section touch never steers",
         Mode::STICK_LEFT,
         false,
         {{Kind::PRESS, 1500, 1500}, {Kind::DRAG, 1500, 200}},
         false,
         false,
         true,
         0},
        {"right stick fire section",
         Mode::STICK_RIGHT,
         false,
         {{Kind::PRESS, 100, 100}},
         false,
         false,
         true,
         0},
        {"right stick steers",
         Mode::STICK_RIGHT,
         false,
         {{Kind::PRESS, 1000, 1000}, {Kind::DRAG, 1000, 950}},
         false,
         false,
         false,
         -0.5f},
        {"right stick boundary press does nothing",
         Mode::STICK_RIGHT,
         false,
         {{Kind::PRESS, 768, 768}},
         false,
         false,
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same controls object serves all the cases. Init drops the flags, steering and stick
        // origin of the case before and keeps the scheme that layOut has just chosen.
        TouchControls2& t = layOut(c.mode);
        t.Init();
        // These round numbers replace the computed zones. KEYBOARD needs them too, because its
        // layout leaves the sections as they were. The stick schemes keep their computed boundary.
        if (c.mode == Mode::TOUCH || c.mode == Mode::KEYBOARD) {
            t.leftSection = 400.0f;
            t.rightSection = 1520.0f;
        }
        // Must follow layOut, which sets 80 for the stick schemes. With 100, a drag from 500 to
        // 700 moves the origin to 600, and coming back to 690 reads 0.9.
        t.analogSize = 100.0f;
        if (c.firingBefore) t.SetShoot(true);
        // No frame runs between the events, so the ramp never starts. That is why the zone cases
        // expect a steering of 0 even while left or right is held.
        for (const Step& s : c.steps) t.InputHandler(pointer(s.kind, s.orig, s.cur));
        EXPECT_EQ(t.left, c.left);
        EXPECT_EQ(t.right, c.right);
        EXPECT_EQ(t.shooting, c.shooting);
        // Nobody has asked for the shot yet, so the pending shot and the held state must still
        // agree.
        EXPECT_EQ(t.shot, c.shooting);
        EXPECT_FLOAT_EQ(t.steering, c.steering);
    }
}

TEST_F(TouchSchemeTest, StickOriginIsWhereTheTouchBeganAndFollowsPastFullDeflection) {
    TouchControls2& t = layOut(Mode::STICK_LEFT);
    t.analogSize = 100.0f;
    // Start and current point differ by 10 pixels here, which shows that the origin is taken from
    // the start, 420, and not from where the finger is now.
    t.InputHandler(pointer(Kind::PRESS, 420, 430));
    EXPECT_EQ(t.analogOrigin, 420.0f);
    t.InputHandler(pointer(Kind::DRAG, 420, 700));
    EXPECT_EQ(t.analogOrigin, 600.0f);
    EXPECT_EQ(t.steering, 1.0f);
    // The origin trails the finger by at most the range in either direction. From 600 the finger
    // is 300 pixels to the left, so the origin drops to 300 + 100 = 400 and the steering is -1.
    t.InputHandler(pointer(Kind::DRAG, 420, 300));
    EXPECT_EQ(t.analogOrigin, 400.0f);
    EXPECT_EQ(t.steering, -1.0f);
    t.Init();
    EXPECT_EQ(t.analogOrigin, 0.0f);
    EXPECT_EQ(t.GetMode(), Mode::STICK_LEFT);  // the scheme stays across runs
}

TEST_F(TouchSchemeTest, LatchAndFireReaders) {
    TouchControls2& t = layOut(Mode::TOUCH);
    t.leftSection = 400.0f;
    t.rightSection = 1520.0f;
    t.InputHandler(pointer(Kind::PRESS, 900, 900));
    EXPECT_TRUE(t.HasShot());
    EXPECT_FALSE(t.HasShot());
    EXPECT_TRUE(t.Shooting());
    // The shot of the first press is already used up, so a second press and release is needed to
    // show that letting go drops a shot still pending.
    t.InputHandler(pointer(Kind::RELEASE, 900, 900));
    t.InputHandler(pointer(Kind::PRESS, 900, 900));
    t.InputHandler(pointer(Kind::RELEASE, 900, 900));
    EXPECT_FALSE(t.HasShot()) << "a press released before the next ask leaves nothing pending";
    t.SetShoot(true);
    // ClearShot ends the held state as well as the pending shot, so the same press cannot go on
    // firing.
    t.ClearShot();
    EXPECT_FALSE(t.Shooting());
    EXPECT_FALSE(t.HasShot());

    // The keyboard scheme adds the fire keys and the left mouse button, without the latch.
    layOut(Mode::KEYBOARD);
    const engine::KeyCode keys[] = {engine::KeyCode::LeftControl, engine::KeyCode::RightControl,
                                    engine::KeyCode::Space,       engine::KeyCode::Keypad0,
                                    engine::KeyCode::KeypadEnter, engine::KeyCode::Mouse0};
    // Each key runs through three frames: down, held and released. HasShot is true just in the
    // frame where the key goes down, while Shooting lasts until the release. The release at the
    // end keeps one key from covering for the next.
    for (engine::KeyCode k : keys) {
        SCOPED_TRACE(engine::name(k));
        Input::state().press(k);
        runFrames(1);
        EXPECT_TRUE(t.Shooting());
        EXPECT_TRUE(t.HasShot());
        EXPECT_TRUE(t.HasShot()) << "a key going down this frame is not used up";
        runFrames(1);
        EXPECT_TRUE(t.Shooting());
        EXPECT_FALSE(t.HasShot());
        Input::state().release(k);
        runFrames(1);
        EXPECT_FALSE(t.Shooting());
    }
    layOut(Mode::TOUCH);
    Input::state().press(engine::KeyCode::Space);
    runFrames(1);
    EXPECT_FALSE(t.Shooting()) << "fire keys only count in the keyboard scheme";
}

TEST_F(TouchSchemeTest, SteeringReadersByScheme) {
    TouchControls2& t = layOut(Mode::TILT);
    // Replaces the range from the layout so that x = 0.25 gives exactly 0.5. Readings beyond the
    // range stop at 1 or -1, and the fixed y and z must have no influence.
    t.tiltRange = 0.5f;
    struct Tilt {
        float x, steering;
    };
    for (const Tilt c : {Tilt{0.25f, 0.5f}, Tilt{0.5f, 1.0f}, Tilt{0.9f, 1.0f}, Tilt{-0.25f, -0.5f},
                         Tilt{-2.0f, -1.0f}, Tilt{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.x);
        Input::state().setAccelerometer(c.x, 0.3f, -0.9f);
        runFrames(1);
        EXPECT_EQ(t.GetSteeringValue(), c.steering);
    }
    layOut(Mode::KEYBOARD);
    Input::state().setAxis("Horizontal", -0.4f);
    runFrames(1);
    EXPECT_EQ(t.GetSteeringValue(), -0.4f);
    // Read after both tilt and keyboard steering, so it shows that the flag is set by now but not
    // which of the two set it.
    EXPECT_TRUE(AnalyticsHelper::GetInstance()->steered);

    // The steering field holds 0.3 and the reader must still return 0, so an unknown scheme cannot
    // pass on an old value.
    t.mode = Mode(7);  // no such scheme
    t.steering = 0.3f;
    EXPECT_EQ(t.GetSteeringValue(), 0.0f);
}

TEST_F(TouchSchemeTest, TiltAngleIsTheArcsineOfTheRangeLimitedToOne) {
    TouchControls2& t = layOut(Mode::TILT);
    struct Case {
        float range, steering, angle;
    };
    // A large screen's range passes 1 g: the angle stops at 90 degrees instead of turning NaN.
    for (const Case c :
         {Case{0.5f, 1.0f, 57.29578f * std::asin(0.5f)}, Case{1.0f, -1.0f, -57.29578f * std::asin(1.0f)},
          Case{1.6f, 1.0f, 57.29578f * std::asin(1.0f)},
          Case{1.6f, 0.5f, 0.5f * 57.29578f * std::asin(1.0f)}}) {
        SCOPED_TRACE(c.range);
        // Range and steering are set by hand and read without a frame in between, as the tilt
        // reader would otherwise replace the steering with the accelerometer's value.
        t.tiltRange = c.range;
        t.steering = c.steering;
        const float angle = t.GetTilt();
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_FLOAT_EQ(angle, c.angle);
    }
}

TEST_F(TouchSchemeTest, ControllerSchemeRunsBothRampsUnlessTheStickSteers) {
    TouchControls2& t = controls();
    // Sets the mode directly, without storing a scheme or laying out, because this test needs the
    // ramps and no screen sections.
    t.mode = Mode::CONTROLLER;
    t.left = true;
    runFrames(1);
    EXPECT_FLOAT_EQ(t.steering, -0.16f);  // two steps of 4 x 0.02
    // With the stick in use one of the two ramps is skipped, so the frame adds 0.08 in place of
    // 0.16.
    t.usedStickToSteer = true;
    runFrames(1);
    EXPECT_FLOAT_EQ(t.steering, -0.24f);
    t.left = false;
    t.usedStickToSteer = false;
    // The way back to the centre also takes two steps a frame: 1 becomes 0.84, and the ten frames
    // after that are more than enough to reach 0 and stay there.
    t.steering = 1.0f;
    runFrames(1);
    EXPECT_FLOAT_EQ(t.steering, 0.84f);
    runFrames(10);
    EXPECT_EQ(t.steering, 0.0f);
    // As in the touch scheme, a zero from SetSteer is ignored and the last value stays.
    t.SetSteer(0.5f);
    t.SetSteer(0.0f);
    EXPECT_EQ(t.steering, 0.5f);

    // Schemes without a ramp leave the value to their reader.
    t.mode = Mode::STICK_LEFT;
    t.steering = 0.5f;
    runFrames(3);
    EXPECT_EQ(t.steering, 0.5f);
}

// Holding the right touch zone for 10 s: the steering ramps up by 4 per second to 1, and the
// player moves sideways by steering x turn speed each frame.
TEST_F(TouchSchemeTest, HoldingTheRightZoneForTenSecondsMovesThePlayerRightByTheRampedAmount) {
    TouchControls2& t = controls();
    ASSERT_EQ(t.GetMode(), Mode::TOUCH);
    const float x0 = move->transform().position().x;
    const float dt = 0.02f;
    double expected = 0.0;
    float steering = 0.0f;
    // Repeats the movement frame by frame. The steering grows before it is applied, so the first
    // frame already moves by 0.08 x turn speed x dt, and full steering comes in the 13th. The sum
    // is kept in double so that 500 small additions do not build up rounding error of their own.
    for (int frame = 0; frame < 500; ++frame) {
        steering = std::min(1.0f, steering + t.digitalAcceleration * dt);
        expected += double(steering * attr->turnSpeed * dt);
    }
    // Goes through the engine's touch input and not InputHandler, so the test covers the whole
    // path from the finger to the player's position.
    Input::state().touchBegin(1, 1900.0f, 500.0f);
    runFrames(500);
    EXPECT_TRUE(t.right);
    EXPECT_EQ(t.steering, 1.0f);
    EXPECT_NEAR(move->transform().position().x - x0, expected, 1e-3);
    Input::state().touchEnd(1);
    runFrames(1);
    EXPECT_FALSE(t.right);
    // Letting go does not snap the steering to 0; it gives back one step in the first frame.
    EXPECT_FLOAT_EQ(t.steering, 1.0f - 0.08f);
}

TEST_F(TouchSchemeTest, TouchesReachTheControlsOnlyWhileEnabled) {
    TouchControls2& t = controls();
    Input::state().touchBegin(1, 10.0f, 500.0f);
    runFrames(1);
    EXPECT_TRUE(t.left);
    t.Disable();
    // Touch 1 ends and touch 2 begins while the controls are off, so neither event may reach them.
    // Disable has to clear left itself, because the release that would have done so is never
    // delivered.
    Input::state().touchEnd(1);
    Input::state().touchBegin(2, 1900.0f, 500.0f);
    runFrames(2);
    EXPECT_FALSE(t.right);
    t.Enable();
    Input::state().touchMove(2, 1800.0f, 500.0f);  // a touch from before the enable stays unknown
    // A touch that begins after Enable is handled normally, which shows that the controls listen
    // again.
    Input::state().touchBegin(3, 1910.0f, 500.0f);
    runFrames(1);
    EXPECT_TRUE(t.right);
    EXPECT_FALSE(t.left);
}

// ---------------------------------------------------------------- pressure steering

class PressureSteeringTest : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        source = std::make_shared<hf::platform::FakePressureTouchSource>();
        // The fake source is put in place before play starts, so it is already there when the
        // objects of the run start up.
        ForceTouchManager::UseSource(source);
        startPlaying();
    }
    // Shared with ForceTouchManager. A test changes the list of pressed points through this
    // pointer and the controls see it at their next read.
    std::shared_ptr<hf::platform::FakePressureTouchSource> source;
};

// In the touch scheme the pressure in the held zone decides how far the steering goes: the curve's
// value at that pressure is the target, and the ramp moves towards it. The pressure belongs to one
// section, so the right side reads 0 while the left is pressed.
TEST_F(PressureSteeringTest, TouchSchemeSteersTowardsTheCurveOfTheZonePressure) {
    TouchControls2& t = controls();
    ASSERT_TRUE(ForceTouchManager::Instance()->ForceTouchEnabled());
    source->down = {{{0.05f, 0.5f}, 0.35f, 1.0f}};  // in the left zone
    const float target = ForceTouchManager::Instance()->ForceCurve().evaluate(0.35f);
    EXPECT_EQ(t.GetTouchForce(TouchControls2::CONTROL_SECTION::LEFT), target);
    EXPECT_EQ(t.GetTouchForce(TouchControls2::CONTROL_SECTION::RIGHT), 0.0f);
    // The fake source reports pressure but sends no touch events, so the held side is set by hand.
    t.left = true;
    runFrames(1);
    EXPECT_FLOAT_EQ(t.steering, -0.08f);
    // Thirty steps could cover 2.4, more than the whole steering range, so the value must have
    // arrived and must rest exactly on the target without passing it.
    runFrames(30);
    EXPECT_EQ(t.steering, -target);
    source->down.clear();  // no pressure: the target is 0, reached at the same rate
    runFrames(1);
    EXPECT_FLOAT_EQ(t.steering, -target + 0.08f);

    PlayerProfile::SetLocalInt(LocalId::FORCE_TOUCH_ENABLED, 1);  // switched off: the plain ramp
    // The point list is still empty, so reaching -1 proves that the steering no longer looks at
    // pressure.
    runFrames(30);
    EXPECT_EQ(t.steering, -1.0f);

    // Dividing 2 by a maximum of 0 would be infinite. The force must be the curve's value at 0,
    // which need not itself be 0.
    source->down = {{{0.5f, 0.5f}, 2.0f, 0.0f}};  // no maximum reported: no pressure
    EXPECT_EQ(t.GetTouchForce(TouchControls2::CONTROL_SECTION::CENTRE),
              ForceTouchManager::Instance()->ForceCurve().evaluate(0.0f));
}

}  // namespace
}  // namespace hftest
