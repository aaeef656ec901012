// The sprite UI kit's scroll list: items, positions, scrolling, snapping, flings.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpriteScrollList.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Drives a sprite scroll list through its own methods and through simulated touches, then checks
// its position, item order and snapping. makeList builds a list with a 300 unit view and equal
// items of 100, so ten items leave a scroll range of 700. ScrollPosition is a fraction of that
// range, and expected values are therefore written as offset over range. Touch input and timed
// scrolling take effect only as frames run.
class ScrollListTest : public hftest::EngineFixture {
  protected:
    SpriteScrollList& makeList(int items, float extent = 100.0f) {
        GameObject& g = GameObject::create("List");
        auto& list = g.addComponent<SpriteScrollList>();
        list.viewLength = 300.0f;
        list.setScreenRect(Rect{0, 0, 200, 300});
        for (int i = 0; i < items; ++i) add(list, extent);
        return list;
    }
    SpriteListItem& add(SpriteScrollList& list, float extent = 100.0f) {
        auto& item = GameObject::create("item" + std::to_string(made++)).addComponent<SpriteListItem>();
        item.extent = extent;
        list.AddItem(item);
        return item;
    }
    // Counts on across calls, so items added later still get names of their own.
    int made = 0;
};

// With no items, or with 200 units in a view of 300, there is no range to divide by, and the
// position has to stay 0. A NaN request must not end up in the stored position either.
TEST_F(ScrollListTest, EmptyOrFittingListsNeverDivideByZero) {
    SpriteScrollList& list = makeList(0);
    list.ScrollListTo(0.7f);
    EXPECT_EQ(list.ScrollPosition(), 0.0f);
    EXPECT_EQ(list.SnappedItemIndex(), -1);
    add(list);
    add(list);  // 200 of 300 fit
    list.ScrollListTo(1.0f);
    EXPECT_EQ(list.ScrollPosition(), 0.0f);
    list.ScrollListTo(std::nanf(""));
    EXPECT_FALSE(std::isnan(list.ScrollPosition()));
    list.ScrollToItem(1, 0.0f);
    EXPECT_EQ(list.ScrollPosition(), 0.0f);
}

TEST_F(ScrollListTest, AddInsertRemoveAndClear) {
    SpriteScrollList& list = makeList(3);
    SpriteListItem& first = *list.GetItem(0);
    auto& inserted = GameObject::create("inserted").addComponent<SpriteListItem>();
    list.InsertItem(inserted, 1);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetItem(1), &inserted);
    EXPECT_EQ(inserted.Index(), 1);
    // Items stack downwards, so the second starts one extent of 100 below the first.
    EXPECT_EQ(inserted.transform().localPosition(), Vec3(0, -100, 0));
    // Passing false takes the item out and deactivates it but keeps its object; the items after it
    // move up by one index.
    list.RemoveItem(first, false);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_EQ(inserted.Index(), 0);
    list.RemoveItem(9, true);  // out of range: nothing
    EXPECT_EQ(list.Count(), 3);
    // Fetched before the removal, because afterwards index 2 no longer leads to this item.
    GameObject* doomed = &list.GetItem(2)->gameObject();
    list.RemoveItem(2, true);
    EXPECT_TRUE(doomed->destroyPending());
    list.ClearList(false);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ScrollPosition(), 0.0f);
}

TEST_F(ScrollListTest, ScrollToAnItemOverTimeEvenAtTimeScaleZero) {
    SpriteScrollList& list = makeList(10);  // range 700
    std::vector<int> snapped;
    list.itemSnapped.add([&](SpriteListItem* i) { snapped.push_back(i ? i->Index() : -1); });
    Time::setTimeScale(0.0f);
    list.ScrollToItem(7, 0.2f);
    // At 0.02 s a frame, 0.2 s takes ten frames: after five the list is on its way, and after
    // eleven it has arrived. It runs on real time, so time scale 0 doesn't hold it up.
    runFrames(5);
    EXPECT_GT(list.ScrollPosition(), 0.0f);
    EXPECT_LT(list.ScrollPosition(), 1.0f);
    runFrames(6);
    EXPECT_EQ(list.ScrollPosition(), 1.0f);  // item 7 starts at 700 = the end
    EXPECT_EQ(snapped, std::vector<int>{7});
    list.ScrollToItem(2, 0.0f);
    // A duration of 0 jumps at once, without a frame, and brings item 2 to the top of the view.
    EXPECT_EQ(list.ScrollPosition(), 200.0f / 700.0f);
    EXPECT_EQ(list.GetItem(2)->transform().localPosition(), Vec3(0.0f));
}

TEST_F(ScrollListTest, ADragScrollsAndSnapsToTheNearestItem) {
    SpriteScrollList& list = makeList(10);
    list.snap = true;
    list.snapTime = 0.1f;
    list.minSpeed = 1e9f;  // no fling: snap straight after release
    std::vector<int> snapped;
    list.itemSnapped.add([&](SpriteListItem* i) { snapped.push_back(i->Index()); });
    // The drag starts on an item with no rectangle of its own: the list takes it.
    Input::state().touchBegin(1, 100, 100);
    // A frame after each touch call lets the list see the press, the move and the release one
    // after another.
    runFrames(1);
    Input::state().touchMove(1, 100, 240);  // 140 up
    runFrames(1);
    EXPECT_EQ(list.ScrollPosition(), 140.0f / 700.0f);
    Input::state().touchEnd(1, 100, 240);
    runFrames(10);
    // An offset of 140 is nearer to item 1 at 100 than to item 2 at 200. The snap takes 0.1 s,
    // five frames, so ten are enough.
    EXPECT_EQ(list.SnappedItemIndex(), 1);
    EXPECT_EQ(list.ScrollPosition(), 100.0f / 700.0f);
    EXPECT_EQ(snapped, std::vector<int>{1});
}

TEST_F(ScrollListTest, AFlingDeceleratesThenSnaps) {
    SpriteScrollList& list = makeList(30);
    list.snap = true;
    list.minSpeed = 50.0f;
    Input::state().touchBegin(1, 100, 10);
    runFrames(1);
    // That is 5000 px per second, far above minSpeed, so the list keeps moving after the release.
    Input::state().touchMove(1, 100, 110);  // 100 px in 0.02 s
    runFrames(1);
    Input::state().touchEnd(1, 100, 110);
    runFrames(1);
    EXPECT_TRUE(list.isScrolling());
    const float atRelease = list.ScrollPosition();
    runFrames(200);
    EXPECT_FALSE(list.isScrolling());
    EXPECT_GT(list.ScrollPosition(), atRelease);
    const float offset = list.ScrollPosition() * list.ScrollRange();
    // Items are 100 long, so a remainder of 0 means the list rests exactly at the start of one.
    EXPECT_EQ(std::fmod(offset, 100.0f), 0.0f);
}

TEST_F(ScrollListTest, ItemsPlacedInTheSceneJoinAndTapsSelect) {
    GameObject& g = GameObject::create("List");
    {
        // The rows are created after the list component and no AddItem is called. By the time this
        // scope has closed, the list has taken in all three.
        Engine::BuildScope scope(eng());
        g.addComponent<SpriteScrollList>();
        for (int i = 0; i < 3; ++i) createChild(g, "row" + std::to_string(i)).addComponent<SpriteListItem>();
    }
    auto& list = *g.getComponent<SpriteScrollList>();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(2)->transform().localPosition(), Vec3(0, -200, 0));
    EXPECT_TRUE(ui::tap(eng(), "List/row1"));
    EXPECT_EQ(list.LastClickedControl(), list.GetItem(1));
}

}  // namespace
