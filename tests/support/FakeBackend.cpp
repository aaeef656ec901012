#include "support/FakeBackend.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cctype>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Http.h"

namespace hftest {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A throw-away certificate for 127.0.0.1, signed by its own key.
std::unique_ptr<httplib::Server> makeTlsServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

}  // namespace

FakeBackend::FakeBackend(bool selfSignedTls)
    : server_(selfSignedTls ? makeTlsServer() : std::make_unique<httplib::Server>()), tls_(selfSignedTls) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        FakeReply r;
        std::uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            LoggedRequest logged{req.method, req.path, req.body, {}};
            for (const auto& [name, value] : req.headers) logged.headers[lower(name)] = value;
            log_.push_back(std::move(logged));
            ++inHandler_;
            r = next(req.path);
            generation = releaseGeneration_;
        }
        changed_.notify_all();
        {
            std::unique_lock<std::mutex> lock(mutex_);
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
            res.set_content_provider(body.size() * 10, r.contentType,
                                     [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         sink.write(body.data(), body.size() / 2);
                                         return true;
                                     });
            return;
        }
        res.set_content(r.body, r.contentType.c_str());
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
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

void FakeBackend::reply(const std::string& path, FakeReply r) {
    std::lock_guard<std::mutex> lock(mutex_);
    standing_[path] = std::move(r);
}

void FakeBackend::replyOnce(const std::string& path, FakeReply r) {
    std::lock_guard<std::mutex> lock(mutex_);
    once_[path].push_back(std::move(r));
}

void FakeBackend::releaseHangs() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++releaseGeneration_;
    }
    changed_.notify_all();
}

FakeReply FakeBackend::next(const std::string& path) {
    if (auto it = once_.find(path); it != once_.end() && !it->second.empty()) {
        FakeReply r = std::move(it->second.front());
        it->second.pop_front();
        return r;
    }
    if (auto it = standing_.find(path); it != standing_.end()) return it->second;
    return FakeReply{404, "not found", "text/plain"};
}

std::vector<LoggedRequest> FakeBackend::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::size_t FakeBackend::count(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : log_) n += r.path == path;
    return n;
}

std::size_t FakeBackend::inHandler() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inHandler_;
}

}  // namespace hftest

namespace hftest {

bool pumpUntil(engine::Engine& eng, const std::function<bool()>& pred, std::chrono::milliseconds wallLimit) {
    const auto end = std::chrono::steady_clock::now() + wallLimit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        eng.step();
        if (pred()) return true;
        if (auto* http = eng.findService<engine::HttpService>()) http->waitForActivity(5);
    }
    return true;
}

}  // namespace hftest
