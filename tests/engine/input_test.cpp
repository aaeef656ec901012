// Scripted input: edges latched in the input phase for exactly one frame, touch phases,
// named buttons and axes, joystick buttons as key codes, and the on-screen keyboard.
#include "engine/Input.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// What game code sees of one key during the frame's update.
class KeyWatcher : public Behaviour {
    HF_BEHAVIOUR(KeyWatcher, Behaviour)
    KeyCode key = KeyCode::A;
    std::vector<std::string> seen;
    void update() override {
        seen.push_back(std::string(Input::getKey(key) ? "held" : "-") +
                       (Input::getKeyDown(key) ? "+down" : "") + (Input::getKeyUp(key) ? "+up" : ""));
    }
};

class InputTest : public hftest::EngineFixture {
  protected:
    InputState& in() { return Input::state(); }
    KeyWatcher& watch(KeyCode k) {
        auto& w = GameObject::create("watcher").addComponent<KeyWatcher>();
        w.key = k;
        return w;
    }
};

TEST_F(InputTest, KeyEdgesShowForExactlyOneFrameInUpdate) {
    auto& w = watch(KeyCode::Space);
    runFrames(1);
    in().press(KeyCode::Space);
    EXPECT_FALSE(Input::getKey(KeyCode::Space)) << "scripted input waits for the next input phase";
    runFrames(3);
    in().release(KeyCode::Space);
    runFrames(2);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"-", "held+down", "held", "held", "-+up", "-"}));
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesTakeOneFrameEach) {
    auto& w = watch(KeyCode::Escape);
    in().press(KeyCode::Escape);
    in().release(KeyCode::Escape);
    in().press(KeyCode::Escape);
    runFrames(4);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"held+down", "-+up", "held+down", "held"}));
}

TEST_F(InputTest, AnyKeyAndAnyKeyDownFollowKeysAndButtons) {
    in().press(KeyCode::F5);
    runFrames(1);
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());
    runFrames(1);
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());
    in().release(KeyCode::F5);
    in().setButton("Fire2", true);
    runFrames(1);
    EXPECT_TRUE(Input::anyKeyDown()) << "a named button going down counts";
    in().setButton("Fire2", false);
    runFrames(1);
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(InputTest, NamedButtonsHaveDownHeldAndUpEdges) {
    in().setButton("Fire2", true);
    runFrames(1);
    EXPECT_TRUE(Input::getButtonDown("Fire2"));
    EXPECT_TRUE(Input::getButton("Fire2"));
    EXPECT_FALSE(Input::getButtonDown("Fire1"));
    runFrames(1);
    EXPECT_FALSE(Input::getButtonDown("Fire2"));
    EXPECT_TRUE(Input::getButton("Fire2"));
    in().setButton("Fire2", false);
    runFrames(1);
    EXPECT_TRUE(Input::getButtonUp("Fire2"));
    EXPECT_FALSE(Input::getButton("Fire2"));
}

TEST_F(InputTest, JoystickButtonOfAnyPadMatchesThePadSpecificCode) {
    in().press(joystickButton(3, 1));
    runFrames(1);
    EXPECT_TRUE(Input::getKey(KeyCode::JoystickButton3));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::JoystickButton3));
    EXPECT_TRUE(Input::getKey(KeyCode::Joystick1Button3));
    EXPECT_FALSE(Input::getKey(KeyCode::Joystick2Button3));
    EXPECT_FALSE(Input::getKey(KeyCode::JoystickButton4));
}

TEST_F(InputTest, KeyCodesHaveNames) {
    const std::pair<KeyCode, const char*> cases[] = {
        {KeyCode::Escape, "Escape"},
        {KeyCode::A, "A"},
        {KeyCode::Alpha7, "Alpha7"},
        {KeyCode::Keypad8, "Keypad8"},
        {KeyCode::KeypadEnter, "KeypadEnter"},
        {KeyCode::UpArrow, "UpArrow"},
        {KeyCode::LeftControl, "LeftControl"},
        {KeyCode::F12, "F12"},
        {KeyCode::Mouse0, "Mouse0"},
        {joystickButton(0), "JoystickButton0"},
        {joystickButton(15), "JoystickButton15"},
        {joystickButton(19, 2), "Joystick2Button19"},
    };
    for (const auto& [key, text] : cases) {
        EXPECT_EQ(engine::name(key), text);
        EXPECT_EQ(engine::parse<KeyCode>(text), key) << text;
    }
}

TEST_F(InputTest, AxesAndAccelerometerApplyAtTheNextFrame) {
    in().setAxis("Horizontal", -0.75f);
    in().setAccelerometer(0.1f, -0.2f, -0.9f);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    runFrames(1);
    EXPECT_EQ(Input::getAxis("Horizontal"), -0.75f);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), -0.75f);
    EXPECT_EQ(Input::getAxis("Axis5"), 0.0f) << "an axis never set reads 0";
    EXPECT_EQ(Input::acceleration(), Vec3(0.1f, -0.2f, -0.9f));
}

TEST_F(InputTest, MouseButtonsAreKeysAndThePositionFollows) {
    in().setMouse(100, 200, 1u);
    runFrames(1);
    EXPECT_EQ(Input::mousePosition(), Vec3(100, 200, 0));
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getKey(KeyCode::Mouse0));
    EXPECT_FALSE(Input::getMouseButton(1));
    in().setMouse(110, 200, 2u);
    runFrames(1);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition().x, 110.0f);
}

TEST_F(InputTest, JoystickNamesAreAvailableAtOnce) {
    EXPECT_TRUE(Input::getJoystickNames().empty());
    in().setJoystickNames({"Samsung Game Pad", "Gamepad 2"});
    EXPECT_EQ(Input::getJoystickNames(), (std::vector<std::string>{"Samsung Game Pad", "Gamepad 2"}));
}

TEST_F(InputTest, TouchGoesThroughItsPhasesAndDisappearsAfterEnding) {
    struct Step {
        std::function<void(InputState&)> script;
        TouchPhase phase;
        Vec2 position, delta;
    };
    const std::vector<Step> steps = {
        {[](InputState& s) { s.touchBegin(7, 10, 20); }, TouchPhase::Began, {10, 20}, {0, 0}},
        {[](InputState&) {}, TouchPhase::Stationary, {10, 20}, {0, 0}},
        {[](InputState& s) { s.touchMove(7, 15, 18); }, TouchPhase::Moved, {15, 18}, {5, -2}},
        {[](InputState& s) { s.touchStationary(7); }, TouchPhase::Stationary, {15, 18}, {0, 0}},
        {[](InputState& s) { s.touchEnd(7, 16, 18); }, TouchPhase::Ended, {16, 18}, {1, 0}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].script(in());
        runFrames(1);
        ASSERT_EQ(Input::touchCount(), 1) << "step " << i;
        const Touch& t = Input::getTouch(0);
        EXPECT_EQ(t.fingerId, 7);
        EXPECT_EQ(t.phase, steps[i].phase) << "step " << i;
        EXPECT_EQ(t.position, steps[i].position) << "step " << i;
        EXPECT_EQ(t.deltaPosition, steps[i].delta) << "step " << i;
    }
    runFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TapScriptedBetweenFramesShowsBeganThenEnded) {
    in().touchBegin(1, 5, 5);
    in().touchEnd(1);
    runFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    runFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    runFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, SeveralFingersKeepTheirOrderAndCancelEnds) {
    in().touchBegin(1, 0, 0);
    in().touchBegin(2, 50, 0);
    runFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).fingerId, 2);
    in().touchCancel(1);
    in().touchMove(2, 60, 0);
    runFrames(1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
    runFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 2);
}

TEST_F(InputTest, WithoutMultiTouchASecondFingerIsIgnoredThroughout) {
    Input::setMultiTouchEnabled(false);
    EXPECT_FALSE(Input::multiTouchEnabled());
    in().touchBegin(1, 0, 0);
    in().touchBegin(2, 50, 0);
    runFrames(1);
    in().touchMove(2, 70, 0);
    in().touchEnd(2);
    runFrames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_FALSE(logContains("no touch 2")) << "the ignored finger's events are dropped quietly";
}

TEST_F(InputTest, ScriptingAnUnknownTouchIsLoggedAndIgnored) {
    in().touchMove(9, 1, 1);
    runFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(logContains("no touch 9"));
}

TEST_F(InputTest, OnScreenKeyboardTypesWithinTheLimitAndFinishes) {
    KeyboardOptions opts;
    opts.characterLimit = 5;
    auto kb = OnScreenKeyboard::open("h\xC3\xA9", opts);  // "hé": two characters, three bytes
    ASSERT_EQ(OnScreenKeyboard::visible(), kb);
    kb->type("llo!");
    EXPECT_EQ(kb->text(), "h\xC3\xA9llo") << "the limit counts characters";
    kb->backspace();
    kb->backspace();
    kb->backspace();
    kb->backspace();
    EXPECT_EQ(kb->text(), "h") << "backspace removes a whole character";
    kb->done();
    EXPECT_TRUE(kb->isDone());
    EXPECT_FALSE(kb->wasCanceled());
    EXPECT_FALSE(kb->active());
    EXPECT_EQ(OnScreenKeyboard::visible(), nullptr);
    kb->type("x");
    EXPECT_EQ(kb->text(), "h") << "a closed keyboard takes no typing";
}

TEST_F(InputTest, OnScreenKeyboardCancelAndReopen) {
    auto first = OnScreenKeyboard::open("a");
    auto second = OnScreenKeyboard::open("b");
    EXPECT_FALSE(first->active()) << "opening another hides the first";
    EXPECT_EQ(OnScreenKeyboard::visible(), second);
    second->cancel();
    EXPECT_TRUE(second->isDone());
    EXPECT_TRUE(second->wasCanceled());
    EXPECT_EQ(second->text(), "b");
}

}  // namespace
