#pragma once
// A touch area on screen that turns the engine's touches into pointer events: press, drag and
// release (release outside when the finger leaves the area or the touch is cancelled), each with
// the finger's current position and where its touch began, in screen pixels. A touch belongs to
// the area it began in for all its events. While the object is inactive no touches arrive and
// touches in progress are forgotten.
#include <vector>

#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

HF_ENUM(TouchPointerKind, int, PRESS, RELEASE, TAP, RELEASE_OFF, DRAG)

struct TouchPointerEvent {
    TouchPointerKind evt = TouchPointerKind::PRESS;
    engine::Vec2 devicePos{0.0f};
    engine::Vec2 origPos{0.0f};
    bool isTap = false;  // released where it began without a drag
    int fingerId = 0;
};

class TouchSurface : public engine::Behaviour {
    HF_BEHAVIOUR(TouchSurface, engine::Behaviour)

    void update() override;
    void onDisable() override { fingers_.clear(); }

    // Hands an event to the subscribers as if a finger had made it.
    void Deliver(const TouchPointerEvent& e) { OnPointer.invoke(e); }
    // Pixels, origin bottom left; an empty area is the whole screen.
    bool Contains(engine::Vec2 p) const;

    engine::Rect area;
    engine::Event<const TouchPointerEvent&> OnPointer;

  private:
    struct Finger {
        int id;
        engine::Vec2 orig;
        bool dragged;
    };
    std::vector<Finger> fingers_;
};
