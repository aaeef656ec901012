/*
 * Keeps debug objects in step with the build type and writes frame rate and tilt into a text
 * component on the same object. The frame rate is gathered over an interval, then shown and reset;
 * the tilt text is rewritten on each update.
 */
#ifdef HF_DEVELOPER_MENU
#include "core/debug/DebugTools.h"

#include <cstdio>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"

namespace {
void showOnlyInDebugBuild(engine::GameObject& go) {
    const bool debug = engine::AppInfo::current().isDebugBuild();
    if (go.activeSelf() != debug) go.setActive(debug);
}
}  // namespace

void DebugOnlyObject::start() {
    showOnlyInDebugBuild(gameObject());
}

void DebugOnlyObject::update() {
    showOnlyInDebugBuild(gameObject());
}

engine::Color script_fps::ColourFor(float fps) {
    // Both limits belong to the faster band: exactly 10 is yellow, exactly 30 is green.
    if (fps < 10.0f) return {1, 0, 0, 1};
    if (fps < 30.0f) return {1, 1, 0, 1};
    return {0, 1, 0, 1};
}

void script_fps::start() {
    text_ = getComponent<engine::TextMesh>();
    if (!text_) {
        engine::Log::warning("script_fps needs a text component on " + gameObject().name());
        setEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void script_fps::update() {
    if (!text_) return;
    const float dt = engine::Time::deltaTime();
    timeleft -= dt;
    // At time scale 1, frames of 0.02 and 0.04 s add 50 and 25, and the average shown is 37.5. The
    // test avoids dividing by a zero delta.
    if (dt > 0.0f) accum += engine::Time::timeScale() / dt;
    ++frames;
    if (timeleft > 0.0f) return;
    const float fps = frames > 0 ? accum / float(frames) : 0.0f;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f FPS", double(fps));
    text_->text = buf;
    text_->color = ColourFor(fps);
    accum = 0.0f;
    frames = 0;
    timeleft = updateInterval;
}

void script_debugTilt::update() {
    auto* text = getComponent<engine::TextMesh>();
    if (!text) return;
    const engine::Vec3 a = engine::Input::acceleration();
    char buf[80];
    std::snprintf(buf, sizeof buf, "TILT: %.2f, %.2f, %.2f", double(a.x), double(a.y), double(a.z));
    text->text = buf;
}
#endif
