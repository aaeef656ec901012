/*
 * Serves the screen's size and density from values first read from the engine config, with free
 * functions that look the state up in the current engine on every call instead of caching it.
 */
#include "engine/Screen.h"

namespace engine {

ScreenState::ScreenState() {
    const EngineConfig& c = Engine::current().config();
    width_ = c.screenWidth;
    height_ = c.screenHeight;
    dpi_ = c.screenDpi;
}

// Equal requests are not merged: the log grows by one per call, in call order.
void ScreenState::setResolution(int w, int h, bool full) {
    requests_.push_back({w, h, full});
    width_ = w;
    height_ = h;
    fullScreen = full;
}

namespace Screen {
ScreenState& state() {
    return Engine::current().service<ScreenState>();
}
int width() {
    return state().width();
}
int height() {
    return state().height();
}
float dpi() {
    return state().dpi();
}
ScreenOrientation orientation() {
    return state().orientation;
}
void setOrientation(ScreenOrientation o) {
    state().orientation = o;
}
int sleepTimeout() {
    return state().sleepTimeout;
}
void setSleepTimeout(int t) {
    state().sleepTimeout = t;
}
void setResolution(int w, int h, bool fullScreen) {
    state().setResolution(w, h, fullScreen);
}
}  // namespace Screen

}  // namespace engine
