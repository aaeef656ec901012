#pragma once
// Places its object at a screen position: pixels from an anchor of the screen, seen through the
// UI camera (the nearest camera above it unless one is set), with z as the distance in front.
#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Camera;

class ScreenPlacement : public Behaviour {
    HF_BEHAVIOUR(ScreenPlacement, Behaviour)

    HF_NESTED_ENUM(RELATIVE_TO, int, TOP_LEFT, TOP_CENTER, TOP_RIGHT, MIDDLE_LEFT, SCREEN_CENTER,
                   MIDDLE_RIGHT, BOTTOM_LEFT, BOTTOM_CENTER, BOTTOM_RIGHT)

    Vec3 screenPos{0.0f};
    RELATIVE_TO relativeTo = RELATIVE_TO::SCREEN_CENTER;
    Ref<Camera> renderCamera;

    // Moves the object to its screen position now.
    void PositionOnScreen();
    // The camera used: the set one, else the nearest camera above the object.
    Camera* placementCamera() const;
    // The screen point (pixels) the placement stands for.
    Vec2 screenPoint() const;

    void awake() override { PositionOnScreen(); }
};

}  // namespace engine
