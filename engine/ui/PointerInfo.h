#pragma once
// A pointer event as the sprite UI kit's controls receive it.
#include "engine/Enum.h"
#include "engine/Math.h"

namespace engine {

struct POINTER_INFO {
    // PRESS when a touch begins on the control; DRAG once it has moved past the drag threshold;
    // MOVE_OFF when it leaves the control's rectangle; RELEASE / RELEASE_OFF when it ends on or off
    // the control; TAP when it ends on the control without having been dragged.
    HF_NESTED_ENUM(INPUT_EVENT, int, NO_CHANGE, PRESS, DRAG, MOVE_OFF, MOVE_ON, RELEASE, RELEASE_OFF, TAP)

    INPUT_EVENT evt = INPUT_EVENT::NO_CHANGE;
    Vec2 devicePos{0.0f};  // pixels, origin bottom left
    Vec2 origPos{0.0f};    // where the touch began
    bool isTap = false;    // still within the drag threshold of where it began
    int fingerId = -1;     // -1 for synthetic events
};

}  // namespace engine
