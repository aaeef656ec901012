/*
 * Checks the frame clock QXTime against the engine's real time, and the countdown GameTimer
 * against hand-fed deltas. The clock tests drive a fixture engine: a first read makes the clock
 * object, then frames and stalls move real time on and the clock is compared with it. The timer
 * tests need no engine, since a timer moves only when Update is called. Both rely on exact float
 * comparison, so the inputs and the order of the readings matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/util/GameTimer.h"
#include "core/util/QXTime.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"

namespace {

class QXTimeTest : public hftest::EngineFixture {
  protected:
    static float realNow() { return engine::Time::realtimeSinceStartup(); }
    // Counts by object name over the engine's whole list, so a second clock made by mistake would
    // show up as 2.
    int clockObjects() {
        int n = 0;
        for (engine::GameObject* g : eng().objects()) n += g->name() == "_QXRealTime";
        return n;
    }
};

TEST_F(QXTimeTest, FirstReadCreatesOneLastingClockWithNoDeltaYet) {
    runFrames(3);
    EXPECT_EQ(QXTime::Instance(), nullptr);
    EXPECT_EQ(QXTime::deltaTime(), 0.0f);
    EXPECT_EQ(QXTime::time(), realNow());
    ASSERT_NE(QXTime::Instance(), nullptr);
    EXPECT_EQ(clockObjects(), 1);
    EXPECT_TRUE(QXTime::Instance()->gameObject().persistent());
    QXTime::time();
    EXPECT_EQ(clockObjects(), 1);
}

TEST_F(QXTimeTest, DeltaIsRealTimeBetweenFramesClampedToOneSecondAfterAStall) {
    struct Case {
        double stall;  // seconds with no frame, before the frame
        float timeScale;
        bool clamped;
    };
    // A frame after a 0.97 s stall must still stay under the one-second cap. Time scales of 0 and
    // 0.5 show that scaled game time has no influence on the delta.
    const Case cases[] = {
        {0.0, 1.0f, false}, {0.0, 0.0f, false}, {0.5, 1.0f, false},   {0.97, 0.5f, false},
        {1.5, 1.0f, true},  {5.0, 1.0f, true},  {3600.0, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall);
        makeEngine();
        // The read makes the clock before the stall; a clock first made afterwards would have no
        // earlier frame to measure from and would report 0.
        QXTime::time();
        runFrames(2);
        engine::Time::setTimeScale(c.timeScale);
        const float before = realNow();
        eng().stall(c.stall);
        runFrames(1);
        const float after = realNow();
        EXPECT_EQ(QXTime::time(), after);
        if (c.clamped) {
            EXPECT_EQ(QXTime::deltaTime(), 1.0f);
        } else {
            // Exact equality holds because both sides come from the same two float readings of
            // real time.
            EXPECT_EQ(QXTime::deltaTime(), after - before);
            EXPECT_LT(QXTime::deltaTime(), 1.0f);
        }
        runFrames(1);
        EXPECT_EQ(QXTime::deltaTime(), realNow() - after);  // the next frame is an ordinary one again
    }
}

TEST_F(QXTimeTest, ADestroyedClockIsMadeAgainAndTheFixedStepIsTheEngines) {
    engine::EngineConfig cfg = defaultConfig();
    cfg.fixedDelta = 0.05f;
    makeEngine(cfg);
    EXPECT_EQ(QXTime::fixedDeltaTime(), 0.05f);
    QXTime::time();
    runFrames(2);
    ASSERT_NE(QXTime::deltaTime(), 0.0f);
    engine::destroy(QXTime::Instance()->gameObject());
    runFrames(1);
    EXPECT_EQ(QXTime::Instance(), nullptr);
    // Asking for the delta is enough to make the clock again: it starts at 0, and the count on the
    // next line finds the new object.
    EXPECT_EQ(QXTime::deltaTime(), 0.0f);
    EXPECT_EQ(clockObjects(), 1);
}

TEST(GameTimerTest, CountsDownAndRaisesOncePerElapsedUpdate) {
    struct Case {
        const char* name;
        float period;
        bool start;
        std::vector<float> deltas;
        int raised;
        float left;
    };
    // Overshoot example: 2.0 - 1.5 leaves 0.5, then 1.0 takes it to -0.5, which raises and refills
    // to 2.0, and the last 0.5 leaves 1.5. The deltas are binary fractions, so the results compare
    // exactly.
    const Case cases[] = {
        {"four quarters of the period", 2.0f, true, {0.5f, 0.5f, 0.5f, 0.5f}, 1, 2.0f},
        {"one huge delta raises once", 2.0f, true, {7.0f}, 1, 2.0f},
        {"exactly the period", 2.0f, true, {2.0f}, 1, 2.0f},
        {"overshoot is dropped", 2.0f, true, {1.5f, 1.0f, 0.5f}, 1, 1.5f},
        {"short of the period", 2.0f, true, {0.5f, 0.5f, 0.5f}, 0, 0.5f},
        {"two periods in turn", 1.0f, true, {1.0f, 0.25f, 0.75f}, 2, 1.0f},
        {"not started", 2.0f, false, {7.0f, 7.0f}, 0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTimer timer(c.period);
        int raised = 0;
        timer.OnTimerElapsed = [&] {
            ++raised;
            EXPECT_LE(timer.TimeLeft(), 0.0f);  // raised before the refill
        };
        if (c.start) timer.Start();
        for (float d : c.deltas) timer.Update(d);
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(timer.TimeLeft(), c.left);
    }
}

TEST(GameTimerTest, StopResetAndANewPeriod) {
    GameTimer timer(3.0f);
    EXPECT_FALSE(timer.IsRunning);
    EXPECT_EQ(timer.TimeLeft(), 3.0f);
    timer.Start();
    timer.Update(1.0f);
    timer.Stop();
    // A stopped timer ignores the 5.0, so 3.0 - 1.0 = 2.0 remains.
    timer.Update(5.0f);
    EXPECT_EQ(timer.TimeLeft(), 2.0f);
    timer.Reset();
    EXPECT_EQ(timer.TimeLeft(), 3.0f);

    // No callback set: it still refills; a period changed in the callback applies to the refill.
    timer.Start();
    timer.Update(3.0f);
    EXPECT_EQ(timer.TimeLeft(), 3.0f);
    timer.OnTimerElapsed = [&] { timer.Time = 0.5f; };
    timer.Update(4.0f);
    EXPECT_EQ(timer.TimeLeft(), 0.5f);
}

}  // namespace
