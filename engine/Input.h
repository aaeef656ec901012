#pragma once
// Scripted input. Tests and the app's bot script keys, buttons, touches, axes, the mouse and
// the accelerometer on InputState; game code reads them through the Input facade.
//
// Everything scripted between frames takes effect in the next input phase. A key, button or
// touch changes at most once per frame: a second change of the same one (press then release
// before a frame) waits for the following frame, so every edge is seen for exactly one frame.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Math.h"

namespace engine {

// Joystick button n of any joystick is JoystickButton<n>; Joystick1/2 name one pad.
HF_ENUM(KeyCode, int, None = 0, Backspace = 8, Tab, Clear = 12, Return, Pause = 19, Escape = 27, Space = 32,
        Quote = 39, Comma = 44, Minus, Period, Slash, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6,
        Alpha7, Alpha8, Alpha9, Semicolon = 59, Equals = 61, LeftBracket = 91, Backslash, RightBracket,
        BackQuote = 96, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        Delete = 127, Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8,
        Keypad9, KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
        KeypadEquals, UpArrow, DownArrow, RightArrow, LeftArrow, Insert, Home, End, PageUp, PageDown, F1, F2,
        F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Numlock = 300, CapsLock, ScrollLock, RightShift, LeftShift,
        RightControl, LeftControl, RightAlt, LeftAlt, Menu = 319, Mouse0 = 323, Mouse1, Mouse2, Mouse3,
        Mouse4, Mouse5, Mouse6, JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3,
        JoystickButton4, JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
        JoystickButton10, JoystickButton11, JoystickButton12, JoystickButton13, JoystickButton14,
        JoystickButton15, JoystickButton16, JoystickButton17, JoystickButton18, JoystickButton19,
        Joystick1Button0, Joystick1Button1, Joystick1Button2, Joystick1Button3, Joystick1Button4,
        Joystick1Button5, Joystick1Button6, Joystick1Button7, Joystick1Button8, Joystick1Button9,
        Joystick1Button10, Joystick1Button11, Joystick1Button12, Joystick1Button13, Joystick1Button14,
        Joystick1Button15, Joystick1Button16, Joystick1Button17, Joystick1Button18, Joystick1Button19,
        Joystick2Button0, Joystick2Button1, Joystick2Button2, Joystick2Button3, Joystick2Button4,
        Joystick2Button5, Joystick2Button6, Joystick2Button7, Joystick2Button8, Joystick2Button9,
        Joystick2Button10, Joystick2Button11, Joystick2Button12, Joystick2Button13, Joystick2Button14,
        Joystick2Button15, Joystick2Button16, Joystick2Button17, Joystick2Button18, Joystick2Button19)

inline constexpr int kJoystickButtons = 20;
// Button n (0..19) of any joystick (joystick 0) or of joystick 1 or 2.
KeyCode joystickButton(int n, int joystick = 0);
KeyCode mouseButtonKey(int button);

HF_ENUM(TouchPhase, int, Began, Moved, Stationary, Ended, Canceled)

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels, origin bottom left
    Vec2 deltaPosition{0.0f};  // pixels moved since the previous frame
    float deltaTime = 0;       // seconds since the previous change
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

HF_ENUM(KeyboardType, int, Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad,
        NamePhonePad, EmailAddress)

struct KeyboardOptions {
    KeyboardType type = KeyboardType::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
};

// The on-screen keyboard. Game code opens it and polls it; tests type into the visible one.
class OnScreenKeyboard {
  public:
    static std::shared_ptr<OnScreenKeyboard> open(std::string text, KeyboardOptions options = {});
    // The keyboard on screen, or null.
    static std::shared_ptr<OnScreenKeyboard> visible();

    const std::string& text() const { return text_; }
    void setText(std::string t);
    bool isDone() const { return done_; }
    bool wasCanceled() const { return canceled_; }
    bool active() const { return active_; }
    // Hiding it does not finish it.
    void setActive(bool on) { active_ = on && !done_; }
    const KeyboardOptions& options() const { return options_; }

    // Test side. Typing and backspace do nothing once the keyboard is closed.
    void type(std::string_view chars);
    void backspace();
    void done();
    void cancel();

    OnScreenKeyboard(std::string text, KeyboardOptions options);

  private:
    std::string text_;
    KeyboardOptions options_;
    bool active_ = true;
    bool done_ = false;
    bool canceled_ = false;
};

class InputState : public Service {
  public:
    // ---- scripting (applied in the next input phase)
    void press(KeyCode k);
    void release(KeyCode k);
    void setButton(std::string_view name, bool down);
    void setAxis(std::string_view name, float value);  // raw and smoothed read the same
    void setAccelerometer(float x, float y, float z);
    // Buttons: bit n is mouse button n (0 left, 1 right, 2 middle).
    void setMouse(float x, float y, unsigned buttons = 0);
    void touchBegin(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchStationary(int id);
    void touchEnd(int id);
    void touchEnd(int id, float x, float y);
    void touchCancel(int id);
    // Read at start-up by the controller code, so this one applies at once.
    void setJoystickNames(std::vector<std::string> names) { joystickNames_ = std::move(names); }

    // ---- reading (the state latched in the last input phase)
    bool key(KeyCode k) const;
    bool keyDown(KeyCode k) const;
    bool keyUp(KeyCode k) const;
    bool anyKey() const;
    bool anyKeyDown() const;
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    const std::vector<Touch>& touches() const { return touches_; }
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
    Vec3 acceleration() const { return accel_; }
    Vec3 mousePosition() const { return Vec3(mouse_, 0.0f); }
    const std::vector<std::string>& joystickNames() const { return joystickNames_; }

    // The keyboard shown by OnScreenKeyboard::open.
    std::shared_ptr<OnScreenKeyboard>& keyboardSlot() { return keyboard_; }

    void inputPhase() override;

  private:
    enum class EventKind {
        Key,
        Button,
        TouchBegin,
        TouchMove,
        TouchStationary,
        TouchEnd,
        TouchCancel,
        MouseMove
    };
    struct Event {
        EventKind kind;
        KeyCode key = KeyCode::None;
        bool down = false;
        int id = 0;
        Vec2 pos{0.0f};
        bool hasPos = false;
        std::string name;
    };
    struct ButtonState {
        bool held = false, down = false, up = false;
    };
    static Event keyEvent(KeyCode k, bool down);
    static Event touchEvent(EventKind kind, int id);
    static Event touchEvent(EventKind kind, int id, float x, float y);
    static constexpr int kKeySlots = 512;
    static int slot(KeyCode k);
    // False when the event must wait for the next frame.
    bool apply(const Event& e);
    Touch* findTouch(int id);

    std::vector<Event> pending_;
    std::vector<Event> carry_;
    std::array<bool, kKeySlots> held_{}, down_{}, up_{};
    std::vector<int> changedKeys_;  // keys with an edge this frame
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> axes_, pendingAxes_;
    std::vector<Touch> touches_;
    std::vector<int> touchedThisFrame_;
    std::vector<int> ignoredTouches_;  // began while multi-touch was off
    bool multiTouch_ = true;
    Vec3 accel_{0.0f}, pendingAccel_{0.0f};
    bool accelPending_ = false;
    Vec2 mouse_{0.0f};
    unsigned scriptedMouseButtons_ = 0;
    std::vector<std::string> joystickNames_;
    std::shared_ptr<OnScreenKeyboard> keyboard_;
};

// Engine-style facade over the current engine's input.
class Input {
  public:
    static InputState& state();

    static bool getKey(KeyCode k) { return state().key(k); }
    static bool getKeyDown(KeyCode k) { return state().keyDown(k); }
    static bool getKeyUp(KeyCode k) { return state().keyUp(k); }
    static bool anyKey() { return state().anyKey(); }
    static bool anyKeyDown() { return state().anyKeyDown(); }
    static float getAxis(std::string_view name) { return state().axis(name); }
    static float getAxisRaw(std::string_view name) { return state().axis(name); }
    static bool getButton(std::string_view name) { return state().button(name); }
    static bool getButtonDown(std::string_view name) { return state().buttonDown(name); }
    static bool getButtonUp(std::string_view name) { return state().buttonUp(name); }
    static const std::vector<Touch>& touches() { return state().touches(); }
    static int touchCount() { return int(state().touches().size()); }
    // i must be below touchCount().
    static const Touch& getTouch(int i);
    static bool multiTouchEnabled() { return state().multiTouchEnabled(); }
    static void setMultiTouchEnabled(bool on) { state().setMultiTouchEnabled(on); }
    static Vec3 acceleration() { return state().acceleration(); }
    static const std::vector<std::string>& getJoystickNames() { return state().joystickNames(); }
    static Vec3 mousePosition() { return state().mousePosition(); }
    static bool getMouseButton(int b) { return state().key(mouseButtonKey(b)); }
    static bool getMouseButtonDown(int b) { return state().keyDown(mouseButtonKey(b)); }
    static bool getMouseButtonUp(int b) { return state().keyUp(mouseButtonKey(b)); }
};

}  // namespace engine
