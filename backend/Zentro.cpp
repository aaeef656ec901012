#include "backend/Zentro.h"

#include <openssl/rand.h>

#include <charconv>
#include <iterator>

#include "backend/BackendHooks.h"
#include "backend/BackendSettings.h"
#include "backend/Helpers.h"
#include "backend/OmbrelLeaderboard.h"
#include "backend/OmbrelManager.h"
#include "backend/OmbrelMessage.h"
#include "backend/RemoteConfigService.h"
#include "backend/WWWRequestManager.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/app/Parameters.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Json.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Recorded.h"

using Tavlin::Ombrel::Error;
using Tavlin::Ombrel::Helpers;
using Tavlin::Ombrel::OmbrelManager;
using Tavlin::Ombrel::Request;
using Tavlin::Ombrel::RequestStatus;

namespace {
const engine::HttpHeaders& requestHeaders() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const engine::HttpHeaders headers{{"content-type", "application/json"}};
    return headers;
}
constexpr std::string_view kStatusHeader = "STATUS";

OmbrelManager* connectionManager() {
    return hf::core::manager<OmbrelManager>();
}
bool internetReachable() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}
std::string appVersion() {
    const Hollowfield* root = Hollowfield::Instance();
    // The root object's own version wins; the transport's value fills in when there is no root or
    // its version is empty.
    return root && !root->version.empty() ? root->version
                                          : Tavlin::Ombrel::WWWRequestManager::GetAppVersion();
}
// A 32-bit decimal integer, the whole text.
std::optional<std::int32_t> parseInt32(const std::string& text) {
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end test refuses trailing characters: "42" gives 42, while "42a", an empty text and a
    // number beyond 32 bits give nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}
std::string withoutDots(std::string text) {
    std::erase(text, '.');
    return text;
}
}  // namespace

Zentro::Zentro() = default;
Zentro::~Zentro() = default;

// At creation: the social network may report a login before the first frame starts the client.
void Zentro::awake() {
    engine::Log::info("Initializing Ombrel");
    handshakeSucceeded = false;
    facebookLoggedIn = false;
    loginInfo.reset();
    pauseTime = 0.0f;
    // Without settings the address, key and secret keep the values they had.
    if (const hf::backend::BackendSettings* s = hf::backend::BackendSettings::Current()) {
        ombrelURL = s->zentroUrl;
        AppKey = s->zentroAppKey;
        appSecret = s->zentroAppSecret;
    }
}

void Zentro::start() {
    // The subscription is tied to lifeToken because the lambda captures this.
    Tavlin::Core::NetworkState::NetworkStateChanged().add(
        [this](Tavlin::Core::NetworkStatus status) { ConnectionChecker(status); }, lifeToken());
    // The readers restore the offers the device kept, online or not.
    if (messageReaders.empty()) messageReaders = hf::backend::hooks::createMessageReaders(*this);
    if (!Configured()) return;  // offline: the stand-in answers the boards
    // Keys the hash up front; GetHash would otherwise do it at its first use.
    InitialiseHMAC();
    // Subscribed before the handshake below, so a change reported while connecting is not missed.
    if (OmbrelManager* manager = connectionManager())
        manager->ReadyStateChanged.add(
            [this](OmbrelManager& m, bool ready) { OnReadyStateChanged(m, ready); }, lifeToken());
    if (!handshakeInitiated) Handshake();
}

void Zentro::Handshake(std::function<void()> callback) {
    // When this returns early the callback is neither kept nor called, so a caller must not rely
    // on it to learn that the device is offline.
    if (!Configured() || !internetReachable()) return;
    OmbrelManager* manager = connectionManager();
    if (!manager) return;
    // Keeps start and onApplicationPause from beginning a second handshake while one is under way;
    // OnReadyStateChanged clears it.
    handshakeInitiated = true;
    engine::Log::info("Ombrel-FACEBOOK:Handshake started");
    // A manager already ready reports no change; its readiness is what a handshake gives.
    if (!manager->IsReady()) manager->Connect();
    // There is one slot for the callback: a later handshake replaces one that is still waiting,
    // even with an empty function.
    onCallbackComplete = std::move(callback);
}

void Zentro::OnReadyStateChanged(OmbrelManager&, bool isReady) {
    handshakeInitiated = false;
    handshakeSucceeded = isReady;
    // The login is only queued here; its result arrives in OnLoginComplete from a later
    // UpdateRequests, so the handshake callback below runs before the login is answered.
    if (isReady) GUIDLogin("guid");
    if (onCallbackComplete) {
        // Taken out of the member first, because the callback may start another handshake that
        // stores a new one.
        std::function<void()> callback = std::move(onCallbackComplete);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        onCallbackComplete = nullptr;
        callback();
    }
}

// ---------------------------------------------------------------- envelope

std::string Zentro::CreateRandomNonce(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    // Gives an empty text when no random bytes can be had; otherwise two hex digits for each byte.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) return {};
    return Tavlin::Ombrel::LowerHex(bytes.data(), bytes.size());
}

void Zentro::InitialiseHMAC() {
    // Replaces the previous object, so calling this again after appSecret changes takes the new
    // key into use.
    hmac = std::make_unique<Tavlin::Ombrel::HMACSHA1>(appSecret);
}

std::string Zentro::GetHash(std::string_view text) {
    // Makes the hash usable before start has run, or when start returned early.
    if (!hmac) InitialiseHMAC();
    const auto digest = hmac->ComputeHash(text);
    return Tavlin::Ombrel::LowerHex(digest.data(), digest.size());
}

void Zentro::DictionaryLog(const hf::VariantDict& dictionary) {
    for (const auto& [key, value] : dictionary) {
        engine::Log::info("Dictionary key: " + key + " = " + Tavlin::Core::Json::Serialize(value));
        // A nested dictionary is logged twice: whole on the line above, then entry by entry
        // through this recursion.
        if (const hf::VariantDict* inner = value.getDict()) DictionaryLog(*inner);
    }
}

hf::VariantDict Zentro::BuildRequestDataDict(const Request& request) {
    hf::VariantDict msg = request.RequestData();
    msg.set("app_version", appVersion());
    msg.set("nonce", CreateRandomNonce(32));
    // Before a login there is no session, and the field is left out rather than sent empty; the
    // login request itself goes out this way.
    if (loginInfo && !loginInfo->sessionID.empty()) msg.set("session_id", loginInfo->sessionID);
    return msg;
}

void Zentro::SendRequest(std::shared_ptr<Request> request) {
    if (!request) return;
    // Serialized once, and the same text is both hashed and posted. Serializing again through
    // BuildRequestDataDict would draw a new nonce and no longer match the hash.
    const std::string msgText = Tavlin::Core::Json::Serialize(hf::Variant(BuildRequestDataDict(*request)));
    const std::string url = GetURL(request->URL);
    // Joined by hand so that the message stands in the body byte for byte as it was hashed. The
    // key goes through the serializer for its quotes and escapes; the hash is plain hex and needs
    // none.
    std::string body = "{\"msg\":" + msgText +
                       ",\"key\":" + Tavlin::Core::Json::Serialize(hf::Variant(AppKey)) + ",\"hash\":\"" +
                       GetHash(msgText) + "\"}";
    ActiveRequest pair{request, engine::HttpService::current().post(url, std::move(body), requestHeaders())};
    request->Begin();
    // From here on the queue shares ownership of the request, so a caller may drop its own
    // pointer.
    m_activeRequests.push_back(std::move(pair));
    engine::Log::info("WWWRequest Sending Request: " + url);
}

hf::VariantDict Zentro::GetBaseDictionary() const {
    hf::VariantDict envelope;
    // SendRoutineRequest adds "msg" and "hash" to this to make the full envelope.
    envelope.set("key", AppKey);
    return envelope;
}

hf::VariantDict Zentro::GetBaseMessage() {
    hf::VariantDict msg;
    msg.set("app_version", appVersion());
    // The same rule as for queued requests: no session id before a login has given one.
    if (loginInfo && !loginInfo->sessionID.empty()) msg.set("session_id", loginInfo->sessionID);
    msg.set("nonce", CreateRandomNonce(32));
    return msg;
}

std::shared_ptr<engine::WebRequest> Zentro::CreateWWW(const std::string& url,
                                                      const hf::VariantDict& envelope) {
    // Returns the transfer to the caller and does not queue it, so UpdateRequests neither polls it
    // nor times it out.
    return engine::HttpService::current().post(url, Tavlin::Core::Json::Serialize(hf::Variant(envelope)),
                                               requestHeaders());
}

std::shared_ptr<engine::WebRequest> Zentro::SendRoutineRequest(const std::string& path,
                                                               hf::VariantDict message) {
    hf::VariantDict envelope = GetBaseDictionary();
    // Has to come before the move below, which empties message. The hash matches the posted body
    // as long as the serializer writes the dictionary inside the envelope just as it does alone.
    const std::string msgText = Tavlin::Core::Json::Serialize(hf::Variant(message));
    envelope.set("msg", std::move(message));
    envelope.set("hash", GetHash(msgText));
    return CreateWWW(GetURL(path), envelope);
}

// ---------------------------------------------------------------- queued road poll

void Zentro::UpdateRequests() {
    // Callbacks may send: what they add joins after the walk and is examined next time.
    const std::size_t n = m_activeRequests.size();
    if (n == 0) return;
    const float now = Tavlin::Ombrel::RealTimeSinceStart();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // This reference holds only until Complete runs: a callback that sends can reallocate the
        // vector.
        ActiveRequest& slot = m_activeRequests[i];
        // A slot without a transfer counts as finished and gets its error text below.
        const bool finished = !slot.web || slot.web->isDone() || !slot.web->error().empty();
        // One clock reading serves the whole walk, and a run time exactly at the limit is not yet
        // over it.
        const bool timedOut = !finished && now - slot.request->StartTime > RequestTimeout;
        if (!finished && !timedOut) {
            // Kept requests slide down over the completed ones in their old order; a slot is not
            // moved onto itself.
            if (kept != i) m_activeRequests[kept] = std::move(slot);
            ++kept;
            continue;
        }
        // Moved out before any callback can run, so the request and its transfer stay alive
        // whatever happens to the list.
        const ActiveRequest pair = std::move(slot);
        const std::string error = pair.web ? pair.web->error() : std::string("the transfer did not start");
        RequestStatus status;
        std::optional<hf::VariantDict> reply;
        if (timedOut) {
            status = RequestStatus(Error::OmbrelTimeOut, "Timed out Ombrel side");
        } else if (!error.empty()) {
            status = RequestStatus(error);
        } else if (pair.request->ProcessResponse()) {
            hf::Variant parsed = Tavlin::Core::Json::Deserialize(pair.web->text());
            if (hf::VariantDict* dict = parsed.getDict()) {
                const hf::Variant* errorObject = dict->find("error");
                if (errorObject && errorObject->isDict())
                    status = RequestStatus(errorObject->asDict());
                else
                    status = RequestStatus(Error::None, "");
                // The status was built first because errorObject points into the dictionary that
                // moves away here.
                reply = std::move(*dict);
            } else {
                status = RequestStatus("the reply is not a JSON object");
            }
        } else {
            // A request that asked for no processing, such as a score post, completes without
            // reply data; its body is not parsed.
            status = RequestStatus(Error::None, "");
        }
        // A timed-out transfer has no final headers to read, so its status stays the timeout.
        if (finished && pair.web) {
            const auto& headers = pair.web->responseHeaders();
            if (const auto it = headers.find(kStatusHeader); it != headers.end())
                status.SetStatusFromHeader(it->second);
        }
        pair.request->Complete(std::move(status), std::move(reply));
        engine::Log::info("WWWRequestManager Response Received: " + GetURL(pair.request->URL) +
                          ", Time: " + std::to_string(pair.request->RunTime()));
        if (!timedOut && !error.empty()) engine::Log::info("Error: " + error);
        // Stops the transfer that is still running; the request has already been completed with
        // the timeout.
        if (timedOut && pair.web) pair.web->dispose();
    }
    // Puts requests sent by callbacks behind the kept ones. A callback runs only for a slot that
    // leaves the list, so kept is below i here and no slot moves onto itself.
    for (std::size_t i = n; i < m_activeRequests.size(); ++i)
        m_activeRequests[kept++] = std::move(m_activeRequests[i]);
    m_activeRequests.resize(kept);
}

void Zentro::BackendUnreached(const std::string& why) {
    // Warns once for each stretch offline: the flag stays set until TakeLoginReply sees a reply
    // again.
    if (offlineWarned) return;
    offlineWarned = true;
    engine::Log::warning("Zentro: the backend was not reached (" + why + "); the game plays offline");
}

// ---------------------------------------------------------------- device login

std::string Zentro::GenerateGUID() {
    using Local = PlayerProfile::LocalId;
    std::string stored = PlayerProfile::GetLocalString(Local::GUID);
    // A stored id is used as it is, so the device keeps one identity across logins.
    if (!stored.empty()) return stored;
    // UUID v4 from the CSPRNG; the text is never logged.
    std::uint8_t b[16];
    // On failure nothing is stored, and a later call can try again.
    if (RAND_bytes(b, int(sizeof b)) != 1) return {};
    // Puts version 4 into the high half: 0xE7 becomes 0x47.
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);
    // Sets the two top bits to binary 10, the standard variant: 0xC5 becomes 0x85.
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);
    const std::string hex = Tavlin::Ombrel::LowerHex(b, sizeof b);
    // The 32 digits are cut into groups of 8, 4, 4, 4 and 12, which makes 36 characters with the
    // hyphens.
    std::string guid = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                       hex.substr(16, 4) + "-" + hex.substr(20, 12);
    PlayerProfile::SetLocalString(Local::GUID, guid);
    return guid;
}

void Zentro::GUIDLogin(const std::string& authType) {
    const std::string guid = GenerateGUID();
    // Without an id there is nothing to log in with; no request is queued, so OnLoginComplete does
    // not run.
    if (guid.empty()) {
        engine::Log::error("Zentro: no random bytes for the device id; no login");
        return;
    }
    hf::VariantDict login;
    login.set("platform", std::string("android"));
    login.set("type", authType);
    login.set("id", guid);
    // Capturing this is enough here: the request waits in this object's own queue and is completed
    // from its UpdateRequests.
    auto request = std::make_shared<Request>("user/login", [this](Request& r) { OnLoginComplete(r); });
    request->SetArgument("login", hf::Variant(std::move(login)));
    SendRequest(std::move(request));
}

std::optional<bool> Zentro::TakeLoginReply(Request& request, const char* successLine) {
    // Three results: nothing when no reply data came, false when the server answered without a
    // usable login, true after the login data is stored. Only the first counts as being offline.
    if (!request.ResponseData()) {
        BackendUnreached(request.Status ? request.Status->ToString() : std::string("no reply"));
        return std::nullopt;
    }
    // Any reply shows that the backend can be reached, so the next loss may warn again.
    offlineWarned = false;
    hf::VariantDict login;
    std::string session;
    // The order matters: the session id is looked up in the login dictionary that the test before
    // it fills.
    if (!request.IsSuccessful() || !Helpers::TryGetTypedValue(*request.ResponseData(), "login", login) ||
        !Helpers::TryGetTypedValue(login, "session_id", session))
        return false;
    engine::Log::info(successLine);
    // Stored before returning, so the requests the caller sends next already carry the session id.
    SetLoginData(login);
    return true;
}

void Zentro::OnLoginComplete(Request& request) {
    const std::optional<bool> loggedIn = TakeLoginReply(request, "GUID login successful");
    // No reply at all: TakeLoginReply has handled the warning, and the failure listeners below are
    // not told.
    if (!loggedIn) return;
    if (*loggedIn) {
        // The social login may have come before this one; it is bound now that a session exists.
        if (facebookLoggedIn) {
            engine::Log::info("[Facebook] Attempting to login / bind facebook account");
            FacebookLogin(nullptr);
        }
        if (OmbrelManager* manager = connectionManager())
            if (auto config = manager->GetService<Tavlin::Ombrel::RemoteConfigService>())
                configOp = config->RequestLatestConfig(
                    true, [this, life = std::weak_ptr<const void>(lifeToken())](bool ok) {
                        // The answer may come after this object is gone; the weak token is tested
                        // before this is touched.
                        if (!life.expired()) OnConfigRetrieved(ok);
                    });
        // Neither this nor the message loading waits for the configuration; both go out right
        // after the login.
        SendDeviceInfo();
        LoadMessages();
        return;
    }
    const std::string text =
        "GUID login failed with error: " + (request.Status ? request.Status->ToString() : std::string());
    // Reached when the server answered but gave no session, as opposed to giving no answer.
    if (!onFailedToRetriveRemoteConfig.empty()) onFailedToRetriveRemoteConfig(text);
    engine::Log::info(text);
}

void Zentro::SetLoginData(const hf::VariantDict& loginData) {
    LoginInfo info;
    // The lookups' results are ignored: a field missing from the reply does not fail the login.
    Helpers::TryGetTypedValue(loginData, "alias", info.alias);
    Helpers::TryGetTypedValue(loginData, "user_id", info.userID);
    Helpers::TryGetTypedValue(loginData, "name", info.name);
    Helpers::TryGetTypedValue(loginData, "session_id", info.sessionID);
    // Replaces the whole record, so nothing from an earlier login remains in it.
    loginInfo = info;
    userId = info.userID;
    // A reply without an alias leaves the name already in use.
    if (!info.alias.empty()) alias = info.alias;
    // Comes last, so listeners find the session, user id and alias already in place.
    if (!onLoggedIn.empty()) onLoggedIn(info.userID);
}

void Zentro::OnConfigRetrieved(bool success) {
    auto fail = [this](const std::string& why) {
        if (!onFailedToRetriveRemoteConfig.empty()) onFailedToRetriveRemoteConfig(why);
    };
    // The lambda returns nothing, which lets the report and the exit share one statement.
    if (!success) return fail("failed to retrieve latest remote config");
    OmbrelManager* manager = connectionManager();
    auto config = manager ? manager->GetService<Tavlin::Ombrel::RemoteConfigService>() : nullptr;
    auto resource = config ? config->GetResource("VersionNumber") : nullptr;
    // Without this resource both the version check and the weapon pack step are skipped, and no
    // failure is reported.
    if (!resource) return;
    // A project without a build number compares the version it sends.
    const std::string& buildText = Tavlin::Core::Parameters::BuildNumber();
    // Dots are dropped and the rest compared as one number: "1.4.2" becomes 142. Text that does
    // not parse gives no value and skips the version check.
    const auto build = parseInt32(withoutDots(buildText.empty() ? appVersion() : buildText));
    const auto server = parseInt32(withoutDots(resource->GetResourceValue("versionNumberAndroid", "")));
    // A value of -1 on either side also skips the check, and an equal or older server version
    // changes nothing.
    if (build && server && *build != -1 && *server != -1 && *server > *build) {
        using Local = PlayerProfile::LocalId;
        // Acts once for each newer server version. With build 142, server 150 and a stored 0, it
        // stores 150 and resets the message flag; the next configuration with 150 finds it stored
        // and does nothing.
        if (PlayerProfile::GetLocalInt(Local::LATEST_VERSION) < *server) {
            PlayerProfile::SetLocalInt(Local::LATEST_VERSION, *server);
            PlayerProfile::SetLocalString(Local::UPDATE_MESSAGE_SENT, "False");
            if (Hollowfield* root = Hollowfield::Instance()) root->IsValidVersion = false;
        }
    }
    // Read as plain integers, without removing dots: "1.2" does not parse and ends in the failure
    // report below.
    const auto version = parseInt32(resource->GetResourceValue("WeaponDLCVersion", ""));
    const auto revision = parseInt32(resource->GetResourceValue("WeaponDLCRevision", ""));
    if (version && revision)
        hf::backend::hooks::weaponPackVersions(*version, *revision);
    else
        fail("Invalid DLC version or revision");
}

void Zentro::SendDeviceInfo() {
    const engine::AppInfo& app = engine::AppInfo::current();
    auto request = std::make_shared<Request>("device/set", [this](Request& r) { DeviceInfoResult(r); });
    request->SetArgument("device_id_type", std::string("vendor_udid"));
    // Returns the id the login stored, so the server sees the same device in both requests.
    request->SetArgument("device_identifier", GenerateGUID());
    request->SetArgument("device", app.deviceModel);
    request->SetArgument("os_version", app.operatingSystem);
    request->SetArgument("device_type", std::string("android"));
    SendRequest(std::move(request));
}

// ---------------------------------------------------------------- pause, resume, network

void Zentro::onApplicationPause(bool paused) {
    engine::Log::info(paused ? "Zentro: application paused" : "Zentro: application resumed");
    const float now = Tavlin::Ombrel::RealTimeSinceStart();
    if (paused) {
        // Remembered for the resume, which measures the time away from it.
        pauseTime = now;
        return;
    }
    if (!Configured() || !internetReachable()) return;
    using Local = PlayerProfile::LocalId;
    if (ZentroLoggedIn()) {
        // PostLeaderboardResult sets this to 1 when a post is lost.
        if (PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE) > 0) {
            ResubmitBestScores();
            // The posts above are only queued and their results come in a later update, so
            // clearing the mark here does not wipe out a failure of this round.
            PlayerProfile::SetLocalInt(Local::SCORES_SET_OFFLINE, 0);
        }
    } else if (!handshakeInitiated) {
        Handshake();
    }
    OmbrelManager* manager = connectionManager();
    // Messages are loaded again only after more than 60 seconds away; a switch of 30 seconds
    // leaves them as they are.
    if (manager && manager->IsReady() && now - pauseTime > 60.0f) LoadMessages();
}

void Zentro::ConnectionChecker(Tavlin::Core::NetworkStatus status) {
    if (status != Tavlin::Core::NetworkStatus::Online) return;
    // Harmless to repeat on each return of the network: with a manager that is already ready it
    // does not connect again.
    Handshake();
    hf::backend::hooks::reinitSocialNetwork();
    hf::backend::hooks::reconnectToStore();
}

void Zentro::PostLeaderboardScore(const std::string& board, int score) {
    engine::keepRecord(scorePosts, ScorePost{board, score});
    if (Configured()) {
        hf::VariantDict entry;
        entry.set("name", board);
        entry.set("score", std::to_string(score));
        auto request =
            std::make_shared<Request>("leaderboards/post", [this](Request& r) { PostLeaderboardResult(r); });
        // Only the outcome matters to PostLeaderboardResult, so the reply's body is not parsed.
        request->SetProcessResponse(false);
        request->SetArgument("leaderboards", hf::Variant(std::move(entry)));
        SendRequest(std::move(request));
        return;
    }
    engine::keepRecord(backend.received, std::string("leaderboards/post"));
    // The reply is not read; an unknown user's post goes nowhere.
    if (IsLoggedIn()) backend.Post(board, userId, alias, score);
}

void Zentro::ResubmitBestScores() {
    using Id = PlayerProfile::CloudId;
    ++resubmissions;
    const std::pair<Id, const char*> bests[] = {
        {Id::bestKillsMassacre, "kills"},       {Id::bestDistance, "distance"},
        {Id::bestDistanceHardcore, "hardcore"}, {Id::bestDistanceFlashlight, "flashlight"},
        {Id::totalDistance, "totaldistance"},   {Id::totalKills, "totalkills"}};
    // The device does not keep which posts were lost, so each best above zero is sent to its
    // board; a zero means there is nothing to report.
    for (const auto& [key, board] : bests)
        if (const int score = PlayerProfile::GetInt(key); score > 0) PostLeaderboardScore(board, score);
}

namespace {
std::int64_t readInt(const nlohmann::json& o, const char* key) {
    // Accepts the forms a number may come in: 17 and "17" give 17, and 17.9 is cut to 17. A
    // missing key, another type or a text such as "17x" gives 0, so a caller cannot tell these
    // from a real 0.
    const auto it = o.find(key);
    if (it == o.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number()) return std::int64_t(it->get<double>());
    if (it->is_string()) {
        const std::string& t = it->get_ref<const std::string&>();
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole text has to be digits, with an optional minus sign; a partial parse is
        // refused.
        return ec == std::errc() && end == t.data() + t.size() ? v : 0;
    }
    return 0;
}
std::string readText(const nlohmann::json& o, const char* key) {
    const auto it = o.find(key);
    // A value of another type is treated like a missing one, so no exception leaves this helper.
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void Zentro::PostLeaderboardResult(Request& request) {
    if (request.IsSuccessful()) return;
    // Lost posts go up again with the bests later.
    using Local = PlayerProfile::LocalId;
    // Written and saved on the first loss only; with six lost posts in a row the device storage is
    // touched once.
    if (PlayerProfile::GetLocalInt(Local::SCORES_SET_OFFLINE) != 1) {
        PlayerProfile::SetLocalInt(Local::SCORES_SET_OFFLINE, 1);
        PlayerProfile::SaveToDevice();
    }
    BackendUnreached(request.Status ? request.Status->ToString() : std::string("no reply"));
}

Zentro::RequestOutcome Zentro::OutcomeOf(const Request& request) {
    RequestOutcome outcome;
    outcome.success = request.IsSuccessful();
    outcome.statusText = request.Status ? request.Status->ToString() : std::string();
    if (request.ResponseData()) {
        // Converts between the two JSON types by way of text. The last argument turns exceptions
        // off, so a parse failure gives a discarded value instead.
        outcome.data = nlohmann::json::parse(
            Tavlin::Core::Json::Serialize(hf::Variant(*request.ResponseData())), nullptr, false);
        // Leaves data empty on failure, so a reader needs to test only for its presence.
        if (outcome.data->is_discarded()) outcome.data.reset();
    }
    return outcome;
}

void Zentro::QueryLeaderboard(std::shared_ptr<OmbrelLeaderboard> board) {
    if (!board) return;
    if (Configured()) {
        hf::VariantDict entry;
        entry.set("name", board->id);
        entry.set("type", std::string("user_and_friends"));
        entry.set("max_results", std::to_string(board->numEntries));
        // The query does not keep the board alive; if it is gone when the reply comes, the reply
        // is dropped.
        std::weak_ptr<OmbrelLeaderboard> weak = board;
        auto request = std::make_shared<Request>("leaderboards/get", [this, weak](Request& r) {
            if (std::shared_ptr<OmbrelLeaderboard> b = weak.lock()) QueryLeaderboardResult(OutcomeOf(r), *b);
        });
        request->SetArgument("leaderboards", hf::Variant(std::move(entry)));
        SendRequest(std::move(request));
        return;
    }
    nlohmann::json message = {{"leaderboards",
                               {{"name", board->id},
                                {"type", "user_and_friends"},
                                {"max_results", std::to_string(board->numEntries)}}}};
    engine::keepRecord(backend.received, std::string("leaderboards/get"));
    // The fault is drawn when the query is made, so the order of queries decides which of them it
    // hits.
    pendingRequests.push_back(PendingRequest{"leaderboards/get", std::move(message), board,
                                             backend.NextFault(), engine::Time::realtimeSinceStartup(), 0});
}

void Zentro::update() {
    // Runs first and in both modes; with no HTTP request queued it returns at once.
    UpdateRequests();
    if (pendingRequests.empty()) return;
    // Completions may send new requests: take the list first.
    std::vector<PendingRequest> pending = std::move(pendingRequests);
    // A moved-from vector is only valid, not surely empty, so it is cleared before callbacks add
    // to it.
    pendingRequests.clear();
    std::vector<PendingRequest> waiting;
    const float now = engine::Time::realtimeSinceStartup();
    for (PendingRequest& r : pending) {
        ++r.framesWaited;
        RequestOutcome outcome;
        bool done = false;
        // Counted in updates: with replyFrames at 2 the first update waits and the second answers.
        // A NoAnswer fault never gets in here and runs into the timeout below.
        if (r.framesWaited >= backend.replyFrames && r.fault != hf::backend::StandInFault::NoAnswer) {
            const hf::backend::ZentroStandIn::Answer a = backend.Reply(r.fault, r.message, userId);
            done = true;
            // A transport error comes before the content; an "error" member in the data is a
            // refusal by the backend and keeps its data.
            if (!a.error.empty()) {
                outcome.statusText = a.error;
            } else if (a.data.is_object() && a.data.contains("error")) {
                // Falls back to the word "error" when the object has no message.
                outcome.statusText = a.data["error"].value("message", "error");
                outcome.data = a.data;
            } else {
                outcome.success = true;
                outcome.data = a.data;
            }
        } else if (now - r.sentAt > RequestTimeout) {
            done = true;
            outcome.statusText = "Timed out Ombrel side";
        }
        if (!done) {
            waiting.push_back(std::move(r));
            continue;
        }
        // As on the HTTP road, a query whose board is gone ends here without a result.
        if (std::shared_ptr<OmbrelLeaderboard> board = r.board.lock())
            QueryLeaderboardResult(outcome, *board);
    }
    // Queries made during the loop line up behind the older ones that still wait.
    waiting.insert(waiting.end(), std::make_move_iterator(pendingRequests.begin()),
                   std::make_move_iterator(pendingRequests.end()));
    pendingRequests = std::move(waiting);
}

void Zentro::QueryLeaderboardResult(const RequestOutcome& request, OmbrelLeaderboard& board) {
    ZentroLeaderboardQuery reply;
    if (request.success && request.data) {
        const nlohmann::json& data = *request.data;
        const auto list = data.find("leaderboard");
        // A reply with another status, or without a list, gives the board no scores and no error
        // text.
        if (readText(data, "status") == "ok" && list != data.end() && list->is_array()) {
            for (const nlohmann::json& e : *list) {
                // One malformed entry is skipped without losing the others.
                if (!e.is_object()) continue;
                reply.scores.push_back(LeaderboardEntry{readText(e, "alias"), readInt(e, "score"),
                                                        readInt(e, "user_id"), readInt(e, "rank")});
            }
        }
    } else {
        reply.error = request.statusText;
    }
    // Called on success and on failure alike, so a board that waits for its query is released
    // either way.
    board.ScoresReturned(std::move(reply));
}

void Zentro::QueryFriends() {
    if (!Configured()) return;
    auto request =
        std::make_shared<Request>("user/friends", [this](Request& r) { QueryFriendsResult(OutcomeOf(r)); });
    // The request has no parameters; the argument is sent with a null value to name what is asked.
    request->SetArgument("friends", hf::Variant());
    SendRequest(std::move(request));
}

std::vector<Zentro::FriendInfo> Zentro::GetQXFriends() const {
    std::vector<FriendInfo> out;
    for (const FriendInfo& f : friends) {
        if (!f.hasQX) continue;
        // The player's own account may be among the friends; it is known by its Facebook id. An
        // empty facebookID matches nobody, so no one is left out before that login.
        bool own = false;
        for (const AuthInfo& a : f.auths)
            own = own || (a.authType == "facebook" && !facebookID.empty() && a.authID == facebookID);
        if (!own) out.push_back(f);
    }
    return out;
}

void Zentro::QueryFriendsResult(const RequestOutcome& request) {
    // A failed query returns before the list is cleared, so the friends from the last good reply
    // stay.
    if (!request.success || !request.data) return;
    const nlohmann::json& data = *request.data;
    if (readText(data, "status") != "ok") return;
    // Cleared before the list is looked up: an "ok" reply without an array leaves no friends.
    friends.clear();
    const auto list = data.find("friends");
    if (list == data.end() || !list->is_array()) return;
    for (const nlohmann::json& f : *list) {
        if (!f.is_object()) continue;
        // hasQX starts as false and changes only if the reply has a boolean "hasapp".
        FriendInfo info{readText(f, "alias"), readInt(f, "user_id"), false, {}};
        if (const auto has = f.find("hasapp"); has != f.end() && has->is_boolean())
            info.hasQX = has->get<bool>();
        if (const auto auths = f.find("auths"); auths != f.end() && auths->is_array())
            for (const nlohmann::json& a : *auths)
                if (a.is_object())
                    info.auths.push_back(AuthInfo{readText(a, "auth_type"), readText(a, "auth_id")});
        friends.push_back(std::move(info));
    }
}

std::optional<std::string> Zentro::GetFacebookID(std::int64_t user) const {
    for (const FriendInfo& f : friends) {
        // The scan goes on past an entry of this user without a Facebook account, so a second
        // entry with the same id can still supply one.
        if (f.userID != user) continue;
        for (const AuthInfo& a : f.auths)
            if (a.authType == "facebook") return a.authID;
    }
    return std::nullopt;
}
