// Handlers run in subscription order over the list as it was when the run began.
#include <gtest/gtest.h>

#include "engine/Event.h"

namespace {

TEST(EventTest, ChangesDuringARunFollowTheSnapshotRule) {
    engine::Event<int> ev;
    std::vector<std::string> seen;
    engine::EventToken second = 0, added = 0;
    ev.add([&](int v) {
        seen.push_back("a" + std::to_string(v));
        ev.remove(second);  // removed before its turn: skipped in this run
        added = ev.add([&](int w) { seen.push_back("late" + std::to_string(w)); });
    });
    second = ev.add([&](int v) { seen.push_back("b" + std::to_string(v)); });
    ev.add([&](int v) { seen.push_back("c" + std::to_string(v)); });
    ev.invoke(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "c1"}));  // the one added while running waits
    EXPECT_FALSE(ev.contains(second));
    EXPECT_TRUE(ev.contains(added));
    seen.clear();
    ev.remove(added);
    ev.invoke(2);
    // The handler the first one adds again during this run waits for the next run too.
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "c2"}));
}

TEST(EventTest, HandlersOfADeadOwnerAreSkipped) {
    engine::Event<> ev;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    ev.add([&] { ++calls; }, owner);
    ev.invoke();
    owner.reset();
    ev.invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
