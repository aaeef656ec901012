/*
 * Routes each frame's touches to controls. inputPhase hands a new touch to beginTouch, which
 * hit-tests it and records a capture; moveTouch and endTouch then send later events to the
 * captured control through deliver, wherever the finger goes, unless a drag is handed to an
 * ancestor that takes drags. The control list holds plain pointers sorted by depth, so a control
 * must be unregistered before it is destroyed, while captures hold a Ref that is checked before
 * use.
 */
#include "engine/ui/SpriteUIManager.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/ui/SpriteControl.h"

namespace engine {

SpriteUIManager::SpriteUIManager() {
    // Touches must be latched before they are routed: the input service comes first.
    if (Engine::hasCurrent()) Engine::current().service<InputState>();
    controls_.reserve(64);
    captures_.reserve(10);
}

SpriteUIManager* SpriteUIManager::find() {
    return Engine::hasCurrent() ? Engine::current().findService<SpriteUIManager>() : nullptr;
}

bool SpriteUIManager::IsReachable(const SpriteControl& control) {
    if (!control.enabled() || !control.controlIsEnabled() || control.IsHidden()) return false;
    if (control.destroyPending() || !control.gameObject().activeInHierarchy()) return false;
    if (const Collider* col = control.getComponent<Collider>(); col && !col->enabled()) return false;
    // Uses find() so that asking about a control does not create the manager. Without one there is
    // no lock, block or cover to test.
    const SpriteUIManager* m = find();
    return !(m && m->refusesInput()) && !IsCovered(control.gameObject());
}

bool SpriteUIManager::IsCovered(const GameObject& g) {
    const SpriteUIManager* m = find();
    const GameObject* cover = m ? m->cover_.get() : nullptr;
    // A cover that is inactive or about to be destroyed stops covering by itself, even if nobody
    // lifts it.
    if (!cover || cover->destroyPending() || !cover->activeInHierarchy()) return false;
    // The walk starts at the object itself, so the cover's own object counts as under it.
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (&t->gameObject() == cover) return false;
    return true;
}

void SpriteUIManager::registerControl(SpriteControl& c) {
    if (c.registered_) return;
    // Topmost first; equal depths keep registration order.
    auto at = std::upper_bound(controls_.begin(), controls_.end(), c.depth_,
                               [](float d, const SpriteControl* x) { return d > x->depth_; });
    controls_.insert(at, &c);
    c.registered_ = true;
}

void SpriteUIManager::unregisterControl(SpriteControl& c) {
    if (!c.registered_) return;
    std::erase(controls_, &c);
    c.registered_ = false;
}

SpriteControl* SpriteUIManager::hitTest(Vec2 point) const {
    if (refusesInput()) return nullptr;
    // An unreachable control does not swallow the touch; the search goes on to the controls below
    // it.
    for (SpriteControl* c : controls_)
        if (c->rect_.contains(point) && IsReachable(*c)) return c;
    return nullptr;
}

SpriteControl* SpriteUIManager::captureOf(int fingerId) const {
    for (const Capture& c : captures_)
        if (c.fingerId == fingerId) return c.target.get();
    return nullptr;
}

void SpriteUIManager::inputPhase() {
    const auto& touches = Input::state().touches();
    // With captures left, the phase must run even without touches, so that vanished fingers are
    // released below.
    if (touches.empty() && captures_.empty()) return;
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Began) {
            // Switching the manager off stops new touches only; fingers already captured still
            // move and end.
            if (enabled) beginTouch(t.fingerId, t.position);
            continue;
        }
        auto it = std::find_if(captures_.begin(), captures_.end(),
                               [&](const Capture& c) { return c.fingerId == t.fingerId; });
        if (it == captures_.end()) continue;
        if (t.phase == TouchPhase::Moved)
            moveTouch(*it, t.position);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            endTouch(*it, t.position, t.phase == TouchPhase::Canceled);
    }
    // A finger that vanished without an end (a new engine frame dropped it) lets go.
    std::erase_if(captures_, [&](const Capture& c) {
        // endTouch and moveTouch only clear the target; the entry itself is removed here, once the
        // loop over the touches is done.
        if (!c.target) return true;
        return std::none_of(touches.begin(), touches.end(),
                            [&](const Touch& t) { return t.fingerId == c.fingerId; });
    });
}

void SpriteUIManager::deliver(Capture& c, POINTER_INFO::INPUT_EVENT evt, Vec2 pos) {
    SpriteControl* target = c.target.get();
    if (!target) return;
    POINTER_INFO ptr;
    ptr.evt = evt;
    ptr.devicePos = pos;
    ptr.origPos = c.origPos;
    ptr.isTap = c.isTap;
    ptr.fingerId = c.fingerId;
    target->OnInput(ptr);
}

void SpriteUIManager::beginTouch(int fingerId, Vec2 pos) {
    // Drops a leftover capture of the same finger, so that lookups by finger id find a single
    // entry.
    std::erase_if(captures_, [&](const Capture& c) { return c.fingerId == fingerId; });
    SpriteControl* hit = hitTest(pos);
    if (!hit) return;
    captures_.push_back(Capture{fingerId, Ref<SpriteControl>(hit), pos, true, false});
    deliver(captures_.back(), POINTER_INFO::INPUT_EVENT::PRESS, pos);
}

void SpriteUIManager::moveTouch(Capture& c, Vec2 pos) {
    SpriteControl* target = c.target.get();
    // A control that is hidden, disabled or covered during the touch loses the finger for good,
    // even if it becomes reachable again before the finger lifts.
    if (!target || !IsReachable(*target)) {
        c.target.reset();
        return;
    }
    const Vec2 d = pos - c.origPos;
    // Compares squared lengths: with a threshold of 8, a move of (6, 6) gives 72 > 64 and is a
    // drag, while (5, 6) gives 61 and may still be a tap. Once cleared, isTap stays false, even if
    // the finger returns to its start.
    if (c.isTap && d.x * d.x + d.y * d.y > dragThreshold * dragThreshold) {
        c.isTap = false;
        // A drag on a control that does not scroll goes to the nearest one above it that does.
        if (!target->takesDrags()) {
            for (Transform* t = target->transform().parent(); t; t = t->parent()) {
                SpriteControl* up = t->gameObject().getComponent<SpriteControl>();
                if (up && up->takesDrags() && IsReachable(*up)) {
                    // Must come before the target changes, because deliver sends to whatever the
                    // capture holds at that moment.
                    deliver(c, POINTER_INFO::INPUT_EVENT::MOVE_OFF, pos);
                    c.target = up;
                    c.off = false;
                    // The new target is pressed at the original position, so the movement made
                    // before the hand-over counts in its drag.
                    deliver(c, POINTER_INFO::INPUT_EVENT::PRESS, c.origPos);
                    break;
                }
            }
            // The rectangle test below has to use the control that now holds the finger.
            target = c.target.get();
        }
    }
    const bool inside = !target->hasScreenRect() || target->screenRect().contains(pos);
    if (!inside && !c.off) {
        c.off = true;
        deliver(c, POINTER_INFO::INPUT_EVENT::MOVE_OFF, pos);
    } else if (inside && c.off) {
        c.off = false;
        deliver(c, POINTER_INFO::INPUT_EVENT::MOVE_ON, pos);
    }
    // Drags are sent even while the finger is outside the rectangle. After a hand-over, the new
    // target gets its first DRAG in this same call.
    if (!c.isTap) deliver(c, POINTER_INFO::INPUT_EVENT::DRAG, pos);
}

void SpriteUIManager::endTouch(Capture& c, Vec2 pos, bool canceled) {
    SpriteControl* target = c.target.get();
    // A control that has become unreachable gets no closing event at all.
    if (target && !IsReachable(*target)) target = nullptr;
    if (target) {
        const bool inside = !target->hasScreenRect() || target->screenRect().contains(pos);
        using E = POINTER_INFO::INPUT_EVENT;
        // Cancelling wins over position. A TAP needs a finger that ended inside, never passed the
        // drag threshold and is on a control that takes no drags; a control that takes drags gets
        // RELEASE even for a short touch.
        if (canceled || !inside)
            deliver(c, E::RELEASE_OFF, pos);
        else if (c.isTap && !target->takesDrags())
            deliver(c, E::TAP, pos);
        else
            deliver(c, E::RELEASE, pos);
    }
    c.target.reset();
}

}  // namespace engine
