/*
 * Runs the crash reporter against an SDK object that records what it receives. The dependency
 * answer takes effect while a frame runs, not when the component is added, so the tests add the
 * component, run a frame and only then log. CrashReporterSdk::current() holds both the answer to
 * give and the exceptions received, which is how a test steers the reporter and reads the result.
 */
#include <gtest/gtest.h>

#include "engagement/analytics/AnalyticsFixture.h"
#include "engagement/analytics/CrashReportInitializer.h"

namespace hftest {
namespace {

using hf::platform::CrashDependencyStatus;
using hf::platform::CrashReporterSdk;

class CrashReportTest : public AnalyticsFixture {
  protected:
    CrashReportInitializer& make(const char* name = "Crash") {
        return engine::GameObject::create(name).addComponent<CrashReportInitializer>();
    }
};

TEST_F(CrashReportTest, OnlyLoggedExceptionsReachTheCrashLogOnceTheDependenciesAnswer) {
    CrashReportInitializer& reporter = make();
    EXPECT_EQ(CrashReportInitializer::Instance(), &reporter);
    // No frame has run yet, so no handler is registered. This exception is dropped, not queued:
    // the full list compared further down holds only "boom".
    engine::Log::exception("before the answer", "frame 0");
    EXPECT_TRUE(CrashReporterSdk::current().exceptions.empty());
    runFrames(1);
    EXPECT_TRUE(reporter.handlersRegistered);
    EXPECT_TRUE(CrashReporterSdk::current().appCreated);
    EXPECT_TRUE(logContains("[CrashReporter] initialised"));
    engine::Log::error("just an error");
    engine::Log::warning("a warning");
    engine::Log::info("a line");
    engine::Log::exception("boom", "at frame 12\nat frame 13");
    // Comparing the whole list also shows that error, warning and info lines are not forwarded.
    // Message and stack arrive as one string joined by a newline.
    ASSERT_EQ(CrashReporterSdk::current().exceptions,
              std::vector<std::string>{"boom\nat frame 12\nat frame 13"});
    ASSERT_FALSE(outbox().records().empty());
    EXPECT_EQ(outbox().records().back().provider, "crash");

    // A second one stays inert: still one report per exception.
    CrashReportInitializer& second = make("Second");
    runFrames(1);
    EXPECT_FALSE(second.handlersRegistered);
    // Still 1, so the second component never asked for the dependencies.
    EXPECT_EQ(CrashReporterSdk::current().dependencyChecks, 1);
    engine::Log::exception("again");
    // "boom" and "again" make 2; a second registered handler would have made it 3.
    EXPECT_EQ(CrashReporterSdk::current().exceptions.size(), 2u);
}

class Thrower : public engine::Behaviour {
    HF_BEHAVIOUR(Thrower, engine::Behaviour)
    void update() override { throw std::runtime_error("hook failed"); }
};

TEST_F(CrashReportTest, AHookThatThrowsIsForwardedAndTheFrameGoesOn) {
    make();
    runFrames(1);
    engine::GameObject::create("Thrower").addComponent<Thrower>();
    runFrames(2);
    // A lower bound, because the hook throws again whenever it is updated. Getting here at all
    // shows that the exception did not escape runFrames.
    ASSERT_GE(CrashReporterSdk::current().exceptions.size(), 1u);
    EXPECT_NE(CrashReporterSdk::current().exceptions[0].find("hook failed"), std::string::npos);
}

TEST_F(CrashReportTest, WithoutItsDependenciesTheGameRunsOnWithoutReports) {
    // Set before the component exists, so the check cannot run with another answer.
    CrashReporterSdk::current().dependencyAnswer = CrashDependencyStatus::UnavailableMissing;
    CrashReportInitializer& reporter = make();
    runFrames(1);
    EXPECT_FALSE(reporter.handlersRegistered);
    EXPECT_TRUE(logContains("Could not resolve all crash reporter dependencies: UnavailableMissing"));
    engine::Log::exception("lost");
    EXPECT_TRUE(CrashReporterSdk::current().exceptions.empty());
}

}  // namespace
}  // namespace hftest
