/*
 * Turns an anchor and a pixel offset into a screen point, then places the object in the plane
 * screenPos.z in front of the camera. With no camera, the pixel values become the local position
 * directly.
 */
#include "engine/ui/ScreenPlacement.h"

#include "engine/Rendering.h"
#include "engine/Screen.h"

namespace engine {

Camera* ScreenPlacement::placementCamera() const {
    if (Camera* c = renderCamera.get()) return c;
    return getComponentInParent<Camera>();
}

Vec2 ScreenPlacement::screenPoint() const {
    const Camera* cam = placementCamera();
    const float w = float(cam ? cam->pixelWidth() : Screen::width());
    const float h = float(cam ? cam->pixelHeight() : Screen::height());
    // The enum runs row by row from the top of a 3 by 3 grid, so its order must stay.
    // BOTTOM_CENTER is 7: 7 % 3 = 1 gives ax 0.5, and 7 / 3 = 2 gives ay 0.
    const int i = int(relativeTo);
    const float ax = float(i % 3) * 0.5f;         // 0 left, 0.5 centre, 1 right
    const float ay = 1.0f - float(i / 3) * 0.5f;  // 1 top, 0.5 middle, 0 bottom
    return Vec2(ax * w + screenPos.x, ay * h + screenPos.y);
}

void ScreenPlacement::PositionOnScreen() {
    Camera* cam = placementCamera();
    const Vec2 p = screenPoint();
    if (!cam) {
        transform().setLocalPosition(Vec3(p.x, p.y, screenPos.z));
        return;
    }
    const float h = float(cam->pixelHeight());
    const float w = float(cam->pixelWidth());
    // World units per pixel of an orthographic camera; a perspective camera maps pixels 1:1.
    const float upp = cam->orthographic && h > 0.0f ? 2.0f * cam->orthographicSize / h : 1.0f;
    const Transform& ct = cam->transform();
    const Vec3 world = ct.position() + ct.right() * ((p.x - w * 0.5f) * upp) +
                       ct.up() * ((p.y - h * 0.5f) * upp) + ct.forward() * screenPos.z;
    transform().setPosition(world);
}

}  // namespace engine
