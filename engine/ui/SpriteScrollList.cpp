/*
 * Lays out items along one axis and scrolls them by an offset in pixels, from which the 0..1
 * position is derived. Changes to the offset go through setOffset and end in RepositionItems,
 * which clamps it, renumbers the items and places them. Pointer events drag the list directly,
 * while update advances either a timed scroll or a fling. A fling or a slow release can hand over
 * to a snap, which is itself a timed scroll to the nearest item.
 */
#include "engine/ui/SpriteScrollList.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"

namespace engine {

void SpriteListItem::Activate() {
    UIButton::Activate();
    // The list is looked up after the button's own action, so an item which that action removed
    // from its list reports no tap.
    if (SpriteScrollList* list = list_.get()) list->itemTapped(*this);
}

void SpriteScrollList::awake() {
    // Items placed in the scene below the list join it in child order.
    for (Transform* child : transform().children())
        if (auto* item = child->gameObject().getComponent<SpriteListItem>()) {
            item->list_ = this;
            items_.emplace_back(item);
        }
    RepositionItems();
}

SpriteListItem* SpriteScrollList::GetItem(int index) const {
    if (index < 0 || index >= int(items_.size())) return nullptr;
    return items_[std::size_t(index)].get();
}

void SpriteScrollList::AddItem(SpriteListItem& item) {
    InsertItem(item, Count());
}

void SpriteScrollList::InsertItem(SpriteListItem& item, int index) {
    // An item already in this list keeps its place; inserting it again does not move it.
    if (item.list_.get() == this) return;
    // Out-of-range indexes are clamped: a negative one inserts at the front, one past the end
    // appends.
    index = index < 0 ? 0 : (index > Count() ? Count() : index);
    item.list_ = this;
    item.transform().setParent(&transform(), false);
    items_.insert(items_.begin() + index, Ref<SpriteListItem>(&item));
    RepositionItems();
}

void SpriteScrollList::RemoveItem(int index, bool destroyItem) {
    if (index < 0 || index >= Count()) return;
    SpriteListItem* item = items_[std::size_t(index)].get();
    items_.erase(items_.begin() + index);
    if (item) {
        item->list_.reset();
        // With index -1, a later ScrollToItem on this item does nothing.
        item->index_ = -1;
        if (destroyItem)
            destroy(item->gameObject());
        else
            item->gameObject().setActive(false);
    }
    RepositionItems();
}

void SpriteScrollList::RemoveItem(SpriteListItem& item, bool destroyItem) {
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)].get() == &item) return RemoveItem(i, destroyItem);
}

void SpriteScrollList::ClearList(bool destroyItems) {
    // The list is emptied first, so it already counts 0 while its old items are destroyed or
    // deactivated.
    auto items = std::move(items_);
    items_.clear();
    for (const Ref<SpriteListItem>& r : items)
        if (SpriteListItem* item = r.get()) {
            item->list_.reset();
            item->index_ = -1;
            if (destroyItems)
                destroy(item->gameObject());
            else
                item->gameObject().setActive(false);
        }
    RepositionItems();
}

// Sums the extents and gaps before the item: with extents of 100 and spacing 10, item 2 starts at
// 220.
float SpriteScrollList::itemStart(int index) const {
    float at = 0.0f;
    for (int i = 0; i < index && i < Count(); ++i)
        if (const SpriteListItem* item = items_[std::size_t(i)].get()) at += item->extent + itemSpacing;
    return at;
}

float SpriteScrollList::ContentLength() const {
    float len = 0.0f;
    int n = 0;
    for (const Ref<SpriteListItem>& r : items_)
        if (const SpriteListItem* item = r.get()) {
            len += item->extent;
            ++n;
        }
    // Gaps count only between items: three items of 100 with spacing 10 make 320, not 330. A view
    // of 200 then leaves a scroll range of 120.
    return n > 1 ? len + itemSpacing * float(n - 1) : len;
}

float SpriteScrollList::ScrollRange() const {
    const float r = ContentLength() - viewLength;
    return r > 0.0f ? r : 0.0f;
}

void SpriteScrollList::RepositionItems() {
    // Destroyed items must go before the loop below, which dereferences each entry.
    std::erase_if(items_, [](const Ref<SpriteListItem>& r) { return !r; });
    const float range = ScrollRange();
    // Removing items can shrink the range below the current offset, so it is pulled back here.
    if (offset_ > range) offset_ = range;
    if (offset_ < 0.0f) offset_ = 0.0f;
    position_ = range > 0.0f ? offset_ / range : 0.0f;
    float at = 0.0f;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        SpriteListItem& item = *items_[i];
        item.index_ = int(i);
        // An item starting at 110 with offset 50 gets p = 60. A vertical list places it at y =
        // -60, since y points up and items run down.
        const float p = at - offset_;
        item.transform().setLocalPosition(orientation == ORIENTATION::VERTICAL ? Vec3(0.0f, -p, 0.0f)
                                                                               : Vec3(p, 0.0f, 0.0f));
        at += item.extent + itemSpacing;
    }
}

void SpriteScrollList::setOffset(float offset) {
    const float range = ScrollRange();
    offset_ = offset < 0.0f ? 0.0f : (offset > range ? range : offset);
    RepositionItems();
}

void SpriteScrollList::ScrollListTo(float position) {
    if (!(position >= 0.0f)) position = 0.0f;  // NaN too
    if (position > 1.0f) position = 1.0f;
    // Both motions are cancelled, or the next update would move the list away from this position.
    animating_ = flinging_ = false;
    setOffset(position * ScrollRange());
}

void SpriteScrollList::ScrollToItem(int index, float time) {
    if (index < 0 || index >= Count()) return;
    flinging_ = false;
    const float range = ScrollRange();
    float target = itemStart(index);
    // Items near the end may be unable to reach the view's start, so the scroll stops at the
    // range. The event still names the requested item.
    target = target > range ? range : target;
    animItem_ = index;
    if (time <= 0.0f) {
        animating_ = false;
        setOffset(target);
        itemSnapped.invoke(GetItem(index));
        return;
    }
    animating_ = true;
    animFrom_ = offset_;
    animTo_ = target;
    animTime_ = time;
    animElapsed_ = 0.0f;
}

int SpriteScrollList::SnappedItemIndex() const {
    if (items_.empty()) return -1;
    int best = 0;
    float bestDist = std::fabs(itemStart(0) - offset_);
    float at = 0.0f;
    for (int i = 0; i < Count(); ++i) {
        // With extents of 100, no spacing and offset 140, the distances are 140, 40 and 60, so
        // item 1 wins. On a tie the strict comparison keeps the lower index.
        const float d = std::fabs(at - offset_);
        if (d < bestDist) {
            best = i;
            bestDist = d;
        }
        at += items_[std::size_t(i)]->extent + itemSpacing;
    }
    return best;
}

void SpriteScrollList::startSnap() {
    if (snap && !items_.empty()) ScrollToItem(SnappedItemIndex(), snapTime);
}

void SpriteScrollList::itemTapped(SpriteListItem& item) {
    // Stored before the call, so the invoked method can read the selection through
    // LastClickedControl.
    lastClicked_ = &item;
    if (Behaviour* target = scriptWithMethodToInvoke.get(); target && !methodToInvoke.empty())
        target->callMethod(methodToInvoke);
}

void SpriteScrollList::OnPointer(POINTER_INFO& ptr) {
    using E = POINTER_INFO::INPUT_EVENT;
    const double now = Engine::current().time().realtimeSinceStartup;
    switch (ptr.evt) {
        case E::PRESS:
            dragging_ = true;
            // A touch stops a moving list at once.
            flinging_ = animating_ = false;
            dragStartOffset_ = offset_;
            lastDragAlong_ = along(ptr.devicePos);
            lastDragTime_ = now;
            speed_ = 0.0f;
            break;
        case E::DRAG: {
            if (!dragging_) break;
            const float a = along(ptr.devicePos);
            const double dt = now - lastDragTime_;
            // Events with the same timestamp keep the previous speed, which avoids dividing by
            // zero.
            if (dt > 0.0) speed_ = float((a - lastDragAlong_) / dt);
            lastDragAlong_ = a;
            lastDragTime_ = now;
            // Measured from where the touch began rather than added up step by step, so clamping
            // at an end does not shift the content relative to the finger.
            setOffset(dragStartOffset_ + (a - along(ptr.origPos)));
            break;
        }
        case E::RELEASE:
        case E::RELEASE_OFF:
        case E::TAP:
            // The first ending event clears the flag, so a further one for the same touch does not
            // start a second snap.
            if (!dragging_) break;
            dragging_ = false;
            if (std::fabs(speed_) > minSpeed)
                flinging_ = true;
            else
                startSnap();
            break;
        default:
            break;
    }
}

void SpriteScrollList::update() {
    const float dt = Time::unscaledDeltaTime();
    if (animating_) {
        animElapsed_ += dt;
        const float t = animTime_ > 0.0f ? animElapsed_ / animTime_ : 1.0f;
        if (t >= 1.0f) {
            // Cleared before the event is raised, so a listener that starts another scroll does
            // not have it cancelled.
            animating_ = false;
            setOffset(animTo_);
            itemSnapped.invoke(GetItem(animItem_));
        } else {
            setOffset(animFrom_ + (animTo_ - animFrom_) * t);
        }
    } else if (flinging_) {
        const float before = offset_;
        setOffset(offset_ + speed_ * dt);
        // The share lost is capped at 1, so a long frame stops the fling instead of reversing it.
        // With friction 4, a frame of 0.05 s takes 20%, 1000 to 800; one of 0.3 s would take 120%
        // and is cut to 100%.
        speed_ -= speed_ * (friction * dt > 1.0f ? 1.0f : friction * dt);
        // Stops when slow, or against either end.
        if (std::fabs(speed_) < minSpeed || offset_ == before) {
            flinging_ = false;
            startSnap();
        }
    }
}

std::string SpriteScrollList::stateText() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d items at %.3f", Count(), double(position_));
    return buf;
}

}  // namespace engine
