// A transfer that moves no byte for the stall time ends with an error, by the service's clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Http.h"
#include "support/EngineFixture.h"
#include "support/SilentHost.h"

namespace hftest {
namespace {

class HttpStallTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        clock_ = std::make_shared<engine::SteppedRealTime>(1.0);
        engine::HttpService::current().setRealTimeSource(clock_);
    }
    // Polls for a while of wall time without moving the service's clock.
    void pollAWhile(engine::HttpService& http) {
        for (int i = 0; i < 20; ++i) {
            http.waitForActivity(5);
            http.poll();
        }
    }
    std::shared_ptr<engine::SteppedRealTime> clock_;
};

TEST_F(HttpStallTest, ATransferWithNoAnswerEndsAfterTheStallTimeAndNotBefore) {
    SilentHost host;
    ASSERT_TRUE(host.ok());
    auto& http = engine::HttpService::current();
    for (const bool post : {false, true}) {
        const auto request = post ? http.post(host.url() + "/x", "a=b") : http.get(host.url() + "/x");
        pollAWhile(http);
        clock_->advance(engine::HttpService::kDefaultStallSeconds - 1);
        pollAWhile(http);
        EXPECT_FALSE(request->isDone()) << "still within the stall time";
        clock_->advance(2);
        http.poll();
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), "no answer from the server");
        EXPECT_EQ(http.inFlight(), 0u);
    }
}

}  // namespace
}  // namespace hftest
