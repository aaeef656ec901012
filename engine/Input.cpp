/*
 * Turns scripted input into state that holds still for a frame. Keys, buttons, mouse and touches
 * are queued as events, while axes and the accelerometer just keep their latest value until the
 * next input phase. That phase clears the previous frame's edges, then applies the queue in order
 * until an event would hide a change already made this frame; that event and those behind it wait
 * for the next frame. The queries read the latched state, so a setter shows no effect before the
 * phase has run. The on-screen keyboard bypasses the queue: its text changes at once, and the
 * input state just holds the current one.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"

namespace engine {
namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for stray bytes).
std::size_t utf8Length(unsigned char c) {
    // Tested from the highest down, since a byte of 0xF0 or more would pass the lower tests too.
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so "é", stored as C3 A9, counts
// once.
std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

KeyCode joystickButton(int n, int joystick) {
    assert(n >= 0 && n < kJoystickButtons && joystick >= 0 && joystick <= 2);
    // Relies on the codes lying in consecutive blocks of kJoystickButtons: block 0 for either
    // joystick, then one block each for joysticks 1 and 2. Button 3 of joystick 2 is thus 2 *
    // kJoystickButtons + 3 past JoystickButton0.
    return KeyCode(int(KeyCode::JoystickButton0) + joystick * kJoystickButtons + n);
}

KeyCode mouseButtonKey(int button) {
    assert(button >= 0 && button <= 6);
    return KeyCode(int(KeyCode::Mouse0) + button);
}

// ---------------------------------------------------------------- OnScreenKeyboard

OnScreenKeyboard::OnScreenKeyboard(std::string text, KeyboardOptions options) : options_(std::move(options)) {
    setText(std::move(text));
}

// The slot holds one keyboard. An earlier one is made inactive before it is replaced, and whoever
// still shares it keeps a valid object.
std::shared_ptr<OnScreenKeyboard> OnScreenKeyboard::open(std::string text, KeyboardOptions options) {
    auto& slot = Input::state().keyboardSlot();
    if (slot) slot->setActive(false);
    slot = std::make_shared<OnScreenKeyboard>(std::move(text), std::move(options));
    return slot;
}

std::shared_ptr<OnScreenKeyboard> OnScreenKeyboard::visible() {
    auto& slot = Input::state().keyboardSlot();
    // An inactive keyboard stays in the slot but is reported as null.
    return slot && slot->active() ? slot : nullptr;
}

void OnScreenKeyboard::setText(std::string t) {
    text_ = std::move(t);
    // A limit of 0 or less means no limit.
    if (options_.characterLimit <= 0) return;
    // Cut at the limit on a character boundary.
    std::size_t chars = 0, i = 0;
    // With a limit of 3, "naïve" steps over 1, 1 and 2 bytes, so i ends at 4 and "naï" remains. A
    // sequence cut short at the end can carry i past the size, and the test after the loop then
    // keeps resize from growing the text.
    while (i < text_.size() && chars < std::size_t(options_.characterLimit)) {
        i += utf8Length(static_cast<unsigned char>(text_[i]));
        ++chars;
    }
    if (i < text_.size()) text_.resize(i);
}

void OnScreenKeyboard::type(std::string_view chars) {
    if (!active_) return;
    std::size_t i = 0;
    while (i < chars.size()) {
        // Checked before each character, so input beyond the limit is dropped: with a limit of 5
        // and "abcd" present, typing "éf" adds the "é" alone.
        if (options_.characterLimit > 0 && codePoints(text_) >= std::size_t(options_.characterLimit)) break;
        // The minimum keeps a truncated last sequence within the input.
        std::size_t n = std::min(utf8Length(static_cast<unsigned char>(chars[i])), chars.size() - i);
        text_.append(chars.substr(i, n));
        i += n;
    }
}

void OnScreenKeyboard::backspace() {
    if (!active_ || text_.empty()) return;
    // Walks back over continuation bytes to the lead byte, so a whole character goes and not just
    // its last byte.
    std::size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    text_.resize(i);
}

// The first of done() and cancel() wins, and later calls to either change nothing. Being inactive
// also makes type() and backspace() ignore input.
void OnScreenKeyboard::done() {
    if (done_) return;
    done_ = true;
    active_ = false;
}

void OnScreenKeyboard::cancel() {
    if (done_) return;
    // A cancel counts as done too; canceled_ tells the two apart.
    done_ = true;
    canceled_ = true;
    active_ = false;
}

// ---------------------------------------------------------------- InputState scripting

InputState::Event InputState::keyEvent(KeyCode k, bool down) {
    Event e;
    e.kind = EventKind::Key;
    e.key = k;
    e.down = down;
    return e;
}

InputState::Event InputState::touchEvent(EventKind kind, int id) {
    Event e;
    e.kind = kind;
    e.id = id;
    return e;
}

InputState::Event InputState::touchEvent(EventKind kind, int id, float x, float y) {
    Event e = touchEvent(kind, id);
    e.pos = Vec2(x, y);
    // Marks that pos was given; without it, apply() leaves the touch where it is.
    e.hasPos = true;
    return e;
}

void InputState::press(KeyCode k) {
    pending_.push_back(keyEvent(k, true));
}
void InputState::release(KeyCode k) {
    pending_.push_back(keyEvent(k, false));
}

void InputState::setButton(std::string_view name, bool down) {
    Event e;
    e.kind = EventKind::Button;
    e.down = down;
    e.name = std::string(name);
    pending_.push_back(std::move(e));
}

// Repeated calls before the next phase overwrite each other, unlike key events, which are all
// queued.
void InputState::setAxis(std::string_view name, float value) {
    auto it = pendingAxes_.find(name);
    if (it == pendingAxes_.end())
        pendingAxes_.emplace(std::string(name), value);
    else
        it->second = value;
}

void InputState::setAccelerometer(float x, float y, float z) {
    pendingAccel_ = Vec3(x, y, z);
    accelPending_ = true;
}

void InputState::setMouse(float x, float y, unsigned buttons) {
    // Queued ahead of the button changes, so the pointer is already in place when a click becomes
    // visible.
    pending_.push_back(touchEvent(EventKind::MouseMove, 0, x, y));
    for (int b = 0; b <= 6; ++b) {
        // Bit b stands for mouse button b. Going from mask 001 to 100 queues a release of button 0
        // and a press of button 2; unchanged bits queue nothing.
        bool was = (scriptedMouseButtons_ >> b) & 1u, now = (buttons >> b) & 1u;
        if (was != now) pending_.push_back(keyEvent(mouseButtonKey(b), now));
    }
    scriptedMouseButtons_ = buttons & 0x7Fu;
}

void InputState::touchBegin(int id, float x, float y) {
    pending_.push_back(touchEvent(EventKind::TouchBegin, id, x, y));
}
void InputState::touchMove(int id, float x, float y) {
    pending_.push_back(touchEvent(EventKind::TouchMove, id, x, y));
}
void InputState::touchStationary(int id) {
    pending_.push_back(touchEvent(EventKind::TouchStationary, id));
}
void InputState::touchEnd(int id) {
    pending_.push_back(touchEvent(EventKind::TouchEnd, id));
}
void InputState::touchEnd(int id, float x, float y) {
    pending_.push_back(touchEvent(EventKind::TouchEnd, id, x, y));
}
void InputState::touchCancel(int id) {
    pending_.push_back(touchEvent(EventKind::TouchCancel, id));
}

// ---------------------------------------------------------------- latching

int InputState::slot(KeyCode k) {
    int s = int(k);
    assert(s >= 0 && s < kKeySlots);
    return s;
}

// The pointer goes into touches_ and must not be kept across an insertion or removal there.
Touch* InputState::findTouch(int id) {
    for (auto& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

// Returns false when the event must wait for a later frame. True means it was used up, which
// includes events that are ignored.
bool InputState::apply(const Event& e) {
    const float dt = Engine::current().time().unscaledDeltaTime;
    switch (e.kind) {
        case EventKind::Key: {
            int s = slot(e.key);
            // One change per key and frame: a press and release scripted together show as down in
            // this frame and up in the next.
            if (down_[s] || up_[s]) return false;
            // Pressing a held key or releasing a free one is used up without an edge.
            if (e.down == held_[s]) return true;
            held_[s] = e.down;
            (e.down ? down_ : up_)[s] = true;
            // Lets the next phase reset just these slots instead of the whole table.
            changedKeys_.push_back(s);
            return true;
        }
        case EventKind::Button: {
            auto it = buttons_.find(e.name);
            if (it == buttons_.end()) it = buttons_.emplace(e.name, ButtonState{}).first;
            ButtonState& b = it->second;
            // Same rule as for keys, tracked by name.
            if (b.down || b.up) return false;
            if (e.down == b.held) return true;
            b.held = e.down;
            (e.down ? b.down : b.up) = true;
            return true;
        }
        case EventKind::MouseMove:
            mouse_ = e.pos;
            return true;
        default:
            break;
    }
    // Touches.
    if (contains(touchedThisFrame_, e.id)) return false;
    if (e.kind == EventKind::TouchBegin) {
        if (findTouch(e.id)) {
            Log::warning("input: touch " + std::to_string(e.id) + " began while already down; ignored");
            return true;
        }
        if (!multiTouch_ && !touches_.empty()) {
            // With multi-touch off, a further finger is remembered, so its later moves and its end
            // are dropped without a warning.
            ignoredTouches_.push_back(e.id);
            return true;
        }
        touches_.push_back(Touch{e.id, e.pos, Vec2(0.0f), dt, 1, TouchPhase::Began});
        // A move or end for the same finger in this frame now has to wait, so Began stays visible
        // for a full frame. A begin, move and end scripted together take three frames.
        touchedThisFrame_.push_back(e.id);
        return true;
    }
    Touch* t = findTouch(e.id);
    if (!t) {
        auto ignored = std::find(ignoredTouches_.begin(), ignoredTouches_.end(), e.id);
        if (ignored != ignoredTouches_.end()) {
            // Forgetting the id once the finger lifts lets a later touch with that id start
            // normally.
            if (e.kind == EventKind::TouchEnd || e.kind == EventKind::TouchCancel)
                ignoredTouches_.erase(ignored);
        } else {
            Log::warning("input: no touch " + std::to_string(e.id) + " is down; event ignored");
        }
        return true;
    }
    touchedThisFrame_.push_back(e.id);
    if (e.hasPos) {
        // Must come before position is overwritten, or the delta would be zero.
        t->deltaPosition = e.pos - t->position;
        t->position = e.pos;
    }
    t->deltaTime = dt;
    switch (e.kind) {
        case EventKind::TouchMove:
            t->phase = TouchPhase::Moved;
            break;
        case EventKind::TouchStationary:
            t->phase = TouchPhase::Stationary;
            break;
        case EventKind::TouchEnd:
            t->phase = TouchPhase::Ended;
            break;
        default:
            // Reached for TouchCancel.
            t->phase = TouchPhase::Canceled;
            break;
    }
    return true;
}

void InputState::inputPhase() {
    // Clears the edges alone; held_ stays, so a key remains down until its release is applied.
    for (int s : changedKeys_) down_[s] = up_[s] = false;
    changedKeys_.clear();
    for (auto& [name, b] : buttons_) b.down = b.up = false;

    // Ended touches were visible for one frame; the rest hold still unless scripted.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    // Emptied before events are applied; otherwise last frame's fingers would hold back their new
    // events.
    touchedThisFrame_.clear();

    // An axis keeps its value in later frames until it is set again.
    for (auto& [name, v] : pendingAxes_) axes_[name] = v;
    pendingAxes_.clear();
    if (accelPending_) {
        accel_ = pendingAccel_;
        accelPending_ = false;
    }

    // Deferred events first, in scripting order; the first that must wait holds back the rest.
    carry_.insert(carry_.end(), std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
    pending_.clear();
    std::size_t i = 0;
    while (i < carry_.size() && apply(carry_[i])) ++i;
    // Drops what was applied and keeps the rest in order. For press A, release A, press B, the
    // first frame shows A down and the second A up with B down, as B waited behind the release.
    carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(i));
}

// ---------------------------------------------------------------- reading

bool InputState::key(KeyCode k) const {
    int s = slot(k);
    // A code from the either-joystick block also looks at the same button in the two blocks after
    // it. The widening happens in these queries; pressing a joystick's own button does not mark
    // the shared slot.
    if (s >= int(KeyCode::JoystickButton0) && s < int(KeyCode::Joystick1Button0))
        return held_[s] || held_[s + kJoystickButtons] || held_[s + 2 * kJoystickButtons];
    return held_[s];
}

bool InputState::keyDown(KeyCode k) const {
    int s = slot(k);
    // Widened as in key(): a new press on one joystick counts even while the other holds the same
    // button.
    if (s >= int(KeyCode::JoystickButton0) && s < int(KeyCode::Joystick1Button0))
        return down_[s] || down_[s + kJoystickButtons] || down_[s + 2 * kJoystickButtons];
    return down_[s];
}

bool InputState::keyUp(KeyCode k) const {
    int s = slot(k);
    if (s >= int(KeyCode::JoystickButton0) && s < int(KeyCode::Joystick1Button0))
        return up_[s] || up_[s + kJoystickButtons] || up_[s + 2 * kJoystickButtons];
    return up_[s];
}

bool InputState::anyKey() const {
    // Mouse buttons are included, as they share the key table.
    if (std::find(held_.begin(), held_.end(), true) != held_.end()) return true;
    for (const auto& [name, b] : buttons_)
        if (b.held) return true;
    return false;
}

bool InputState::anyKeyDown() const {
    // The list also contains keys that went up, hence the test of down_.
    for (int s : changedKeys_)
        if (down_[s]) return true;
    for (const auto& [name, b] : buttons_)
        if (b.down) return true;
    return false;
}

float InputState::axis(std::string_view name) const {
    auto it = axes_.find(name);
    // An axis that was never set reads as 0.
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputState::button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}
bool InputState::buttonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}
bool InputState::buttonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

InputState& Input::state() {
    return Engine::current().service<InputState>();
}

const Touch& Input::getTouch(int i) {
    const auto& t = state().touches();
    assert(i >= 0 && i < int(t.size()) && "touch index out of bounds");
    // The reference points into the live touch list, so use it within the frame; the next input
    // phase may remove or shift entries.
    return t[std::size_t(i)];
}

}  // namespace engine
