#pragma once
// The engine's HTTP facility over libcurl's multi interface. Transfers move only when the
// platform phase polls them (non-blocking; no threads of our own), and a request reports its
// result on the frame its transfer ends. TLS peers are always verified; only http and https
// are spoken, and redirects are not followed.
//
//   auto r = engine::HttpService::current().post(url, body, {{"content-type", "application/json"}});
//   ... frames later: if (r->isDone() && r->error().empty()) use(r->text());
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace engine {

// Seconds of real time since a start, for network time-outs. The game never reads the wall
// clock itself: the HTTP service owns the source and tests replace it with one they step.
class RealTimeSource {
  public:
    virtual ~RealTimeSource() = default;
    virtual double secondsSinceStart() const = 0;
};

// The machine's monotonic clock, from when the source was made.
class SteadyRealTime : public RealTimeSource {
  public:
    double secondsSinceStart() const override;

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time that moves only when told to.
class SteppedRealTime : public RealTimeSource {
  public:
    explicit SteppedRealTime(double start = 0.0) : now_(start) {}
    double secondsSinceStart() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }

  private:
    double now_;
};

using HttpHeaders = std::map<std::string, std::string, std::less<>>;

class HttpService;

// One transfer. Reply headers are keyed in lower case; the status line stands under "STATUS".
class WebRequest {
  public:
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Empty when the transfer worked (an HTTP error status is not a transfer error).
    const std::string& error() const { return error_; }
    const std::string& text() const { return body_; }
    const HttpHeaders& responseHeaders() const { return headers_; }
    // 0 until a status line arrived.
    int statusCode() const { return status_; }
    // Aborts a running transfer; it then never finishes.
    void dispose();
    bool disposed() const { return disposed_; }

  private:
    friend class HttpService;
    WebRequest() = default;
    static std::size_t onBody(char* data, std::size_t size, std::size_t n, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* self);
    static int onProgress(void* self, std::int64_t downTotal, std::int64_t down, std::int64_t upTotal,
                          std::int64_t up);

    HttpService* owner_ = nullptr;
    void* easy_ = nullptr;
    void* sendHeaders_ = nullptr;
    std::string url_;
    std::string sendBody_;
    std::string body_;
    std::string error_;
    HttpHeaders headers_;
    int status_ = 0;
    bool done_ = false;
    bool disposed_ = false;
    char errorBuffer_[256] = {};
    // When a byte last moved either way, by the service's clock, and the counts then.
    double lastMoved_ = 0;
    std::int64_t down_ = 0, up_ = 0;
};

class HttpService : public Service {
  public:
    // Transfers to one host at a time; more wait their turn.
    static constexpr long kMaxHostConnections = 8;
    // A host that takes this long to accept, or a transfer that moves no byte for this long (real
    // time, by this service's clock), ends the transfer with an error: no wait is without an end.
    static constexpr long kConnectSeconds = 30;
    static constexpr double kDefaultStallSeconds = 60;
    static double stallSeconds();
    // For the program's tests (the environment); a value of 0 or less restores the default.
    static void setStallSeconds(double seconds);
    static HttpService& current();
    HttpService();
    ~HttpService() override;
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // A body makes it a POST. A transfer that cannot start finishes at the next poll with an error.
    std::shared_ptr<WebRequest> post(std::string url, std::string body, const HttpHeaders& headers = {});
    std::shared_ptr<WebRequest> get(std::string url, const HttpHeaders& headers = {});

    // Transfers started and not yet finished.
    std::size_t inFlight() const { return running_.size(); }
    // Outside the frame only (a command's own loop): waits up to `milliseconds` for network
    // activity on the running transfers; returns at once when there are none.
    void waitForActivity(int milliseconds);

    double realTime() const { return clock_->secondsSinceStart(); }
    void setRealTimeSource(std::shared_ptr<RealTimeSource> clock);
    const std::shared_ptr<RealTimeSource>& realTimeSource() const { return clock_; }

    // Moves the transfers and finishes those that ended.
    void poll();
    void platformPhase() override { poll(); }
    void shutdown() override;

  private:
    friend class WebRequest;
    std::shared_ptr<WebRequest> start(std::string url, std::string* body, const HttpHeaders& headers);
    void detach(WebRequest& r);

    void* multi_ = nullptr;
    std::shared_ptr<RealTimeSource> clock_;
    std::vector<std::shared_ptr<WebRequest>> running_;
    std::vector<std::shared_ptr<WebRequest>> failedToStart_;
};

// RFC 3986 percent-encoding: every byte but the unreserved ones as %XX (upper-case hex).
std::string PercentEncode(std::string_view text);

}  // namespace engine
