/*
 * Scales the UI tree to the screen and controls what its camera clears, when input is accepted and
 * whether fog applies. awake works out scale from the pixel size, and start needs it to scale the
 * root and the screen placements. Two routines span later frames: EnableInput holds the input lock
 * for a while, and ClearToBlack blanks one frame, with blackFrame_ keeping update off the clear
 * flags meanwhile. The lock is released by the routine, onDisable or onDestroy, whichever comes
 * first.
 */
#include "ui/script_uiCamera.h"

#include <cmath>
#include <string>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "engine/AppInfo.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Screen.h"
#include "engine/ui/ScreenPlacement.h"
#include "engine/ui/SpriteUIManager.h"
#include "run/script_moveAction.h"
#include "ui/UIHelpers.h"

namespace {
std::string number(float v) {
    // to_string gives six decimals: 0.500000 is cut to 0.5 and 160.000000 to 160. Stopping at the
    // dot protects the zeros of the whole part.
    std::string s = std::to_string(v);
    // Plain figures: no trailing zeros.
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    return s;
}
}  // namespace

engine::Camera* script_uiCamera::camera() const {
    return getComponent<engine::Camera>();
}

void script_uiCamera::awake() {
    s_instance = this;
    startRoutine(EnableInput(), "EnableInput");
    CalculateScale();
}

void script_uiCamera::CalculateScale() {
    engine::Camera* cam = camera();
    if (!cam) return;
    const int w = cam->pixelWidth(), h = cam->pixelHeight();
    const float a = float(w) / float(h);
    auto android = [&] {
        // An orthographic size is half the visible height, so half the pixel height makes one unit
        // one pixel. The integer division drops an odd row: 801 gives 400.
        cam->orthographicSize = float(h / 2);
        // Blends by aspect ratio from h/768 at 4:3 to h/640 at about 16:9, clamped beyond both. At
        // 1280x800, a is 1.6 and t about 0.6, so scale lands between 1.042 and 1.25, near 1.167.
        const float t = engine::math::clamp01((a - 1.333f) / 0.444f);
        scale = engine::math::lerp(float(h) / 768.0f, float(h) / 640.0f, t);
    };
    const engine::AppInfo& app = engine::AppInfo::current();
    using P = engine::RuntimePlatform;
    switch (app.platform()) {
        case P::Android:
            android();
            break;
        case P::IPhonePlayer:
            if (app.deviceModel.find("iPad") != std::string::npos) {
                if (engine::math::roundToInt(float(w)) == 2048) {
                    cam->orthographicSize = 768.0f;
                    scale = 2.0f;
                } else {
                    android();
                }
            } else if (engine::math::roundToInt(float(w)) == 480) {
                cam->orthographicSize = 160.0f;
                scale = 0.5f;
            } else {
                cam->orthographicSize = float(h / 2);
                scale = float(h) / 640.0f;
            }
            break;
        case P::WindowsPlayer:
        case P::WindowsEditor:
        case P::OSXPlayer:
        case P::OSXEditor:
            cam->orthographicSize = float(h / 2);
            scale = float(h) / 640.0f;
            break;
        default:
            // Other platforms keep the camera size and scale they already had.
            return;
    }
    engine::Log::info("Scaling to " + number(scale) + " with a cam size of " + number(cam->orthographicSize) +
                      " | " + std::to_string(w) + "x" + std::to_string(h));
}

void script_uiCamera::RecursiveScreenPlacementUpdate(engine::Transform& node) {
    if (auto* placement = node.gameObject().getComponent<engine::ScreenPlacement>()) {
        placement->screenPos.x *= scale;
        placement->screenPos.y *= scale;
        placement->PositionOnScreen();
    }
    for (engine::Transform* child : node.children()) RecursiveScreenPlacementUpdate(*child);
}

void script_uiCamera::ScaleUIObject(engine::GameObject& object) {
    object.transform().setLocalScale(engine::Vec3(scale));
    RecursiveScreenPlacementUpdate(object.transform());
}

void script_uiCamera::TranslateUI() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root || !root->strings) return;
    UIHelpers::TranslateTree(transform(), *root->strings);
}

engine::Routine script_uiCamera::EnableInput() {
    if (disableInputTimer <= 0.0f) co_return;
    engine::SpriteUIManager::current().lockInput();
    holdsLock_ = true;
    co_await engine::nextFrame();
    // The clock is read one frame after locking, so time spent in the scene's first frame does not
    // eat into the delay. Real time also keeps counting while game time is stopped.
    const double from = engine::Engine::current().time().realtimeSinceStartup;
    // The 1e-6 s allowance stops rounding in the subtraction from costing one more frame.
    while (engine::Engine::current().time().realtimeSinceStartup - from + 1e-6 < double(disableInputTimer))
        co_await engine::nextFrame();
    releaseLock();
}

void script_uiCamera::releaseLock() {
    // Allows one unlock per lock taken, so a later onDisable or onDestroy cannot undo a lock held
    // by someone else.
    if (!holdsLock_) return;
    holdsLock_ = false;
    if (engine::SpriteUIManager* m = engine::SpriteUIManager::find()) m->unlockInput();
}

void script_uiCamera::start() {
    transform().setLocalScale(engine::Vec3(scale, scale, 1.0f));
    RecursiveScreenPlacementUpdate(transform());
    TranslateUI();
    startRoutine(ClearToBlack(), "ClearToBlack");
    AdjustDragThreshold();
}

engine::Routine script_uiCamera::ClearToBlack() {
    engine::Camera* cam = camera();
    if (!cam) co_return;
    const engine::CameraClearFlags flags = cam->clearFlags;
    const std::uint32_t mask = cam->cullingMask;
    const engine::Color background = cam->backgroundColor;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color{0, 0, 0, 1};
    // An empty culling mask draws no layer, so only the black background shows.
    cam->cullingMask = 0;
    blackFrame_ = true;
    co_await engine::nextFrame();
    blackFrame_ = false;
    // The camera is looked up again because the component may have gone during the wait.
    if (engine::Camera* c = camera()) {
        c->clearFlags = flags;
        c->cullingMask = mask;
        c->backgroundColor = background;
    }
}

void script_uiCamera::AdjustDragThreshold() {
    const float dpi = engine::Screen::dpi();
    // At 160 dpi the default 0.1 inch gives 16 pixels.
    const float pixels = dpi * dragDistance;
    engine::SpriteUIManager::current().dragThreshold = pixels;
    engine::Log::info("Drag threshold set to " + number(pixels) + " pixels for a " + number(dpi) + " screen");
}

void script_uiCamera::update() {
    if (engine::AppInfo::current().isDebugBuild()) {
        auto& quality = engine::QualitySettings::current();
        if (engine::Input::getKeyDown(engine::KeyCode::KeypadPlus)) quality.increaseLevel();
        if (engine::Input::getKeyDown(engine::KeyCode::KeypadMinus)) quality.decreaseLevel();
    }
    engine::Camera* cam = camera();
    if (!cam || blackFrame_) return;
    if (script_moveAction::CurrentState() == script_moveAction::GameState::INACTIVE) {
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        cam->backgroundColor = engine::Color{0, 0, 0, 1};
    } else {
        // Clearing depth alone keeps the picture already drawn beneath and puts the UI over it.
        cam->clearFlags = engine::CameraClearFlags::Depth;
    }
}

void script_uiCamera::onPreRender() {
    auto& render = engine::RenderSettings::current();
    // Fog is a global render setting, so it is saved before each render and put back in
    // onPostRender; otherwise this camera's choice would reach the other cameras.
    previousFogState = render.fog;
    render.fog = enableFog;
}

void script_uiCamera::onPostRender() {
    engine::RenderSettings::current().fog = previousFogState;
}

// Leaving the scene (or switching the camera off) inside the lock window must not leave the
// front end locked: the lock this camera holds goes with it.
void script_uiCamera::onDisable() {
    releaseLock();
}

void script_uiCamera::onDestroy() {
    releaseLock();
    // A camera woken later has already replaced s_instance, and the end of the older one must not
    // clear it.
    if (s_instance.get() == this) s_instance.reset();
}
