#pragma once
// Resumable routines: C++20 coroutines owned by the engine's scheduler.
//
//   engine::Routine script_x::fadeOut() {
//       co_await engine::seconds(0.5f);
//       co_await engine::nextFrame();
//       co_await engine::until([this] { return done_; });
//       co_await childRoutine();
//   }
//   startRoutine(fadeOut());
//
// Routines take arguments by value: a suspended routine must not hold references to
// the caller's locals.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Behaviour;

struct RoutineWait {
    enum class Kind { None, NextFrame, EndOfFrame, FixedStep, ScaledSeconds, RealSeconds, Predicate };
    Kind kind = Kind::None;
    double seconds = 0;  // for the two time waits: how long
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineWait wait;
        // Set by the scheduler when a routine awaits a nested one.
        std::function<std::shared_ptr<bool>(Routine&&)> startChild;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        template <typename A>
        A&& await_transform(A&& a) {
            return std::forward<A>(a);
        }
        auto await_transform(Routine&& child);
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter nextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}}}; }
inline detail::WaitAwaiter endOfFrame() { return {{RoutineWait::Kind::EndOfFrame, 0, {}}}; }
inline detail::WaitAwaiter fixedStep() { return {{RoutineWait::Kind::FixedStep, 0, {}}}; }
inline detail::WaitAwaiter seconds(double s) { return {{RoutineWait::Kind::ScaledSeconds, s, {}}}; }
inline detail::WaitAwaiter realSeconds(double s) { return {{RoutineWait::Kind::RealSeconds, s, {}}}; }
inline detail::WaitAwaiter until(std::function<bool()> pred) {
    return {{RoutineWait::Kind::Predicate, 0, std::move(pred)}};
}
inline detail::WaitAwaiter whileTrue(std::function<bool()> pred) {
    return until([p = std::move(pred)] { return !p(); });
}
// Waits for anything with isDone(): a web request, a scene load, an asset load.
template <typename Op>
detail::WaitAwaiter waitFor(std::shared_ptr<Op> op) {
    return until([op] { return !op || op->isDone(); });
}

inline auto Routine::promise_type::await_transform(Routine&& child) {
    // The child starts at once under the same owner; the parent waits until it ends.
    std::shared_ptr<bool> finished = startChild ? startChild(std::move(child)) : nullptr;
    struct ChildAwaiter {
        std::shared_ptr<bool> finished;
        bool await_ready() const noexcept { return !finished || *finished; }
        void await_suspend(Handle h) {
            h.promise().wait = {RoutineWait::Kind::Predicate, 0, [f = finished] { return *f; }};
        }
        void await_resume() const noexcept {}
    };
    return ChildAwaiter{std::move(finished)};
}

}  // namespace engine
