#pragma once
// A loopback HTTP server on an ephemeral port for the backend client's tests: scripted replies
// per path (status, body, delay, a hang until released, a connection closed mid-reply), and a
// log of every request it received. It serves on its own threads; the client under test polls
// as the game does.
//
//   hftest::FakeBackend backend;
//   backend.reply("/base/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
//   ... point the client at backend.url() + "/base" ...
//   EXPECT_EQ(backend.count("/api/time"), 1u);
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}
namespace engine {
class Engine;
}

namespace hftest {

struct FakeReply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
    double delaySeconds = 0;       // real seconds before the reply
    bool hang = false;             // no reply until releaseHangs() (or the server stops)
    bool closeConnection = false;  // the headers promise more than is sent, then the line drops
};

struct LoggedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string target;                          // the path with its query, as sent
};

class FakeBackend {
  public:
    // With `selfSignedTls`, https with a certificate made for the run that nobody trusts.
    explicit FakeBackend(bool selfSignedTls = false);
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" ("https://..." with TLS)
    std::string url() const;
    // A backend settings file's text pointing at this fake: the services under "/base" with fake
    // library keys, and with `withClient` the game client under "/zentro/" too; loopback allowed.
    std::string settingsText(bool withClient = true) const;

    // Every later request to the path gets this reply (after any queued once-replies); it
    // replaces a function set with respond().
    void reply(const std::string& path, FakeReply r);
    // The next request to the path gets this one; queued in order.
    void replyOnce(const std::string& path, FakeReply r);
    // Every later request to the path is answered by the function (after any queued once-replies),
    // on the server's thread, with the request as received.
    using Responder = std::function<FakeReply(const LoggedRequest&)>;
    void respond(const std::string& path, Responder responder);
    // Standing replies for the backend services under `base` ("/api"): handshake at /base, time,
    // configuration, user create and login, friends, device, user state, inbox, leaderboards,
    // rewards, blobs and cloud identity. Fake ids and tokens only.
    void serveServices(const std::string& base = "/api");
    // Standing replies for the game client's own paths under `base` (login, device, inbox,
    // boards); fake ids and tokens only.
    void serveZentro(const std::string& base = "/zentro");
    // The inbox under `base` answers these entries (JSON object texts) in its "messages" list.
    void serveInbox(const std::vector<std::string>& entries, const std::string& base = "/zentro");
    // A user state under `base` kept by the fake: "user/state/load" answers it (nothing until one
    // is stored), "user/state/update" and "user/state/resolve" store the sent table under a new
    // version when they name the current one, else answer the conflict. `data` is a JSON object
    // text; an empty `version` starts with no state.
    void serveCloudProfile(const std::string& version = "", const std::string& data = "{}",
                           const std::string& base = "/zentro");
    struct CloudState {
        std::string version;
        std::string data;  // JSON object text
        int writes = 0;
    };
    CloudState cloudState() const;
    // Hung requests answer now with their scripted reply.
    void releaseHangs();

    std::vector<LoggedRequest> requests() const;
    std::size_t count(const std::string& path) const;
    // Requests whose handler has started and not returned.
    std::size_t inHandler() const;

  private:
    FakeReply next(const LoggedRequest& request);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, FakeReply> standing_;
    std::map<std::string, std::deque<FakeReply>> once_;
    std::map<std::string, Responder> responders_;
    std::vector<LoggedRequest> log_;
    std::size_t inHandler_ = 0;
    std::uint64_t releaseGeneration_ = 0;
    CloudState cloud_;
    bool stopping_ = false;
};

// Steps frames, letting the network move between them (real waits of a few milliseconds),
// until the predicate holds; false when `wallLimit` of real time passed first.
bool pumpUntil(engine::Engine& eng, const std::function<bool()>& pred,
               std::chrono::milliseconds wallLimit = std::chrono::seconds(5));

}  // namespace hftest
