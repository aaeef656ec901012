#pragma once
// The library's transport: wraps each request in the signed JSON envelope
//   {"msg":{ARGUMENTS...,"app_version":V,"nonce":N[,"session_id":S]},"key":APP_KEY[,"hash":H]}
// where H is the HMAC-SHA1 of the exact "msg" text, posts it to the server address plus the
// request's path, and completes each request once: on its reply, on a transport error or when
// it runs longer than RequestTimeout seconds of real time. Every completed request then goes to
// the error-handler registry.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/ConnectionConfig.h"
#include "backend/RequestInterfaces.h"
#include "engine/Http.h"

namespace Tavlin::Ombrel {

// HMAC-SHA1 over a fixed key (keyed once; each hash starts from a copy of the keyed state).
class HMACSHA1 {
  public:
    explicit HMACSHA1(std::string key);
    ~HMACSHA1();
    HMACSHA1(const HMACSHA1&) = delete;
    HMACSHA1& operator=(const HMACSHA1&) = delete;
    std::array<std::uint8_t, 20> ComputeHash(std::string_view message) const;
    const std::string& Key() const { return m_key; }

  private:
    std::string m_key;
    void* m_keyed = nullptr;  // the keyed MAC context
};

// The signing key text: secret[i] XOR control[i] for i below 16 and the secret's length, zero
// from position 16 on (the peer derives the same), every byte as two lower-case hex digits.
std::string DeriveSigningKey(const std::vector<std::uint8_t>& secret,
                             const std::array<std::uint8_t, 16>& control);

// Lower-case hex of the bytes.
std::string LowerHex(const std::uint8_t* bytes, std::size_t n);

class WWWRequestManager : public IRequestManager {
  public:
    // Fills the buffer with random bytes; false when it cannot.
    using NonceSource = std::function<bool(std::uint8_t* out, std::size_t n)>;

    WWWRequestManager(std::shared_ptr<ConnectionConfig> config, std::shared_ptr<const HMACSHA1> hashingAlgo,
                      IRequestErrorHandler* errorHandler);
    ~WWWRequestManager() override;

    bool IsReady() const override { return true; }
    float RequestTimeout() const override { return m_requestTimeout; }
    void SetRequestTimeout(float seconds) override { m_requestTimeout = seconds; }
    void SendRequest(std::shared_ptr<Request> r) override;
    void UpdateRequests() override;
    // Class-wide: applies to every transport's later sends; empty removes the header.
    void SetLanguageAcceptHeader(const std::string& content) override;

    static std::string GetAppVersion();

    hf::VariantDict BuildRequestDataDict(const Request& r);
    std::string CreateRandomNonce(std::size_t length);
    std::string CreateHash(std::string_view messageText) const;
    // The body posted for the request (the envelope's JSON text).
    std::string BuildBody(const Request& r);

    // Tests give a source with known bytes; the default is OpenSSL's RAND_bytes.
    void SetNonceSource(NonceSource source);

    OmbrelLogLevel LogLevel = OmbrelLogLevel::Off;
    std::size_t ActiveCount() const { return m_activeRequests.size(); }

    static constexpr std::string_view c_statusHeaderKey = "STATUS";
    static constexpr std::string_view c_acceptLanguageHeaderKey = "Accept-Language";
    static const engine::HttpHeaders& Headers() { return s_headers; }

  private:
    struct Active {
        std::shared_ptr<Request> request;
        std::shared_ptr<engine::WebRequest> web;  // none when the send could not start
        std::string localError;
    };
    bool ProcessPossiblyCompletedResponse(Active& pair, float now);
    // The envelope, and the compact text of its "msg" (what the hash covers).
    hf::VariantDict BuildEnvelope(const Request& r, std::string& msgText);

    std::shared_ptr<ConnectionConfig> m_connectionConfig;
    std::shared_ptr<const HMACSHA1> m_hasher;
    IRequestErrorHandler* m_errorHandler;
    NonceSource m_random;
    std::vector<Active> m_activeRequests;
    float m_requestTimeout = 0.0f;
    static inline engine::HttpHeaders s_headers{{"content-type", "application/json"}};
};

}  // namespace Tavlin::Ombrel
