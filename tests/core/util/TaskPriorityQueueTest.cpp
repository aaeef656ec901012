/*
 * Checks a queue that walks a priority list, asks each task's launch predicate whether it may
 * start, and records the first that agrees as the current task. A second set of predicates decides
 * when the current task is complete. The fixture counts predicate calls, so the tests can also see
 * which tasks were never asked.
 */
#include <gtest/gtest.h>

#include "core/util/TaskPriorityQueue.h"

namespace {

enum class Task { NONE, RATE, MISSION, UPSELL };

struct TaskPriorityQueueTest : testing::Test {
    TaskPriorityQueue<Task> queue;
    // Both arrays are indexed by the enum value, so they need one slot for each of the four tasks.
    int calls[4] = {};
    bool may[4] = {};
    void allow(Task t, bool v) { may[static_cast<int>(t)] = v; }
    void define(Task t) {
        // The predicate reads may when it is called, so allow() works before or after define().
        queue.launchDefinitions[t] = [this, t] {
            ++calls[static_cast<int>(t)];
            return may[static_cast<int>(t)];
        };
    }
};

// RATE could launch, but only listed tasks are considered.
TEST_F(TaskPriorityQueueTest, EmptyPriorityListStartsNothing) {
    define(Task::RATE);
    allow(Task::RATE, true);
    queue.currentTask = Task::MISSION;
    EXPECT_FALSE(queue.DoTask());
    EXPECT_EQ(queue.currentTask, Task::MISSION);
}

TEST_F(TaskPriorityQueueTest, TheEarliestLaunchableEntryWinsAndLaterPredicatesAreNotCalled) {
    define(Task::RATE);
    define(Task::MISSION);
    define(Task::UPSELL);
    allow(Task::MISSION, true);
    allow(Task::RATE, true);
    // UPSELL is asked once and refuses, MISSION accepts, and RATE is never reached although it
    // would accept.
    queue.priotySystem = {Task::UPSELL, Task::MISSION, Task::RATE};
    EXPECT_TRUE(queue.DoTask());
    EXPECT_EQ(queue.currentTask, Task::MISSION);
    EXPECT_EQ(calls[static_cast<int>(Task::UPSELL)], 1);
    EXPECT_EQ(calls[static_cast<int>(Task::RATE)], 0);
}

TEST_F(TaskPriorityQueueTest, EntriesWithoutAPredicateAreSkipped) {
    define(Task::RATE);
    allow(Task::RATE, true);
    // This covers both gaps: MISSION has no entry at all, and UPSELL has one that holds null.
    queue.launchDefinitions[Task::UPSELL] = nullptr;
    queue.priotySystem = {Task::MISSION, Task::UPSELL, Task::RATE};
    EXPECT_TRUE(queue.DoTask());
    EXPECT_EQ(queue.currentTask, Task::RATE);
}

TEST_F(TaskPriorityQueueTest, NoLaunchableEntryLeavesTheCurrentTask) {
    define(Task::RATE);
    queue.priotySystem = {Task::RATE};
    queue.currentTask = Task::UPSELL;
    EXPECT_FALSE(queue.DoTask());
    EXPECT_EQ(queue.currentTask, Task::UPSELL);
}

// A direct start ignores the priority list, which holds only RATE, but still needs a predicate
// that agrees. A refusal leaves the current task as it was, and a task without a predicate is
// refused.
TEST_F(TaskPriorityQueueTest, ATaskCanBeStartedDirectly) {
    define(Task::UPSELL);
    queue.priotySystem = {Task::RATE};
    EXPECT_FALSE(queue.DoTask(Task::UPSELL));
    EXPECT_EQ(queue.currentTask, Task::NONE);
    allow(Task::UPSELL, true);
    EXPECT_TRUE(queue.DoTask(Task::UPSELL));
    EXPECT_EQ(queue.currentTask, Task::UPSELL);
    EXPECT_FALSE(queue.DoTask(Task::MISSION));
}

TEST_F(TaskPriorityQueueTest, CompletionFollowsTheFinishPredicateOfTheCurrentTask) {
    EXPECT_TRUE(queue.IsTaskComplete());  // no predicate for the zero member
    bool noneDone = false;
    queue.finishedDefinitions[Task::NONE] = [&] { return noneDone; };
    EXPECT_FALSE(queue.IsTaskComplete());  // before any start it tests the zero member
    noneDone = true;
    EXPECT_TRUE(queue.IsTaskComplete());

    define(Task::RATE);
    allow(Task::RATE, true);
    bool rated = false;
    queue.finishedDefinitions[Task::RATE] = [&] { return rated; };
    ASSERT_TRUE(queue.DoTask(Task::RATE));
    EXPECT_FALSE(queue.IsTaskComplete());
    rated = true;
    EXPECT_TRUE(queue.IsTaskComplete());

    define(Task::MISSION);
    allow(Task::MISSION, true);
    // Starting MISSION changes which finish predicate is consulted; the one for RATE no longer
    // matters.
    ASSERT_TRUE(queue.DoTask(Task::MISSION));
    EXPECT_TRUE(queue.IsTaskComplete());  // no finish predicate: complete at once
}

}  // namespace
