/*
 * Carries one backend call from its arguments to its outcome. Begin stamps the start time, and the
 * first Complete stores the end time, status and response before it runs the callback, which can
 * therefore query the finished request. RequestStatus takes its error from a code, an error
 * dictionary or the header line, and the header supplies one only where none is set. IsSuccessful
 * and RunTime are worked out from these fields when asked.
 */
#include "backend/Request.h"

#include <charconv>
#include <cstdio>

#include "backend/Helpers.h"
#include "engine/Http.h"

namespace Tavlin::Ombrel {
namespace {

std::string boolText(bool b) {
    return b ? "True" : "False";
}

std::string floatText(float f) {
    char buf[32];
    // Six significant digits at most, so 1234567 prints as 1.23457e+06, which fits the buffer
    // easily.
    std::snprintf(buf, sizeof buf, "%g", double(f));
    return buf;
}

}  // namespace

bool IsErrorMember(std::int64_t code) {
    return engine::enumTable<Error>().byValue(code) != nullptr;
}

float RealTimeSinceStart() {
    // Without a running engine the clock reads 0, so requests can still be created and completed.
    if (!engine::Engine::hasCurrent()) return 0.0f;
    return float(engine::HttpService::current().realTime());
}

// ---- status

RequestStatus::RequestStatus(Error error, std::string description)
    : OmbrelError(error), Description(std::move(description)) {}

RequestStatus::RequestStatus(std::string description)
    : OmbrelError(Error::Unknown), Description(std::move(description)) {}

RequestStatus::RequestStatus(const hf::VariantDict& error) {
    if (const hf::Variant* code = error.find("code"); code && code->isNumber()) {
        std::int32_t value = 1000;
        Helpers::TryGetTypedValue<std::int32_t>(error, "code", 1000, value);
        // Only a number that names a member of Error is cast; any other becomes Unknown, so no
        // value outside the enum gets in.
        OmbrelError = IsErrorMember(value) ? static_cast<Error>(value) : Error::Unknown;
    }
    if (const hf::Variant* message = error.find("message"); message && message->isString())
        Description = message->asString();
}

void RequestStatus::SetStatusFromHeader(std::string_view header) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= header.size()) {
        // Splits at the first character of s_separator. If that is a blank, "HTTP/1.1 404 Not
        // Found" gives four parts, and the second, 404, is the code. Two separators in a row give
        // an empty part between them.
        const std::size_t blank = header.find(s_separator[0], at);
        const std::size_t end = blank == std::string_view::npos ? header.size() : blank;
        parts.push_back(header.substr(at, end - at));
        if (blank == std::string_view::npos) break;
        at = blank + 1;
    }
    if (parts.size() < 2) return;
    std::int32_t code = 0;
    const std::string_view word = parts[1];
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), code);
    // The whole word must be a number; "404x" or an empty word gives 0.
    HttpStatusCode = (ec == std::errc() && ptr == word.data() + word.size()) ? code : 0;
    // An error that is already set says more than the bare code, so it is kept.
    if (HttpStatusCode >= 400 && OmbrelError == Error::None) OmbrelError = Error::HTTPUnhandled;
}

std::string RequestStatus::ToString() const {
    return "[RequestStatus: HttpStatusCode=" + std::to_string(HttpStatusCode) +
           ", OmbrelError=" + engine::name(OmbrelError) + ", Description=" + Description.value_or("") + "]";
}

// ---- request

Request::Request(std::string url) : URL(std::move(url)) {}
Request::Request(std::string url, std::shared_ptr<User> u) : URL(std::move(url)), user(std::move(u)) {}
Request::Request(std::string url, Callback onComplete)
    : URL(std::move(url)), m_onCompleteCallback(std::move(onComplete)) {}
Request::Request(std::string url, std::shared_ptr<User> u, Callback onComplete)
    : URL(std::move(url)), user(std::move(u)), m_onCompleteCallback(std::move(onComplete)) {}

void Request::SetArgument(std::string key, hf::Variant value) {
    m_requestData.set(std::move(key), std::move(value));
}

void Request::Begin() {
    StartTime = RealTimeSinceStart();
}

void Request::Complete(RequestStatus status, std::optional<hf::VariantDict> response) {
    // The first outcome wins. A second call, even one made from inside the callback, changes
    // nothing.
    if (IsComplete) return;
    EndTime = RealTimeSinceStart();
    Status = std::move(status);
    IsComplete = true;
    m_responseData = std::move(response);
    if (m_onCompleteCallback) {
        // The callback may drop the last other owner of this request.
        auto keep = weak_from_this().lock();
        // Runs a copy, so the callback may replace or clear the stored one while it is executing.
        auto callback = m_onCompleteCallback;
        callback(*this);
    }
}

float Request::RunTime() const {
    // Begun at 2 and completed at 5, it ran for 3 seconds.
    if (StartTime < EndTime) return EndTime - StartTime;
    // Begun and still running (a request begun at time 0 too, or it would never time out).
    if (StartTime != kLowestFloat) return RealTimeSinceStart() - StartTime;
    return 0.0f;
}

bool Request::IsSuccessful() const {
    // Completion without a status counts as success; before completion the answer is false
    // whatever the status holds.
    return IsComplete && (!Status || Status->OmbrelError == Error::None);
}

std::string Request::ToString() const {
    return "[Request: VerifyMessage=" + boolText(m_verifyMessage) +
           ", RequiresSession=" + boolText(m_requiresSession) + ", URL=" + URL +
           ", Status=" + (Status ? Status->ToString() : std::string()) +
           ", IsComplete=" + boolText(IsComplete) + ", IsSuccessful=" + boolText(IsSuccessful()) +
           ", User=" + std::to_string(user ? user->OmbrelID : -1) + ", StartTime=" + floatText(StartTime) +
           ", EndTime=" + floatText(EndTime) + ", RunTime=" + floatText(RunTime()) + "]";
}

}  // namespace Tavlin::Ombrel
