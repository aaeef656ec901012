#pragma once
// The sprite UI kit's scroll list: items laid out one after another along the list (top to
// bottom, or left to right) under the list's object, a scroll position 0..1 over the part that
// does not fit the view, dragging with deceleration, scrolling to an item over a time, and
// snapping to the nearest item with a delegate. A list whose content fits stays at 0.
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/ui/UIButton.h"

namespace engine {

class SpriteScrollList;

// One item of a list; a button, so a tap on it is a selection.
class SpriteListItem : public UIButton {
    HF_BEHAVIOUR(SpriteListItem, UIButton)

    float extent = 100.0f;  // length along the list, pixels
    int Index() const { return index_; }
    SpriteScrollList* List() const { return list_.get(); }

    std::string_view kind() const override { return "list item"; }
    void Activate() override;

  private:
    friend class SpriteScrollList;
    int index_ = -1;
    Ref<SpriteScrollList> list_;
};

class SpriteScrollList : public SpriteControl {
    HF_BEHAVIOUR(SpriteScrollList, SpriteControl)

    HF_NESTED_ENUM(ORIENTATION, int, VERTICAL, HORIZONTAL)
    ORIENTATION orientation = ORIENTATION::VERTICAL;
    float viewLength = 400.0f;  // visible length, pixels
    float itemSpacing = 0.0f;   // between items, pixels
    float friction = 4.0f;      // speed lost per second, as a share of the speed
    float minSpeed = 20.0f;     // pixels per second below which a fling stops
    bool snap = false;          // come to rest on the nearest item
    float snapTime = 0.25f;     // seconds
    // Tapping an item calls this method on the script (the list's selection).
    Ref<Behaviour> scriptWithMethodToInvoke;
    std::string methodToInvoke;

    int Count() const { return int(items_.size()); }
    SpriteListItem* GetItem(int index) const;
    SpriteListItem* LastClickedControl() const { return lastClicked_.get(); }
    // Items are reparented under the list and laid out again.
    void AddItem(SpriteListItem& item);
    void InsertItem(SpriteListItem& item, int index);
    // Without destroying, the item's object is deactivated and left where it is.
    void RemoveItem(int index, bool destroyItem);
    void RemoveItem(SpriteListItem& item, bool destroyItem);
    void ClearList(bool destroyItems);
    void RepositionItems();

    // 0..1 over the length that does not fit; always 0 when everything fits.
    float ScrollPosition() const { return position_; }
    void ScrollListTo(float position);
    // Scrolls so the item's start meets the view's start, over time seconds of real time.
    void ScrollToItem(int index, float time);
    void ScrollToItem(SpriteListItem& item, float time) { ScrollToItem(item.Index(), time); }
    bool isScrolling() const { return animating_ || flinging_ || dragging_; }
    // The item nearest the view's start; -1 when the list is empty.
    int SnappedItemIndex() const;
    // Raised when the list comes to rest on an item by snapping or scrolling to it.
    Event<SpriteListItem*> itemSnapped;

    float ContentLength() const;
    float ScrollRange() const;  // never negative

    bool takesDrags() const override { return true; }
    std::string_view kind() const override { return "scroll list"; }
    std::string stateText() const override;

    void awake() override;
    void update() override;

  protected:
    void OnPointer(POINTER_INFO& ptr) override;

  private:
    friend class SpriteListItem;
    void itemTapped(SpriteListItem& item);
    void setOffset(float offset);
    float itemStart(int index) const;
    void startSnap();
    float along(Vec2 v) const { return orientation == ORIENTATION::VERTICAL ? v.y : -v.x; }

    std::vector<Ref<SpriteListItem>> items_;
    Ref<SpriteListItem> lastClicked_;
    float position_ = 0.0f;
    float offset_ = 0.0f;
    // Dragging and flinging.
    bool dragging_ = false, flinging_ = false;
    float dragStartOffset_ = 0.0f, lastDragAlong_ = 0.0f, speed_ = 0.0f;
    double lastDragTime_ = 0.0;
    // Scrolling to a target.
    bool animating_ = false;
    float animFrom_ = 0.0f, animTo_ = 0.0f, animTime_ = 0.0f, animElapsed_ = 0.0f;
    int animItem_ = -1;
};

}  // namespace engine
