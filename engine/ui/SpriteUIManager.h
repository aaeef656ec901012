#pragma once
// The sprite UI kit's input manager: the global input lock, the "blocks input" switch, the drag
// threshold, and the routing of touches to controls. A control with a screen rectangle gets the
// touch that began inside it (the topmost reachable one by depth) for press, drag and release;
// controls without a rectangle are reached only by direct taps.
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/PointerInfo.h"

namespace engine {

class SpriteControl;

class SpriteUIManager : public Service {
  public:
    SpriteUIManager();
    static SpriteUIManager& current() { return Engine::current().service<SpriteUIManager>(); }
    // The manager when one was made; null otherwise (never creates it).
    static SpriteUIManager* find();

    // The global lock: while locked no control receives input.
    void lockInput() { locked_ = true; }
    void unlockInput() { locked_ = false; }
    bool inputLocked() const { return locked_; }

    // While set, no control of the kit receives input (transitions and popups set it).
    bool blockInput = false;
    // While off, the kit routes no touches (direct taps still test the lock and the block).
    bool enabled = true;
    float dragThreshold = 8.0f;  // pixels

    // Lock and block: the kit takes no input at all.
    bool refusesInput() const { return locked_ || blockInput; }

    // A modal cover (a popup over the screen): while its object is active, only controls under
    // it take input, from a finger or a test's tap alike. Null lifts it.
    void setCover(GameObject* cover) { cover_ = cover; }
    GameObject* cover() const { return cover_.get(); }
    // A cover is up and the object is not under it.
    static bool IsCovered(const GameObject& g);
    // The one test a finger and a test's tap share: object active in the hierarchy, control
    // enabled (component and control flag), not hidden, collider enabled when it has one, not
    // under a modal cover, and the manager neither locked nor blocking.
    static bool IsReachable(const SpriteControl& control);

    // Controls with a screen rectangle, kept in depth order (topmost first).
    void registerControl(SpriteControl& c);
    void unregisterControl(SpriteControl& c);
    std::size_t registeredControls() const { return controls_.size(); }
    // The topmost reachable control whose rectangle holds the point; null when none.
    SpriteControl* hitTest(Vec2 point) const;
    // The control a finger is captured by; null when none.
    SpriteControl* captureOf(int fingerId) const;

    void inputPhase() override;

  private:
    struct Capture {
        int fingerId = 0;
        Ref<SpriteControl> target;
        Vec2 origPos{0.0f};
        bool isTap = true;
        bool off = false;
    };
    void deliver(Capture& c, POINTER_INFO::INPUT_EVENT evt, Vec2 pos);
    void beginTouch(int fingerId, Vec2 pos);
    void moveTouch(Capture& c, Vec2 pos);
    void endTouch(Capture& c, Vec2 pos, bool canceled);

    bool locked_ = false;
    Ref<GameObject> cover_;
    std::vector<SpriteControl*> controls_;  // registered, topmost first
    std::vector<Capture> captures_;
};

}  // namespace engine
