#pragma once
// Small camera helpers: depth texture, aspect stretch and a free-look camera.
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Camera;
}

// The camera on the same object renders a depth texture.
class CameraDepth : public engine::Behaviour {
    HF_BEHAVIOUR(CameraDepth, engine::Behaviour)
    engine::Ref<engine::Camera> thisCam;
    void start() override;
};

// Stretches the object sideways to the camera's aspect on first activation. The new x scale
// is computed from the z scale.
class script_cameraStretcher : public engine::Behaviour {
    HF_BEHAVIOUR(script_cameraStretcher, engine::Behaviour)
    engine::Ref<engine::Camera> cam;
    float defaultAspect = 1.5f;  // width over height the object was made for
    void start() override;
};

// Free-look camera for development: mouse look on the camera and its parent, movement of the
// parent by the "Vertical" and "Horizontal" axes (per frame, not scaled by frame time).
class simpleFPSCamera : public engine::Behaviour {
    HF_BEHAVIOUR(simpleFPSCamera, engine::Behaviour)
    engine::Vec2 sensitivity{1.0f, 1.0f};
    engine::Vec2 speed{1.0f, 1.0f};
    float minimumY = 60.0f;  // degrees down
    float maximumY = 60.0f;  // degrees up
    float rotationY = 0.0f;
    float rotationX = 0.0f;
    void update() override;
};
