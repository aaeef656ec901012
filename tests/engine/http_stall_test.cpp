// A transfer that moves no byte for the stall time ends with an error, by the service's clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/Http.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

// A loopback listener that never accepts: connections are made, nothing is ever answered.
class SilentHost {
  public:
    SilentHost() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
              ::listen(fd_, 8) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
    }
    ~SilentHost() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    const std::string& url() const { return url_; }

  private:
    int fd_ = -1;
    bool ok_ = false;
    std::string url_;
};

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
        const auto request = post ? http.post(host.url(), "a=b") : http.get(host.url());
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
