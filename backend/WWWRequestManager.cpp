/*
 * Sends signed JSON requests to the server and completes them from a polled list. SendRequest
 * builds the envelope, hashes the text of its message, posts it and queues the request.
 * UpdateRequests walks the queue, turns finished, failed or overdue transfers into a status and an
 * optional reply, and drops them. Request callbacks run only inside that walk, so UpdateRequests
 * has to be called regularly for a request to complete.
 */
#include "backend/WWWRequestManager.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include "core/app/Parameters.h"
#include "core/util/Json.h"
#include "engine/Log.h"

namespace Tavlin::Ombrel {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool randomBytes(std::uint8_t* out, std::size_t n) {
    return RAND_bytes(out, int(n)) == 1;
}

std::string fmt(std::string_view pattern, std::string_view a) {
    std::string out(pattern);
    // Replaces the first {0} only; a pattern without one comes back unchanged.
    if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, a);
    return out;
}

}  // namespace

std::string LowerHex(const std::uint8_t* bytes, std::size_t n) {
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // The high half comes first: 0xAF gives index 10, 'a', then index 15, 'f'.
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0xF];
    }
    return out;
}

HMACSHA1::HMACSHA1(std::string key) : m_key(std::move(key)) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    // The context holds its own reference to the algorithm, so ours can go at once; a null pointer
    // is accepted.
    EVP_MAC_free(mac);
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (ctx &&
        EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(m_key.data()), m_key.size(), params) == 1) {
        // Stored only after the key was accepted, so a non-null m_keyed means ready to hash.
        m_keyed = ctx;
    } else {
        EVP_MAC_CTX_free(ctx);
    }
}

HMACSHA1::~HMACSHA1() {
    EVP_MAC_CTX_free(static_cast<EVP_MAC_CTX*>(m_keyed));
}

std::array<std::uint8_t, 20> HMACSHA1::ComputeHash(std::string_view message) const {
    std::array<std::uint8_t, 20> out{};
    // Works on a duplicate, so the keyed state stays fresh for the next message and the method can
    // be const.
    EVP_MAC_CTX* ctx = m_keyed ? EVP_MAC_CTX_dup(static_cast<EVP_MAC_CTX*>(m_keyed)) : nullptr;
    std::size_t len = 0;
    if (ctx &&
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1)
        EVP_MAC_final(ctx, out.data(), &len, out.size());
    EVP_MAC_CTX_free(ctx);
    return out;
}

std::string DeriveSigningKey(const std::vector<std::uint8_t>& secret,
                             const std::array<std::uint8_t, 16>& control) {
    std::vector<std::uint8_t> b(secret.size(), 0);
    // Both bounds matter: a 20-byte secret gives 40 hex digits, of which the last eight stay '0'.
    // A byte 0x5A with control 0x0F becomes 0x55.
    for (std::size_t i = 0; i < secret.size() && i < control.size(); ++i) b[i] = secret[i] ^ control[i];
    return LowerHex(b.data(), b.size());
}

// ---- transport

WWWRequestManager::WWWRequestManager(std::shared_ptr<ConnectionConfig> config,
                                     std::shared_ptr<const HMACSHA1> hashingAlgo,
                                     IRequestErrorHandler* errorHandler)
    : m_connectionConfig(std::move(config)),
      m_hasher(std::move(hashingAlgo)),
      m_errorHandler(errorHandler),
      m_random(&randomBytes) {}

WWWRequestManager::~WWWRequestManager() {
    // Dropped with the transport: the transfers stop, the requests stay unanswered.
    for (auto& a : m_activeRequests)
        if (a.web) a.web->dispose();
}

void WWWRequestManager::SetNonceSource(NonceSource source) {
    // An empty function restores the default source, so m_random can be called without a test.
    m_random = source ? std::move(source) : NonceSource(&randomBytes);
}

std::string WWWRequestManager::GetAppVersion() {
    const std::string& version = Core::Parameters::AppVersion();
    // The placeholder for an unknown version is not sent; "1.0" takes its place.
    return version == Core::Parameters::UnknownParamString ? std::string("1.0") : version;
}

std::string WWWRequestManager::CreateRandomNonce(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    // An empty text reports failure, which SendRequest tests for. On success the text is twice the
    // length: 32 bytes give 64 digits.
    if (!m_random(bytes.data(), bytes.size())) return {};
    return LowerHex(bytes.data(), bytes.size());
}

std::string WWWRequestManager::CreateHash(std::string_view messageText) const {
    const auto digest = m_hasher->ComputeHash(messageText);
    return LowerHex(digest.data(), digest.size());
}

hf::VariantDict WWWRequestManager::BuildEnvelope(const Request& r, std::string& msgText) {
    hf::VariantDict msg = r.RequestData();
    // The fields below go into this local dictionary, not into the request's own data.
    msg.set("app_version", GetAppVersion());
    msg.set("nonce", CreateRandomNonce(32));
    if (r.user) {
        msg.set("session_id", r.user->SessionID);
    } else if (r.RequiresSession()) {
        engine::Log::error(
            "A request has been created with no user, but requires session is set to True. This request will "
            "likely fail");
    }
    hf::Variant msgValue(std::move(msg));
    // The text is taken after the last field is set and before the value moves into the envelope;
    // a field added later would not be covered by the hash.
    msgText = Core::Json::Serialize(msgValue);
    hf::VariantDict envelope;
    envelope.set("msg", std::move(msgValue));
    envelope.set("key", m_connectionConfig->AppKey);
    // A request that does not ask for verification gets no "hash" member, and SendRequest then
    // leaves it out of the body too.
    if (r.VerifyMessage()) envelope.set("hash", CreateHash(msgText));
    return envelope;
}

hf::VariantDict WWWRequestManager::BuildRequestDataDict(const Request& r) {
    std::string msgText;
    return BuildEnvelope(r, msgText);
}

std::string WWWRequestManager::BuildBody(const Request& r) {
    // Each call draws a new nonce, so this text differs from the body SendRequest posts for the
    // same request.
    return Core::Json::Serialize(hf::Variant(BuildRequestDataDict(r)));
}

void WWWRequestManager::SendRequest(std::shared_ptr<Request> r) {
    if (!r) return;
    Active pair;
    pair.request = r;
    std::string msgText;
    const hf::VariantDict envelope = BuildEnvelope(*r, msgText);
    // BuildEnvelope sets "msg" and "nonce" in every case, so these lookups need no null test.
    const std::string* nonce = envelope.find("msg")->asDict().find("nonce")->getString();
    if (!nonce || nonce->empty()) {
        // No random source: nothing unsigned-looking leaves; the request fails at the next poll.
        pair.localError = "no random bytes for the nonce";
    } else {
        const std::string url = m_connectionConfig->ServerURL + r->URL;
        // The writer's text of the envelope, with the "msg" text reused as it was hashed.
        std::string body;
        // Only a capacity hint: the message plus room for the key, the 40-digit hash and the
        // punctuation.
        body.reserve(msgText.size() + 96);
        body += "{\"msg\":";
        body += msgText;
        body += ",\"key\":";
        body += Core::Json::Serialize(*envelope.find("key"));
        if (const hf::Variant* hash = envelope.find("hash")) {
            body += ",\"hash\":\"";
            // The hash is lower-case hex, so it can stand between quotes without escaping.
            body += hash->asString();
            body += '"';
        }
        body += '}';
        if (LogLevel >= OmbrelLogLevel::Informational)
            engine::Log::info(fmt("WWWRequestManager Sending Request: {0}", url));
        if (LogLevel >= OmbrelLogLevel::Full)
            engine::Log::info(fmt("JSON Request: {0}", std::to_string(body.size()) + " bytes"));
        pair.web = engine::HttpService::current().post(url, std::move(body), s_headers);
    }
    r->Begin();
    // A request that could not be posted is queued as well, with no web transfer; it then fails
    // through the same path as the others instead of inside this call.
    m_activeRequests.push_back(std::move(pair));
}

void WWWRequestManager::UpdateRequests() {
    // Callbacks may send: what they add joins after the walk and is examined next time.
    const std::size_t n = m_activeRequests.size();
    if (n == 0) return;
    const float now = RealTimeSinceStart();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Indexed anew on each pass, because a callback that sends may reallocate the vector and
        // invalidate references into it.
        if (!ProcessPossiblyCompletedResponse(m_activeRequests[i], now)) {
            // Closes the gaps left by completed requests and keeps the order; the test avoids
            // moving a slot onto itself.
            if (kept != i) m_activeRequests[kept] = std::move(m_activeRequests[i]);
            ++kept;
        }
    }
    // Requests added by callbacks follow the kept ones. With three requests, where the second
    // completes and sends another, kept is 2, so slot 3 moves to slot 2 and the list ends with
    // three entries.
    for (std::size_t i = n; i < m_activeRequests.size(); ++i)
        m_activeRequests[kept++] = std::move(m_activeRequests[i]);
    m_activeRequests.resize(kept);
}

bool WWWRequestManager::ProcessPossiblyCompletedResponse(Active& slot, float now) {
    // A slot without a transfer counts as done, so a failed send is completed at the next poll.
    const bool done = !slot.web || slot.web->isDone() || !slot.web->error().empty();
    // The request's run time, with the poll's one reading of the clock.
    if (!done && !(now - slot.request->StartTime > m_requestTimeout)) return false;
    const bool timedOut = !done;
    // Callbacks may send (and so grow the list): work on a copy.
    Active pair = slot;
    Request& request = *pair.request;

    const std::string error = !pair.web ? pair.localError : pair.web->error();
    RequestStatus status;
    std::optional<hf::VariantDict> reply;
    // The cases go from transport to content: the body is parsed only when the transfer ended in
    // time and without an error.
    if (timedOut) {
        status = RequestStatus(Error::OmbrelTimeOut, "Timed out Ombrel side");
    } else if (!error.empty()) {
        status = RequestStatus(error);
    } else {
        hf::Variant parsed = Core::Json::Deserialize(pair.web->text());
        if (hf::VariantDict* dict = parsed.getDict()) {
            const hf::Variant* errorObject = dict->find("error");
            if (errorObject && errorObject->isDict())
                status = RequestStatus(errorObject->asDict());
            else if (errorObject)
                status = RequestStatus(Error::Unknown, "the reply's error is not an object");
            else
                status = RequestStatus(Error::None, "");
            // Moved out last, since errorObject points into this dictionary and the status is
            // built from it.
            reply = std::move(*dict);
        } else {
            status = RequestStatus("the reply is not a JSON object");
        }
    }
    if (!timedOut && pair.web) {
        const auto& headers = pair.web->responseHeaders();
        // Applied after the body was judged, so the header acts on the status chosen above.
        if (const auto it = headers.find(c_statusHeaderKey); it != headers.end())
            status.SetStatusFromHeader(it->second);
    }
    // The request may be released by its own callback; keep it for the handlers.
    std::shared_ptr<Request> keep = pair.request;
    request.Complete(std::move(status), std::move(reply));
    // Runs after Complete, so the handlers see the request with its final status.
    if (m_errorHandler) m_errorHandler->HandleErrors(request);
    if (LogLevel >= OmbrelLogLevel::Informational) {
        engine::Log::info(
            "WWWRequestManager Response Received: " + (pair.web ? pair.web->url() : request.URL) +
            ", Time: " + std::to_string(request.RunTime()));
        engine::Log::info(fmt("Final request: {0}", request.ToString()));
        if (!timedOut) {
            if (!error.empty())
                engine::Log::info(fmt("Error: {0}", error));
            else if (LogLevel >= OmbrelLogLevel::Full && pair.web)
                engine::Log::info(
                    fmt("JSON Response: {0}", std::to_string(pair.web->text().size()) + " bytes"));
        }
    }
    // Only an overdue transfer is still running and has to be stopped; this comes after the log
    // lines that read its address.
    if (timedOut && pair.web) pair.web->dispose();
    return true;
}

void WWWRequestManager::SetLanguageAcceptHeader(const std::string& content) {
    if (content.empty())
        s_headers.erase(std::string(c_acceptLanguageHeaderKey));
    else
        s_headers[std::string(c_acceptLanguageHeaderKey)] = content;
}

}  // namespace Tavlin::Ombrel
