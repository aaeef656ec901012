/*
 * Requests a depth texture, fits an object's width to the screen and moves a camera by mouse and
 * axes. The three behaviours share no state: two act once in start, the last every frame.
 */
#include "run/effects/CameraHelpers.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

void CameraDepth::start() {
    thisCam = getComponent<engine::Camera>();
    if (thisCam) thisCam->depthTextureMode = engine::DepthTextureMode::Depth;
}

void script_cameraStretcher::start() {
    if (!cam || !(defaultAspect > 0.0f)) {
        engine::Log::warning("[script_cameraStretcher] no camera or aspect on " + name());
        return;
    }
    const engine::Vec3 s = transform().localScale();
    // Starting from z keeps the result independent of the old x: z 3, aspect 2 and default 1.5
    // give x = 4.
    transform().setLocalScale({s.z * cam->aspect() / defaultAspect, s.y, s.z});
}

void simpleFPSCamera::update() {
    engine::Transform* parent = transform().parent();
    const float parentYaw = parent ? parent->localEulerAngles().y : 0.0f;
    // Yaw is read back from the parent each frame, while pitch builds up in rotationY.
    rotationX = parentYaw + engine::Input::getAxis("Mouse X") * sensitivity.x;
    rotationY = engine::math::clamp(rotationY + engine::Input::getAxis("Mouse Y") * sensitivity.y, -minimumY,
                                    maximumY);
    transform().setLocalEulerAngles({-rotationY, 0.0f, 0.0f});
    if (!parent) return;
    parent->setLocalEulerAngles({0.0f, rotationX, 0.0f});
    parent->translate(parent->forward() * engine::Input::getAxis("Vertical") * speed.y * 0.1f +
                          parent->right() * engine::Input::getAxis("Horizontal") * speed.x * 0.1f,
                      engine::Space::World);
}
