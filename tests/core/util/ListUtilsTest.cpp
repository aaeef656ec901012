/*
 * Checks the list helpers by exact results and, for the random ones, by the exact draws they make.
 * CountingRandom stands in for the random source, recording the bounds asked for and answering
 * from a script, so a change in the number or order of draws fails even when the result looks
 * right. The last tests run inside an engine fixture, because switching objects on and off depends
 * on when destroyed objects really go away.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/util/ListUtils.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"

namespace {

// Records every draw and answers from a script (the lower bound once the script runs out).
struct CountingRandom {
    std::vector<std::pair<int, int>> draws;
    std::deque<int> script;
    // The upper bound is exclusive, as the callers use it. Scripted answers are not checked
    // against the bounds, so a script has to supply values that fit.
    int range(int lo, int hi) {
        draws.emplace_back(lo, hi);
        if (script.empty()) return lo;
        const int v = script.front();
        script.pop_front();
        return v;
    }
};

using Strings = std::vector<std::string>;

// Shuffle walks from the last index down to 1 and draws a partner from 0 up to and including the
// current index. A list of n items therefore costs n - 1 draws, and lists of 0 or 1 item cost
// none.
TEST(ListUtilsShuffle, DrawsOncePerPositionFromTheEnd) {
    for (int n : {0, 1}) {
        std::vector<int> list(static_cast<std::size_t>(n), 9);
        CountingRandom rng;
        ListUtils::Shuffle(list, rng);
        EXPECT_TRUE(rng.draws.empty()) << n;
        EXPECT_EQ(list, std::vector<int>(static_cast<std::size_t>(n), 9));
    }
    Strings list{"a", "b", "c", "d", "e"};
    CountingRandom rng;
    ListUtils::Shuffle(list, rng);  // always j = 0: swap (4,0), (3,0), (2,0), (1,0)
    EXPECT_EQ(rng.draws, (std::vector<std::pair<int, int>>{{0, 5}, {0, 4}, {0, 3}, {0, 2}}));
    // Step by step: abcde, ebcda, dbcea, cbdea, bcdea.
    EXPECT_EQ(list, (Strings{"b", "c", "d", "e", "a"}));

    Strings kept{"a", "b", "c"};
    CountingRandom identity;
    identity.script = {2, 1};  // j = i each time: nothing moves
    ListUtils::Shuffle(kept, identity);
    EXPECT_EQ(kept, (Strings{"a", "b", "c"}));
}

TEST(ListUtilsRandomItem, PicksWithTheGivenSourceOrGivesTheDefault) {
    const Strings list{"a", "b", "c", "d"};
    CountingRandom rng;
    rng.script = {2, 3};
    EXPECT_EQ(ListUtils::RandomItem(list, rng), "c");
    // The number is the first index that may be picked, so the draw runs from 1 to 4 and the
    // scripted 3 gives d.
    EXPECT_EQ(ListUtils::RandomItem(list, 1, rng), "d");
    EXPECT_EQ(rng.draws, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}}));

    CountingRandom unused;
    EXPECT_EQ(ListUtils::RandomItem(Strings{}, unused), "");
    EXPECT_EQ(ListUtils::RandomItem(list, 4, unused), "");
    EXPECT_EQ(ListUtils::RandomItem(list, 9, unused), "");
    // With nothing to pick from, no draw may be made, as it would shift the results of later draws
    // from the same source.
    EXPECT_TRUE(unused.draws.empty());
}

TEST(ListUtilsRandomItem, HelpersWithoutASourceUseTheCurrentOne) {
    // Returns the highest value allowed, so the picked item is the last one and the shuffle swaps
    // each item with itself.
    hf::FunctionRandomSource last([](int, int hi) { return hi - 1; });
    hf::RandomSource* previous = hf::RandomSource::setCurrent(&last);
    EXPECT_EQ(ListUtils::RandomItem(std::vector<int>{1, 2, 3}), 3);
    std::vector<int> list{1, 2, 3};
    ListUtils::Shuffle(list);  // j = i every time
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    // The source is a local object, so it must not remain the current one after the test returns.
    hf::RandomSource::setCurrent(previous);
}

TEST(ListUtils, InsertionSortIsStable) {
    std::vector<int> numbers{3, 1, 2};
    ListUtils::InsertionSort(numbers, [](int a, int b) { return a - b; });
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));

    std::vector<std::pair<int, char>> pairs{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    // Compares the numbers only. The letters show that equal items keep their order: b before d,
    // and a before c.
    ListUtils::InsertionSort(pairs, [](const auto& x, const auto& y) { return x.first - y.first; });
    EXPECT_EQ(pairs, (std::vector<std::pair<int, char>>{{0, 'e'}, {1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}}));
}

TEST(ListUtils, FastEraseMovesTheLastElementIntoThePlace) {
    const struct {
        Strings list;
        int index;
        Strings expected;
    } cases[] = {
        {{"a", "b", "c"}, 0, {"c", "b"}},
        {{"a", "b", "c"}, 1, {"a", "c"}},
        {{"a", "b", "c"}, 2, {"a", "b"}},
        {{"a"}, 0, {}},
    };
    // Copies each case, because FastErase changes the list and the table is const.
    for (auto c : cases) {
        ListUtils::FastErase(c.list, c.index);
        EXPECT_EQ(c.list, c.expected) << c.index;
    }
    Strings empty;
    EXPECT_THROW(ListUtils::FastErase(empty, 0), std::out_of_range);
    Strings two{"a", "b"};
    EXPECT_THROW(ListUtils::FastErase(two, -1), std::out_of_range);
    EXPECT_THROW(ListUtils::FastErase(two, 2), std::out_of_range);

    Strings items{"a", "b", "a", "c"};
    // Erasing by value removes only the first match. The last element c takes its place, and the
    // second a stays.
    ListUtils::FastErase(items, std::string("a"));
    EXPECT_EQ(items, (Strings{"c", "b", "a"}));
    ListUtils::FastErase(items, std::string("zzz"));
    EXPECT_EQ(items, (Strings{"c", "b", "a"}));
}

TEST(ListUtils, ExcludeKeepsOrderAndFastExcludeTestsMovedElements) {
    std::vector<int> ordered{1, 2, 3, 2, 4};
    ListUtils::Exclude(ordered, {2, 4});
    EXPECT_EQ(ordered, (std::vector<int>{1, 3}));

    // Removing the 2 at index 1 moves the 4 there, which must be removed too, then the other 2.
    std::vector<int> fast{1, 2, 3, 2, 4};
    ListUtils::FastExclude(fast, {2, 4});
    EXPECT_EQ(fast, (std::vector<int>{1, 3}));
}

TEST(ListUtils, ResizeTruncatesOrAppendsDefaults) {
    const struct {
        int target;
        // A negative target, such as -2, empties the list just as 0 does.
        Strings expected;
    } cases[] = {{5, {"a", "b", "c", "", ""}}, {1, {"a"}}, {3, {"a", "b", "c"}}, {0, {}}, {-2, {}}};
    for (const auto& c : cases) {
        Strings list{"a", "b", "c"};
        ListUtils::Resize(list, c.target);
        EXPECT_EQ(list, c.expected) << c.target;
    }
}

TEST(ListUtils, SmallHelpers) {
    Strings list;
    ListUtils::AddIfNotExist(list, std::string("a"));
    ListUtils::AddIfNotExist(list, std::string("b"));
    ListUtils::AddIfNotExist(list, std::string("a"));
    EXPECT_EQ(list, (Strings{"a", "b"}));
    EXPECT_EQ(ListUtils::First(list), "a");
    EXPECT_EQ(ListUtils::Last(list), "b");
    // First and Last give a default value for an empty list, whereas PopLast throws.
    EXPECT_EQ(ListUtils::First(Strings{}), "");
    EXPECT_EQ(ListUtils::Last(std::vector<int>{}), 0);
    EXPECT_EQ(ListUtils::PopLast(list), "b");
    EXPECT_EQ(list, (Strings{"a"}));
    Strings empty;
    EXPECT_THROW(ListUtils::PopLast(empty), std::out_of_range);
}

// The virtual destructor makes the type polymorphic, which a checked cast down to Derived needs.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

TEST(ListUtils, CastDownToArrayConvertsEveryElementOrThrows) {
    Derived d1, d2;
    Other o;
    const std::vector<Base*> ok{&d1, nullptr, &d2};
    // Null elements stay null and keep their position; only an object of the wrong type throws.
    EXPECT_EQ(ListUtils::CastDownToArray<Derived>(ok), (std::vector<Derived*>{&d1, nullptr, &d2}));
    EXPECT_THROW(ListUtils::CastDownToArray<Derived>(std::vector<Base*>{&d1, &o}), std::bad_cast);

    const std::vector<std::shared_ptr<Base>> shared{std::make_shared<Derived>(), nullptr};
    const auto converted = ListUtils::CastDownToArray<Derived>(shared);
    // The converted pointer refers to the same object and not to a copy.
    EXPECT_EQ(converted[0].get(), shared[0].get());
    EXPECT_EQ(converted[1], nullptr);
}

TEST(ListExtended, BuildsEmptyWithCapacityOrFromASequence) {
    EXPECT_TRUE(ListExtended<int>().empty());
    // The number is a capacity and not a size: a plain std::vector<int>(16) would hold sixteen
    // zeros.
    const ListExtended<int> reserved(16);
    EXPECT_TRUE(reserved.empty());
    // The library may reserve more than was asked for, so equality would be too strict.
    EXPECT_GE(reserved.capacity(), 16u);
    const std::vector<int> source{4, 5, 6};
    EXPECT_EQ(static_cast<const std::vector<int>&>(ListExtended<int>(source)), source);
}

class ListUtilsSetActive : public hftest::EngineFixture {};

struct Marker : engine::Behaviour {
    HF_BEHAVIOUR(Marker, engine::Behaviour)
};

TEST_F(ListUtilsSetActive, SwitchesTheObjectsOfLiveElementsAndSkipsDestroyedOnes) {
    std::vector<engine::GameObject*> objects;
    std::vector<engine::Ref<Marker>> markers;
    for (const char* n : {"a", "b", "c"}) {
        objects.push_back(&engine::GameObject::create(n));
        markers.emplace_back(&objects.back()->addComponent<Marker>());
    }
    engine::destroy(objects[1]);
    // Destruction takes effect when the frame ends. After this, objects[1] dangles and must not be
    // used, while the Ref in markers can still be passed on and is skipped.
    runFrames(1);  // b is gone
    ListUtils::SetActive(markers, false);
    EXPECT_FALSE(objects[0]->activeSelf());
    EXPECT_FALSE(objects[2]->activeSelf());
    // Raw pointers are accepted too, and a null one is skipped.
    ListUtils::SetActive(std::vector<Marker*>{markers[0].get(), nullptr}, true);
    EXPECT_TRUE(objects[0]->activeSelf());

    std::vector<engine::Ref<engine::GameObject>> refs{objects[0], objects[2]};
    ListUtils::SetActive(refs, false);
    EXPECT_FALSE(objects[0]->activeSelf());
    engine::destroy(objects[2]);  // pending until the end of the frame: skipped
    ListUtils::SetActive(refs, true);
    EXPECT_TRUE(objects[0]->activeSelf());
    EXPECT_FALSE(objects[2]->activeSelf());
    ListUtils::SetActive(std::vector<engine::GameObject*>{objects[0], nullptr}, false);
    EXPECT_FALSE(objects[0]->activeSelf());
}

}  // namespace
