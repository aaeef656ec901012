/*
 * Runs HTTP transfers over one curl multi handle. Starting a request builds an easy handle whose
 * callbacks write straight into the WebRequest, and running_ holds a shared pointer that keeps the
 * request alive while curl has raw pointers to it. Each poll lets curl move data, then takes out
 * the transfers that ended or stalled and marks them done. Requests that could not start wait in a
 * separate list, so their failure also shows up at a poll. Whatever takes a transfer out of
 * running_ also removes its easy handle from the multi handle, which must happen before the
 * request's destructor frees it.
 */
#include "engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

void globalInit() {
    // A function-local static runs its initializer once, however many services are made, and
    // curl's global set-up has to come before its other calls.
    static const bool once = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)once;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 0x7F can be.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's buffer. Line ends are stripped at the back, since curl
// hands over header lines with their CR and LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

double SteadyRealTime::secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// ---- one transfer

WebRequest::~WebRequest() {
    // The handle goes first because curl keeps a pointer to the header list and does not copy it.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (sendHeaders_) curl_slist_free_all(static_cast<curl_slist*>(sendHeaders_));
}

void WebRequest::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // owner_ is set only while the transfer is running, so disposing of a finished one just sets
    // the flag. Done stays false for a transfer aborted here.
    if (owner_) owner_->detach(*this);
}

std::size_t WebRequest::onBody(char* data, std::size_t size, std::size_t n, void* self) {
    static_cast<WebRequest*>(self)->body_.append(data, size * n);
    // Returning any other count would make curl abort the transfer.
    return size * n;
}

std::size_t WebRequest::onHeader(char* data, std::size_t size, std::size_t n, void* self) {
    auto& r = *static_cast<WebRequest*>(self);
    const std::string_view line = trim(std::string_view(data, size * n));
    if (line.starts_with("HTTP/")) {
        // A new status line (after a 100 Continue, say) starts the headers afresh.
        r.headers_.clear();
        r.headers_["STATUS"] = std::string(line);
        const auto blank = line.find(' ');
        // Reads the digits after the first blank: "HTTP/1.1 404 Not Found" goes 4, 40, 404. A line
        // without a blank leaves 0.
        r.status_ = 0;
        if (blank != std::string_view::npos)
            for (std::size_t i = blank + 1;
                 i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
                r.status_ = r.status_ * 10 + (line[i] - '0');
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon, so a value such as "10:20:30" stays whole. A repeated header
        // overwrites the earlier value, and lower-casing the name keeps it from colliding with
        // "STATUS".
        r.headers_[lower(trim(line.substr(0, colon)))] = std::string(trim(line.substr(colon + 1)));
    }
    return size * n;
}

// The progress callback is declared with std::int64_t, so the header needs no curl types.
// curl_easy_setopt takes it through varargs, where a mismatch might go unnoticed by the compiler.
static_assert(std::is_same_v<curl_off_t, std::int64_t>);

int WebRequest::onProgress(void* self, std::int64_t, std::int64_t down, std::int64_t, std::int64_t up) {
    auto& r = *static_cast<WebRequest*>(self);
    // Curl also calls this when nothing has moved, so the stall clock restarts only when a count
    // changed.
    if (down != r.down_ || up != r.up_) {
        r.down_ = down;
        r.up_ = up;
        if (r.owner_) r.lastMoved_ = r.owner_->realTime();
    }
    // Anything but zero could abort the transfer.
    return 0;
}

namespace {
double g_stallSeconds = HttpService::kDefaultStallSeconds;
}

double HttpService::stallSeconds() {
    return g_stallSeconds;
}

void HttpService::setStallSeconds(double seconds) {
    // One value for all services, read afresh at each poll, so a change also affects transfers
    // already running.
    g_stallSeconds = seconds > 0 ? seconds : kDefaultStallSeconds;
}

// ---- the service

HttpService& HttpService::current() {
    return Engine::current().service<HttpService>();
}

HttpService::HttpService() : clock_(std::make_shared<SteadyRealTime>()) {
    globalInit();
    multi_ = curl_multi_init();
    if (multi_)
        curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
}

HttpService::~HttpService() {
    // The running easy handles have to leave the multi handle before it is cleaned up.
    shutdown();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpService::shutdown() {
    auto running = std::move(running_);
    running_.clear();
    for (auto& r : running) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
        // Callers may hold the request longer than the service lives; without an owner, a later
        // dispose() does not reach back here.
        r->owner_ = nullptr;
        if (!r->done_ && r->error_.empty()) r->error_ = "the network service stopped";
        r->done_ = true;
    }
    failedToStart_.clear();
}

void HttpService::setRealTimeSource(std::shared_ptr<RealTimeSource> clock) {
    // Null brings back a fresh steady clock. The stamps in lastMoved_ are compared with this
    // source, so a swap belongs before transfers start.
    clock_ = clock ? std::move(clock) : std::make_shared<SteadyRealTime>();
}

std::shared_ptr<WebRequest> HttpService::post(std::string url, std::string body, const HttpHeaders& headers) {
    return start(std::move(url), &body, headers);
}

std::shared_ptr<WebRequest> HttpService::get(std::string url, const HttpHeaders& headers) {
    return start(std::move(url), nullptr, headers);
}

// A null body makes a GET; otherwise the string is moved into the request, an empty one included.
std::shared_ptr<WebRequest> HttpService::start(std::string url, std::string* body,
                                               const HttpHeaders& headers) {
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->url_ = std::move(url);
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        r->error_ = "cannot start a transfer";
        failedToStart_.push_back(r);
        if (easy) curl_easy_cleanup(easy);
        return r;
    }
    r->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Curl writes here for as long as the handle lives and expects CURL_ERROR_SIZE (256) bytes, so
    // the array must not shrink.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, r.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Curl leaves progress callbacks off by default, and without them lastMoved_ would not advance
    // and long transfers would count as stalled.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequest::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, r.get());
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before a body.
    if (body) list = curl_slist_append(list, "Expect:");
    r->sendHeaders_ = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (body) {
        // Moved before its pointer is given to curl, which does not copy POSTFIELDS. The explicit
        // size lets a body contain zero bytes.
        r->sendBody_ = std::move(*body);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->sendBody_.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r->sendBody_.size()));
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        // The easy handle stays in the request and is freed by its destructor; owner_ remains
        // null.
        r->error_ = "cannot start a transfer";
        failedToStart_.push_back(r);
        return r;
    }
    r->owner_ = this;
    // The stall time counts from the start, so a server that sends nothing is caught too.
    r->lastMoved_ = realTime();
    running_.push_back(r);
    return r;
}

void HttpService::detach(WebRequest& r) {
    r.owner_ = nullptr;
    if (r.easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r.easy_));
    // Comes last, as it may drop the service's final hold on the request.
    std::erase_if(running_, [&](const auto& p) { return p.get() == &r; });
}

void HttpService::poll() {
    // Handled before the early return below, or a failed start would go unreported while nothing
    // else runs.
    if (!failedToStart_.empty()) {
        for (auto& r : failedToStart_) r->done_ = true;
        failedToStart_.clear();
    }
    if (running_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Handle and result are copied out first, because removing the handle invalidates msg.
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        const auto it =
            std::find_if(running_.begin(), running_.end(), [&](const auto& p) { return p->easy_ == easy; });
        curl_multi_remove_handle(multi, easy);
        if (it == running_.end()) continue;
        std::shared_ptr<WebRequest> r = *it;
        running_.erase(it);
        r->owner_ = nullptr;
        if (result != CURLE_OK) {
            r->error_ =
                r->errorBuffer_[0] ? std::string(r->errorBuffer_) : std::string(curl_easy_strerror(result));
            if (r->error_.empty()) r->error_ = "transfer failed";
        }
        r->done_ = true;
    }
    // What moved was read above; a transfer that has moved nothing for too long ends here.
    const double now = realTime();
    for (std::size_t i = 0; i < running_.size();) {
        std::shared_ptr<WebRequest> r = running_[i];
        // With a limit of 60, a transfer idle for exactly 60 seconds goes on and one idle for 60.5
        // ends. After a removal i stays put, since the next entry has slid into its place.
        if (now - r->lastMoved_ <= stallSeconds()) {
            ++i;
            continue;
        }
        curl_multi_remove_handle(multi, static_cast<CURL*>(r->easy_));
        running_.erase(running_.begin() + std::ptrdiff_t(i));
        r->owner_ = nullptr;
        r->error_ =
            r->status_ == 0 && r->body_.empty() ? "no answer from the server" : "the transfer stalled";
        r->done_ = true;
    }
}

void HttpService::waitForActivity(int milliseconds) {
    if (running_.empty() || milliseconds <= 0) return;
    int events = 0;
    // Merely waits; the finished requests are marked by the next poll().
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, &events);
}

// Works byte by byte: a space (0x20) becomes %20 and a UTF-8 "é" becomes %C3%A9. A slash is
// encoded as well, so pass single components and not a whole URL. The bytes are taken as unsigned
// so that the shift yields an index from 0 to 15.
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace engine
