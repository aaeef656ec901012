/*
 * Answers HTTP requests on server threads from replies that the test scripts on its own thread.
 * Each request is logged, matched to a reply by its path, held back if the reply asks for a delay
 * or a hang, and then sent. One mutex guards the scripts, the log, the counters and the stored
 * user state, and one condition variable wakes held requests on release or shutdown. The serve
 * functions only fill in scripts for groups of paths, so a later call for the same path replaces
 * an earlier one. pumpUntil is the client's side: it steps the engine until the awaited result
 * shows up.
 */
#include "support/FakeBackend.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Http.h"

namespace hftest {
namespace {

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // above 127 can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A throw-away certificate for 127.0.0.1, signed by its own key.
std::unique_ptr<httplib::Server> makeTlsServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now for 3600 seconds, one hour, so a single run has to finish within that time.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed. The signature
    // covers all the fields, so signing has to stay the last step.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    // The server's TLS context holds its own references by now, so these calls drop only the local
    // ones.
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

}  // namespace

FakeBackend::FakeBackend(bool selfSignedTls)
    : server_(selfSignedTls ? makeTlsServer() : std::make_unique<httplib::Server>()), tls_(selfSignedTls) {
    // Runs on a worker thread for each request. The lock is taken twice, once to log and choose
    // the reply and once to wait, so that other requests and the test can get in between.
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        FakeReply r;
        std::uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            LoggedRequest logged{req.method, req.path, req.body, {}, req.target};
            // HTTP header names ignore case, so they are stored in lower case for simple lookups.
            // If a name is repeated, the last value stays.
            for (const auto& [name, value] : req.headers) logged.headers[lower(name)] = value;
            // Logged before any waiting, so requests() and count() already include a request that
            // is still hanging.
            log_.push_back(logged);
            ++inHandler_;
            r = next(logged);
            // Remembered under the same lock that chose the reply. A releaseHangs() that comes
            // before the wait below then still changes the number, and the request does not sleep
            // through it.
            generation = releaseGeneration_;
        }
        changed_.notify_all();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A hang ends on release or shutdown. A delay ends early only on shutdown, so
            // releaseHangs() does not shorten it.
            if (r.hang)
                changed_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
            else if (r.delaySeconds > 0)
                changed_.wait_for(lock, std::chrono::duration<double>(r.delaySeconds),
                                  [&] { return stopping_; });
            --inHandler_;
        }
        changed_.notify_all();
        res.status = r.status;
        if (r.closeConnection) {
            // Promises ten times the body, sends half of it, then gives up: the line drops.
            const std::string body = r.body.empty() ? std::string(64, 'x') : r.body;
            // With an empty scripted body, 64 bytes stand in: the header promises 640 and 32 are
            // sent.
            res.set_content_provider(body.size() * 10, r.contentType,
                                     [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The second call comes with a non-zero offset. Returning
                                         // false there makes the server give up the reply and drop
                                         // the connection.
                                         if (offset > 0) return false;
                                         sink.write(body.data(), body.size() / 2);
                                         return true;
                                     });
            return;
        }
        res.set_content(r.body, r.contentType.c_str());
    };
    // The pattern matches every path, so unscripted GET and POST requests are logged too and get
    // the 404 from next().
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // A hung or delayed request keeps its worker thread, so several threads are needed for other
    // requests to be answered meanwhile.
    server_->new_task_queue = [] { return new httplib::ThreadPool(16); };
    // Replies go out at once and connections are kept for many requests, as a real server would.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(100000);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake backend cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing before the loop runs, so the loop must be running before anyone can stop it.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Held requests must be woken before the join: the server loop waits for its workers when it ends,
// and a handler still hanging would keep it from ending.
FakeBackend::~FakeBackend() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeBackend::url() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// Each piece ends with its own comma, so the client part can be left out and the text is still
// valid JSON.
std::string FakeBackend::settingsText(bool withClient) const {
    std::string text = R"({"server_url": ")" + url() + R"(/base", )";
    if (withClient)
        text +=
            R"("zentro_url": ")" + url() + R"(/zentro/", "zentro_app_key": "0123456789abcdef0123456789abcdef",
  "zentro_app_secret": "fake-zentro-secret", )";
    return text + R"("library_app_key": "fake-app-key", "library_secret_hex": "0102030405060708",
  "library_control_hex": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf", "allow_insecure_loopback": true})";
}

void FakeBackend::reply(const std::string& path, FakeReply r) {
    std::lock_guard<std::mutex> lock(mutex_);
    // next() looks at functions before standing replies, so a function left here would hide the
    // new reply.
    responders_.erase(path);
    standing_[path] = std::move(r);
}

void FakeBackend::replyOnce(const std::string& path, FakeReply r) {
    std::lock_guard<std::mutex> lock(mutex_);
    once_[path].push_back(std::move(r));
}

void FakeBackend::releaseHangs() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A counter instead of a flag: it frees the requests hanging now, while a later one
        // records the new number and hangs until the next release.
        ++releaseGeneration_;
    }
    changed_.notify_all();
}

void FakeBackend::respond(const std::string& path, Responder responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responders_[path] = std::move(responder);
}

// The caller must hold mutex_. The order is queued replies, then the function, then the standing
// reply, then 404. A function runs with the mutex held, so it must not call reply(), requests() or
// other members that lock it again.
FakeReply FakeBackend::next(const LoggedRequest& request) {
    const std::string& path = request.path;
    if (auto it = once_.find(path); it != once_.end() && !it->second.empty()) {
        FakeReply r = std::move(it->second.front());
        it->second.pop_front();
        return r;
    }
    if (auto it = responders_.find(path); it != responders_.end()) return it->second(request);
    if (auto it = standing_.find(path); it != standing_.end()) return it->second;
    return FakeReply{404, "not found", "text/plain"};
}

void FakeBackend::serveServices(const std::string& base) {
    const std::string user =
        R"({"id":4242,"name":"Fake Player","alias":"fake-alias","hasapp":true,)"
        R"("services":[{"type":"guid","id":"fake-guid-1","token":"fake-guid-token","primary":true}]})";
    const std::string login = R"({"login":{"user":)" + user + R"(,"session_id":"fake-session-0001"}})";
    reply("/base/handshake", {200, R"({"address":")" + url() + base + R"("})"});
    // The backend's clock: the moment the request arrived, in whole seconds.
    respond(base + "/time", [](const LoggedRequest&) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return FakeReply{
            200, R"({"utc":)" +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + "}"};
    });
    reply(base + "/app_config/get",
          {200,
           R"({"resources":[{"resource_name":"VersionNumber","resource_version":"7",)"
           R"("key_values":{"versionNumberAndroid":"1.0.0","WeaponDLCVersion":"3","WeaponDLCRevision":"1"}},)"
           R"({"resource_name":"Tuning","resource_version":"2","key_values":{"spawn":"fast"}}]})"});
    reply(base + "/user/login/create", {200, R"({"user":)" + user + "}"});
    reply(base + "/user/login/login", {200, login});
    reply(base + "/user/login/friendslist", {200, R"({"friends":[]})"});
    reply(base + "/device/set", {200, "{}"});
    reply(base + "/device/register/apn", {200, "{}"});
    reply(base + "/user/state/load", {200, R"({"state":{"version":"v1","data":{"coins":10}}})"});
    reply(base + "/user/state/update", {200, R"({"state":{"version":"v2"}})"});
    reply(
        base + "/inbox/get",
        {200,
         R"({"messages":[{"guid":"m-1","type":1,"msg_id":5,"data":{"text":"hello"}},{"guid":"m-2","type":2}]})"});
    reply(base + "/leaderboards/post",
          {200, R"({"submissions":[{"name":"distance","rank":3,"highscore":true,"score":5395}]})"});
    reply(base + "/leaderboards/get",
          {200, R"({"leaderboard":[{"user_id":4242,"score":5395,"alias":"fake-alias","rank":3}],)"
                R"("meta":{"reset_time":"2030-01-01T00:00:00Z","reset_seconds":3600}})"});
    reply(base + "/reward/award", {200, R"({"items":[{"type":1,"amount":100}]})"});
    reply(base + "/aws/login",
          {200, R"({"aws_creds":{"IdentityId":"fake-identity","Token":"fake-identity-token"},)"
                R"("aws_role_arn":"arn:fake:role"})"});
    reply(base + "/blob/get", {200, R"({"blobs":[{"path":"fake/blob","id":1}]})"});
}

// The entries are joined with commas and not checked, so each must be a complete JSON object; none
// at all gives an empty list. It replaces the standing inbox reply under the same base, so call it
// after serveServices() or serveZentro().
void FakeBackend::serveInbox(const std::vector<std::string>& entries, const std::string& base) {
    std::string list;
    for (const std::string& e : entries) list += (list.empty() ? "" : ",") + e;
    reply(base + "/inbox/get", {200, R"({"messages":[)" + list + "]}"});
}

void FakeBackend::serveCloudProfile(const std::string& version, const std::string& data,
                                    const std::string& base) {
    {
        // The inner block releases the lock before respond(), which takes the same mutex.
        std::lock_guard lock(mutex_);
        cloud_ = CloudState{version, data, 0};
    }
    // Responders run under the fake's lock.
    respond(base + "/user/state/load", [this](const LoggedRequest&) {
        if (cloud_.version.empty()) return FakeReply{200, "{}"};
        return FakeReply{200,
                         R"({"state":{"version":")" + cloud_.version + R"(","data":)" + cloud_.data + "}}"};
    });
    // Shared by update and resolve. A client that got a conflict can therefore resolve it by
    // sending its table again with the version named in the conflict.
    const Responder write = [this](const LoggedRequest& r) {
        // With exceptions turned off, a malformed body gives a discarded value that is not an
        // object, and so ends in the "no state" answer below.
        const nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
        const nlohmann::json* state = nullptr;
        if (body.is_object() && body.contains("msg") && body["msg"].is_object() &&
            body["msg"].contains("state"))
            state = &body["msg"]["state"];
        // The HTTP status stays 200 here and for a conflict; the client has to read the failure
        // from the body.
        if (!state || !state->is_object())
            return FakeReply{200, R"({"error":{"code":400,"message":"no state"}})"};
        const std::string sent = state->value("version", "");
        // While nothing is stored, any version is accepted. After that a missing version counts as
        // empty and conflicts. A conflict changes neither the stored state nor the write count.
        if (!cloud_.version.empty() && sent != cloud_.version)
            return FakeReply{
                200, R"({"conflict":{"version":")" + cloud_.version + R"(","data":)" + cloud_.data + "}}"};
        ++cloud_.writes;
        // The first accepted write gives fake-v101, the second fake-v102, so each write makes the
        // version before it stale.
        cloud_.version = "fake-v" + std::to_string(cloud_.writes + 100);
        // A state without data replaces the stored table with an empty one; nothing is merged.
        cloud_.data = state->contains("data") ? (*state)["data"].dump() : "{}";
        return FakeReply{200, R"({"state":{"version":")" + cloud_.version + R"("}})"};
    };
    respond(base + "/user/state/update", write);
    respond(base + "/user/state/resolve", write);
}

FakeBackend::CloudState FakeBackend::cloudState() const {
    std::lock_guard lock(mutex_);
    return cloud_;
}

void FakeBackend::serveZentro(const std::string& base) {
    const std::string login =
        R"({"alias":"fake-alias","user_id":4242,"name":"Fake Player","session_id":"fake-zentro-session"})";
    // A social login gets its own session, so a test can tell which login a request rode on.
    const std::string social =
        R"({"alias":"fake-alias","user_id":4242,"name":"Fake Player","session_id":"fake-zentro-social-session"})";
    respond(base + "/user/login", [login, social](const LoggedRequest& r) {
        // This is a plain text search, so the body must hold the pair without spaces around the
        // colon to count as social.
        const bool isSocial = r.body.find(R"("type":"facebook")") != std::string::npos;
        return FakeReply{200, R"({"login":)" + (isSocial ? social : login) + "}"};
    });
    reply(base + "/user/bind", {200, R"({"facebook":{"id":"fake-fb-1"},"bind":)" + login + "}"});
    reply(base + "/device/set", {200, R"({"status":"ok"})"});
    reply(base + "/device/register/apn", {200, R"({"status":"ok"})"});
    reply(base + "/inbox/get", {200, R"({"messages":[]})"});
    reply(base + "/inbox/set_message_read", {200, "{}"});
    reply(base + "/leaderboards/post", {200, R"({"status":"ok"})"});
    reply(base + "/leaderboards/get",
          {200,
           R"({"status":"ok","leaderboard":[{"alias":"fake-alias","score":300,"user_id":4242,"rank":3}]})"});
    // The second friend carries fake-fb-1, the id that the bind reply gives the player, and the
    // third has neither the app nor a linked login.
    reply(base + "/user/friends",
          {200, R"({"status":"ok","friends":[{"alias":"pal","user_id":7,"hasapp":true,)"
                R"("auths":[{"auth_type":"facebook","auth_id":"fake-fb-7"}]},)"
                R"({"alias":"me elsewhere","user_id":8,"hasapp":true,)"
                R"("auths":[{"auth_type":"facebook","auth_id":"fake-fb-1"}]},)"
                R"({"alias":"lurker","user_id":9,"hasapp":false,"auths":[]}]})"});
}

// Returns a copy, so the test can read it while server threads go on adding to the log.
std::vector<LoggedRequest> FakeBackend::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::size_t FakeBackend::count(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    // The logged path has no query, so a request for /x?a=1 counts for "/x".
    for (const auto& r : log_) n += r.path == path;
    return n;
}

// The number drops when the waiting is over, just before the reply is sent, so zero does not mean
// that the client has received its answer.
std::size_t FakeBackend::inHandler() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inHandler_;
}

}  // namespace hftest

namespace hftest {

// A condition that already holds costs no frame. The limit counts real time on a steady clock, not
// engine time, and is checked before each step, so the last step may run slightly past it.
bool pumpUntil(engine::Engine& eng, const std::function<bool()>& pred, std::chrono::milliseconds wallLimit) {
    const auto end = std::chrono::steady_clock::now() + wallLimit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        eng.step();
        // Checked again straight after the step, so a result that is already there does not cost
        // another network wait.
        if (pred()) return true;
        if (auto* http = eng.findService<engine::HttpService>()) http->waitForActivity(5);
    }
    return true;
}

}  // namespace hftest
