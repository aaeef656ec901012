/*
 * Exercises the pause signal that Application offers: who hears it, in what order, and how long a
 * subscription lasts. The tests subscribe handlers made by recorder, drive the engine through
 * pauseAndResume and compare the strings gathered in heard with the exact expected sequence. The
 * helpers only append to heard, so a test that plays a second round clears it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/Application.h"
#include "engine/Engine.h"
#include "tests/support/EngineFixture.h"

namespace Tavlin::Core {
namespace {

class ApplicationTest : public hftest::EngineFixture {
  protected:
    // Records "<name>:<paused>" for every call.
    Application::PausedHandler recorder(std::string name) {
        // The name is copied into the handler, but heard is reached through this, so a handler may
        // run only while the fixture lives.
        return [this, name](bool paused) { heard.push_back(name + (paused ? ":pause" : ":resume")); };
    }
    void pauseAndResume() {
        // A frame follows each request, so the report is out before heard is compared.
        eng().pauseApp();
        runFrames(1);
        eng().resumeApp();
        runFrames(1);
    }
    std::vector<std::string> heard;
};

TEST_F(ApplicationTest, SubscribersHearPauseThenResumeInSubscriptionOrder) {
    // Nothing has used the signal yet, so no holder exists; subscribing is what makes one.
    EXPECT_FALSE(Application::HasInstance());
    Application::ApplicationPaused().add(recorder("first"));
    auto second = Application::ApplicationPaused().add(recorder("second"));
    ASSERT_TRUE(Application::HasInstance());
    engine::GameObject& holder = Application::Instance()->gameObject();
    EXPECT_EQ(holder.name(), "Application");
    EXPECT_TRUE(holder.hidden());
    EXPECT_TRUE(holder.persistent());

    pauseAndResume();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"first:pause", "second:pause", "first:resume", "second:resume"}));

    heard.clear();
    Application::ApplicationPaused().remove(second);
    pauseAndResume();
    EXPECT_EQ(heard, (std::vector<std::string>{"first:pause", "first:resume"}));
}

TEST_F(ApplicationTest, SignalSurvivesSceneLoadsAndARecreatedHolder) {
    eng().registerScene("other", 1, [] { engine::GameObject::create("thing"); });
    Application::ApplicationPaused().add(recorder("kept"));
    eng().loadSceneNow("other");
    pauseAndResume();
    EXPECT_EQ(heard, (std::vector<std::string>{"kept:pause", "kept:resume"}));

    // The engine destroys the holder: the next use makes a new one, subscribers stay, and only
    // one instance passes each report on.
    engine::destroy(&Application::Instance()->gameObject());
    // Destruction is only pending until a frame has run; HasInstance is asked after that.
    runFrames(1);
    EXPECT_FALSE(Application::HasInstance());
    heard.clear();
    Application::ApplicationPaused().add(recorder("late"));
    pauseAndResume();
    EXPECT_EQ(heard, (std::vector<std::string>{"kept:pause", "late:pause", "kept:resume", "late:resume"}));
}

TEST_F(ApplicationTest, ScopedUnsubscribeIsSafeAcrossEngines) {
    auto unsubscribeOld = Application::SubscribeScoped(recorder("old"));
    makeEngine();  // an app restart: the old subscribers are gone with their engine
    auto unsubscribeNew = Application::SubscribeScoped(recorder("new"));
    // This unsubscriber belongs to the previous engine. Calling it, even twice, must not take away
    // the new subscriber.
    unsubscribeOld();
    unsubscribeOld();
    pauseAndResume();
    EXPECT_EQ(heard, (std::vector<std::string>{"new:pause", "new:resume"}));

    heard.clear();
    unsubscribeNew();
    pauseAndResume();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace Tavlin::Core
