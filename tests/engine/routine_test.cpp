// Every awaitable, including time scale 0, nesting and stopping.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Runs coroutines on a behaviour and checks the frame in which each one resumes. Host's routines
// write begin and end marks with the frame number into its log, and the tests compare that log
// after a fixed number of frames. Starter launches a routine from inside update, while other tests
// start one between frames, which shifts the expected numbers. RoutineTest hands out one Host per
// engine, so the cached pointer must be reset whenever the engine is replaced.
class Host : public Behaviour {
    HF_BEHAVIOUR(Host, Behaviour)
    std::vector<std::string> log;
    bool flag = false;

    // Both parameters are taken by value, so the coroutine keeps its own copies after the starting
    // expression has ended. The log gets its second entry only once the chosen wait is over.
    Routine waits(RoutineWait::Kind kind, double s) {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        switch (kind) {
            case RoutineWait::Kind::NextFrame: co_await nextFrame(); break;
            case RoutineWait::Kind::EndOfFrame: co_await endOfFrame(); break;
            case RoutineWait::Kind::FixedStep: co_await fixedStep(); break;
            case RoutineWait::Kind::ScaledSeconds: co_await seconds(s); break;
            case RoutineWait::Kind::RealSeconds: co_await realSeconds(s); break;
            case RoutineWait::Kind::Predicate: co_await until([this] { return flag; }); break;
            default: break;
        }
        log.push_back("end@" + std::to_string(Time::frameCount()));
    }
    // Two waits put the end two frames after the start: begun before frame 1, it finishes in frame
    // 2.
    Routine child() {
        log.push_back("child");
        co_await nextFrame();
        co_await nextFrame();
        log.push_back("child done@" + std::to_string(Time::frameCount()));
    }
    Routine parent() {
        co_await child();
        log.push_back("parent resumed@" + std::to_string(Time::frameCount()));
    }
    Routine forever() {
        for (;;) {
            log.push_back("tick");
            co_await nextFrame();
        }
    }
    Routine thrower() {
        co_await nextFrame();
        throw std::runtime_error("bad");
    }
};

// Runs fn once, in its first update, so that a routine can begin in the middle of a frame.
class Starter : public Behaviour {
    HF_BEHAVIOUR(Starter, Behaviour)
    std::function<void()> fn;
    bool done = false;
    void update() override {
        if (!done) fn();
        done = true;
    }
};

class RoutineTest : public hftest::EngineFixture {
protected:
    // Creates the object on first use. In the table test that first use is inside Starter's
    // update, so the Host itself is born during frame 1.
    Host& host() {
        if (!host_) host_ = &GameObject::create("host").addComponent<Host>();
        return *host_;
    }
    Host* host_ = nullptr;
};

struct WaitCase {
    const char* name;
    RoutineWait::Kind kind;
    double seconds;
    float timeScale;
    std::string expectEnd;  // "" = still waiting after 20 frames
};

TEST_F(RoutineTest, EveryAwaitableResumesWhenItShould) {
    using K = RoutineWait::Kind;
    // A frame lasts 0.02 s, so 0.1 s takes five frames: begun in frame 1, it ends in frame 6. End
    // of frame is still ahead in frame 1, while the next fixed step comes in frame 2. At time
    // scale 0 scaled time and fixed steps stand still, but real time and frames go on.
    const WaitCase cases[] = {
        {"next frame", K::NextFrame, 0, 1, "end@2"},
        {"end of frame", K::EndOfFrame, 0, 1, "end@1"},
        {"fixed step", K::FixedStep, 0, 1, "end@2"},
        {"scaled 0.1 s", K::ScaledSeconds, 0.1, 1, "end@6"},
        {"scaled at time scale 0", K::ScaledSeconds, 0.1, 0, ""},
        {"real 0.1 s at time scale 0", K::RealSeconds, 0.1, 0, "end@6"},
        {"fixed step at time scale 0", K::FixedStep, 0, 0, ""},
        {"next frame at time scale 0", K::NextFrame, 0, 0, "end@2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        // The old Host belonged to the engine just replaced; host() must make a new one.
        host_ = nullptr;
        Time::setTimeScale(c.timeScale);
        // Started during frame 1's update, as game code would.
        auto& s = GameObject::create("s").addComponent<Starter>();
        s.fn = [&] { host().startRoutine(host().waits(c.kind, c.seconds)); };
        runFrames(20);
        ASSERT_FALSE(host().log.empty());
        EXPECT_EQ(host().log.front(), "begin@1");
        if (c.expectEnd.empty()) EXPECT_EQ(host().log.size(), 1u);
        else {
            ASSERT_EQ(host().log.size(), 2u);
            EXPECT_EQ(host().log[1], c.expectEnd);
        }
    }
}

TEST_F(RoutineTest, PredicateWaitsUntilTrue) {
    auto& h = host();
    runFrames(1);
    h.startRoutine(h.waits(RoutineWait::Kind::Predicate, 0));
    runFrames(3);
    EXPECT_EQ(h.log.size(), 1u);
    h.flag = true;
    runFrames(1);
    // One frame before the start, three with the flag false, then frame 5 sees it true.
    EXPECT_EQ(h.log.back(), "end@5");
}

TEST_F(RoutineTest, NestedRoutineResumesParentAfterChildEnds) {
    auto& h = host();
    h.startRoutine(h.parent());
    // startRoutine runs the body up to its first wait at once, through the nested call too, so
    // "child" is logged before any frame has run.
    EXPECT_EQ(h.log, (std::vector<std::string>{"child"}));
    runFrames(4);
    ASSERT_EQ(h.log.size(), 3u);
    EXPECT_EQ(h.log[1], "child done@2");
    // The parent goes on one frame after its child ends, not in the same frame.
    EXPECT_EQ(h.log[2], "parent resumed@3");
    EXPECT_EQ(eng().routineCount(), 0u);
}

TEST_F(RoutineTest, StopDeactivateAndDestroyEndRoutines) {
    auto& h = host();
    auto id = h.startRoutine(h.forever());
    runFrames(2);
    // One tick from startRoutine itself and one from each of the two frames.
    EXPECT_EQ(h.log.size(), 3u);
    h.stopRoutine(id);
    runFrames(2);
    EXPECT_EQ(h.log.size(), 3u);

    h.startRoutine(h.forever());
    h.gameObject().setActive(false);
    // Deactivation ends the routine at once, without waiting for a frame.
    EXPECT_EQ(h.runningRoutines(), 0u);
    h.gameObject().setActive(true);
    EXPECT_EQ(h.startRoutine(h.forever()) != 0, true);
    destroy(&h.gameObject());
    runFrames(1);
    EXPECT_EQ(eng().routineCount(), 0u);
}

TEST_F(RoutineTest, InactiveObjectRefusesRoutinesAndThrownRoutineIsLogged) {
    auto& h = host();
    h.gameObject().setActive(false);
    // An id of 0 means the routine was not started.
    EXPECT_EQ(h.startRoutine(h.forever()), 0u);
    EXPECT_TRUE(logContains("inactive"));
    h.gameObject().setActive(true);
    h.startRoutine(h.thrower());
    // The exception comes in the first of these frames, after the wait. It is logged, the routine
    // is removed and the frames carry on.
    runFrames(2);
    EXPECT_TRUE(logContains("routine failed: bad"));
    EXPECT_EQ(eng().routineCount(), 0u);
}

}  // namespace
