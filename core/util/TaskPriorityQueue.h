#pragma once
// Picks which of several one-at-a-time tasks runs next. The deriving component fills the
// launch and finish predicates and the priority order.
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

template <typename T>
requires std::is_enum_v<T>
class TaskPriorityQueue {
  public:
    using Predicate = std::function<bool()>;

    virtual ~TaskPriorityQueue() = default;

    // Starts the first task in priority order whose launch predicate holds. Later predicates
    // are not called once one holds; entries without a predicate are skipped.
    bool DoTask() {
        for (const T type : priotySystem) {
            if (DoTask(type)) return true;
        }
        return false;
    }

    // Starts `type` when its launch predicate exists and holds; currentTask is unchanged otherwise.
    bool DoTask(T type) {
        const auto it = launchDefinitions.find(type);
        if (it == launchDefinitions.end() || !it->second || !it->second()) return false;
        currentTask = type;
        return true;
    }

    // The finish predicate of currentTask; true when it has none.
    bool IsTaskComplete() const {
        const auto it = finishedDefinitions.find(currentTask);
        if (it == finishedDefinitions.end() || !it->second) return true;
        return it->second();
    }

    std::vector<T> priotySystem;  // earlier entries win
    std::map<T, Predicate> launchDefinitions;
    std::map<T, Predicate> finishedDefinitions;
    T currentTask{};  // the enumeration's zero member until a task starts
};
