#pragma once
// One backend call and its outcome: the backend's error codes, the status a request ends with,
// the request itself (path, arguments, flags, user, completion) and the log level of the
// transport. A request completes exactly once; later completions are ignored.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/User.h"
#include "core/util/Variant.h"
#include "engine/Enum.h"

namespace Tavlin::Ombrel {

// The backend's "code" numbers. The library itself makes None, ServiceUnavailable, Unknown,
// HTTPUnhandled and OmbrelTimeOut.
HF_ENUM(Error, std::int32_t, None = 0, ServiceUnavailable = 503, Unknown = 1000, InternalError = 1001,
        InvalidSession = 1100, ExpiredSession = 1101, OldAppVersion = 1150, InvalidFacebookToken = 1201,
        InvalidGoogleToken = 1210, ChallengeNotFound = 1301, ChallengeUpdateError = 1302,
        StorePurchaseInvalid = 1500, StorePurchasePending = 1501, StorePurchaseNoCurrency = 1502,
        UserBanned = 5005, EmailAlreadyExists = 20001, LoginIncorrect = 20002, EmailNotRegistered = 20003,
        AuthTokenExpired = 20004, UserStateConflicted = 30001, RewardNotValid = 30010,
        RewardAlreadyClaimed = 30011, GameCenterAlreadyExists = 40001, LoginFailed = 50001,
        BindFailed = 50002, CreateAccountFailed = 50003, UpgradeAccountFailed = 50004, CodeNotFound = 60001,
        CodeUsed = 60002, CodeExpired = 60003, CodeBadJSON = 70001, MatchInvalidMatch = 80001,
        MatchInvalidLeaderboard = 80002, MatchInvalidOpponent = 80003, MatchInvalidResult = 80004,
        MatchIncorrectHost = 80005, LeaderboardScoreNotANumber = 100001, HTTPUnhandled = 1000001,
        OmbrelTimeOut = 1000002)

HF_ENUM(OmbrelLogLevel, int, Off = 0, Informational = 1, Full = 2)

// True when the number is a member of Error.
bool IsErrorMember(std::int64_t code);

class RequestStatus {
  public:
    RequestStatus() = default;
    RequestStatus(Error error, std::string description);
    // A transport error: Unknown with the transport's text.
    explicit RequestStatus(std::string description);
    // From the reply's "error" object: a numeric "code" that is no member of Error gives Unknown;
    // a missing or non-numeric one leaves None. A text "message" becomes the description.
    explicit RequestStatus(const hf::VariantDict& error);

    // "HTTP/1.1 404 Not Found": the second word is the status; 400 and above without a code
    // gives HTTPUnhandled. Fewer than two words change nothing.
    void SetStatusFromHeader(std::string_view header);
    std::string ToString() const;

    std::int32_t HttpStatusCode = 0;
    Error OmbrelError = Error::None;
    std::optional<std::string> Description;

    static constexpr char s_separator[] = {' '};
};

// Seconds of real time since start, from the HTTP service's source.
float RealTimeSinceStart();

class Request;
// An error handler; two are the same handler when they are the same object.
using HandleRequestError = std::shared_ptr<const std::function<void(Request&)>>;
inline HandleRequestError MakeErrorHandler(std::function<void(Request&)> fn) {
    return std::make_shared<const std::function<void(Request&)>>(std::move(fn));
}

class Request : public std::enable_shared_from_this<Request> {
  public:
    using Callback = std::function<void(Request&)>;
    static constexpr float kLowestFloat = -3.4028235e38f;

    explicit Request(std::string url);
    Request(std::string url, std::shared_ptr<User> user);
    Request(std::string url, Callback onComplete);
    Request(std::string url, std::shared_ptr<User> user, Callback onComplete);

    bool VerifyMessage() const { return m_verifyMessage; }
    void SetVerifyMessage(bool on) { m_verifyMessage = on; }
    bool RequiresSession() const { return m_requiresSession; }
    void SetRequiresSession(bool on) { m_requiresSession = on; }
    bool ProcessResponse() const { return m_processResponse; }
    void SetProcessResponse(bool on) { m_processResponse = on; }

    const hf::VariantDict& RequestData() const { return m_requestData; }
    const std::optional<hf::VariantDict>& ResponseData() const { return m_responseData; }
    void SetArgument(std::string key, hf::Variant value);
    void SetCompleteCallback(Callback callback) { m_onCompleteCallback = std::move(callback); }

    void Begin();
    // Ignored when already complete; otherwise stamps the end, stores, then calls back.
    void Complete(RequestStatus status, std::optional<hf::VariantDict> response);

    float RunTime() const;
    bool IsSuccessful() const;
    std::string ToString() const;

    std::string URL;
    std::optional<RequestStatus> Status;
    bool IsComplete = false;
    std::shared_ptr<User> user;
    float StartTime = kLowestFloat;
    float EndTime = kLowestFloat;

  private:
    bool m_verifyMessage = true;
    bool m_requiresSession = true;
    bool m_processResponse = true;
    Callback m_onCompleteCallback;
    hf::VariantDict m_requestData;
    std::optional<hf::VariantDict> m_responseData;
};

}  // namespace Tavlin::Ombrel
