/*
 * Keeps a control registered with the SpriteUIManager while it is enabled and has a rectangle, and
 * passes each pointer event to the delegates and then to the control itself.
 */
#include "engine/ui/SpriteControl.h"

#include "engine/ui/SpriteUIManager.h"

namespace engine {

SpriteControl::~SpriteControl() {
    if (registered_)
        if (SpriteUIManager* m = SpriteUIManager::find()) m->unregisterControl(*this);
}

void SpriteControl::setScreenRect(const Rect& rect, float depth) {
    // The control leaves the manager before its rectangle and depth change and rejoins afterwards,
    // so it is not registered while they change.
    SpriteUIManager* m = registered_ ? SpriteUIManager::find() : nullptr;
    if (m) m->unregisterControl(*this);
    rect_ = rect;
    depth_ = depth;
    hasRect_ = true;
    if (m || (awoken() && isActiveAndEnabled())) SpriteUIManager::current().registerControl(*this);
}

void SpriteControl::clearScreenRect() {
    if (registered_)
        if (SpriteUIManager* m = SpriteUIManager::find()) m->unregisterControl(*this);
    hasRect_ = false;
}

EventToken SpriteControl::AddInputDelegate(std::function<void(POINTER_INFO&)> fn) {
    return inputDelegates_.add(std::move(fn));
}

void SpriteControl::OnInput(POINTER_INFO& ptr) {
    // Delegates share one event object by reference, so what they change in it reaches OnPointer.
    inputDelegates_.invoke(ptr);
    OnPointer(ptr);
}

void SpriteControl::onEnable() {
    if (hasRect_ && !registered_) SpriteUIManager::current().registerControl(*this);
}

void SpriteControl::onDisable() {
    if (registered_)
        if (SpriteUIManager* m = SpriteUIManager::find()) m->unregisterControl(*this);
}

}  // namespace engine
