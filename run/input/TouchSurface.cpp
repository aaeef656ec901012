/*
 * Matches the engine's touches by finger id against those that began inside the area and sends
 * subscribers a press, drag or release for them, so a finger that began elsewhere produces no
 * events.
 */
#include "run/input/TouchSurface.h"

#include <algorithm>

#include "engine/Input.h"

bool TouchSurface::Contains(engine::Vec2 p) const {
    if (area.width <= 0.0f || area.height <= 0.0f) return true;
    return area.contains(p);
}

void TouchSurface::update() {
    for (const engine::Touch& t : engine::Input::touches()) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.id == t.fingerId; });
        TouchPointerEvent e;
        e.devicePos = t.position;
        e.fingerId = t.fingerId;
        switch (t.phase) {
            case engine::TouchPhase::Began:
                if (it != fingers_.end() || !Contains(t.position)) continue;
                fingers_.push_back({t.fingerId, t.position, false});
                e.evt = TouchPointerKind::PRESS;
                e.origPos = t.position;
                break;
            case engine::TouchPhase::Moved:
                if (it == fingers_.end()) continue;
                // One Moved phase, however small, is enough to make the later lift a RELEASE and
                // not a TAP.
                it->dragged = true;
                e.evt = TouchPointerKind::DRAG;
                e.origPos = it->orig;
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled: {
                if (it == fingers_.end()) continue;
                // A cancelled touch counts as outside even when it is over the area, so it ends as
                // RELEASE_OFF.
                const bool inside = t.phase == engine::TouchPhase::Ended && Contains(t.position);
                // Copied before the erase below, which invalidates the iterator.
                e.origPos = it->orig;
                e.isTap = inside && !it->dragged;
                e.evt = !inside ? TouchPointerKind::RELEASE_OFF
                                : (e.isTap ? TouchPointerKind::TAP : TouchPointerKind::RELEASE);
                fingers_.erase(it);
                break;
            }
            default:
                continue;
        }
        OnPointer.invoke(e);
    }
}
