#pragma once
// The game's backend client, on the app root object: its own signed envelope on two roads (the
// queued road, polled every frame with a time-out, and the routine road read by a routine), the
// device login and what follows it, pause/resume and network handling. With backend settings the
// boards go over the wire; without them the board calls reach the in-process stand-in
// (ZentroStandIn). The cloud-profile calls record what the profile hands over.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/Request.h"
#include "backend/ZentroStandIn.h"
#include "core/bridges/NetworkState.h"
#include "core/profile/ProfileTable.h"
#include "core/util/Variant.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class OmbrelLeaderboard;
class OmbrelMessage;
class OmbrelMessageReader;
class OmbrelMessageResponse;
namespace engine {
class WebRequest;
}
namespace Tavlin::Ombrel {
class HMACSHA1;
class OmbrelManager;
}  // namespace Tavlin::Ombrel

class Zentro : public engine::Behaviour {
    HF_BEHAVIOUR(Zentro, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnDeviceRegistration))

  public:
    Zentro();
    ~Zentro() override;

    // ---- settings (from the backend settings at start; none: offline)
    std::string ombrelURL;  // paths are appended unchanged
    std::string appSecret;  // HMAC-SHA1 key
    std::string AppKey;
    std::int32_t ombrelMessageVersion = 3;

    // ---- state
    std::unique_ptr<Tavlin::Ombrel::HMACSHA1> hmac;
    bool handshakeInitiated = false;
    bool handshakeSucceeded = false;
    bool facebookLoggedIn = false;
    struct LoginInfo {
        std::string alias;
        std::int64_t userID = 0;
        std::string name;
        std::string sessionID;
    };
    std::optional<LoginInfo> loginInfo;
    float pauseTime = 0.0f;
    std::function<void()> onCallbackComplete;
    struct ActiveRequest {
        std::shared_ptr<Tavlin::Ombrel::Request> request;
        std::shared_ptr<engine::WebRequest> web;
    };
    std::vector<ActiveRequest> m_activeRequests;

    engine::Event<std::string> onFailedToRetriveRemoteConfig;

    void awake() override;
    void start() override;
    void onApplicationPause(bool paused) override;

    // Settings present: the client speaks to a backend.
    bool Configured() const { return !ombrelURL.empty(); }
    void Handshake(std::function<void()> callback = {});
    bool HandshakeCompleted() const { return handshakeSucceeded; }
    void OnReadyStateChanged(Tavlin::Ombrel::OmbrelManager& manager, bool isReady);
    std::string GetURL(const std::string& path) const { return ombrelURL + path; }

    // The queued road.
    void SendRequest(std::shared_ptr<Tavlin::Ombrel::Request> request);
    hf::VariantDict BuildRequestDataDict(const Tavlin::Ombrel::Request& request);
    void UpdateRequests();
    // The routine road: one transfer of the envelope; the caller reads its reply.
    std::shared_ptr<engine::WebRequest> CreateWWW(const std::string& url, const hf::VariantDict& envelope);
    hf::VariantDict GetBaseDictionary() const;
    hf::VariantDict GetBaseMessage();
    // Completes the envelope with "msg" and its "hash", and starts the transfer.
    std::shared_ptr<engine::WebRequest> SendRoutineRequest(const std::string& path, hf::VariantDict message);

    // Lower-case hex of `length` bytes of the CSPRNG; empty when it has none.
    static std::string CreateRandomNonce(std::size_t length);
    std::string GetHash(std::string_view text);
    void InitialiseHMAC();
    void ClearHMAC() {}
    static void DictionaryLog(const hf::VariantDict& dictionary);

    // The device GUID: the stored one, else a fresh UUID v4, stored.
    std::string GenerateGUID();
    void GUIDLogin(const std::string& authType);
    void OnLoginComplete(Tavlin::Ombrel::Request& request);
    void SetLoginData(const hf::VariantDict& loginData);
    void OnConfigRetrieved(bool success);
    std::shared_ptr<void> configOp;  // the configuration request's operation, kept while it runs
    void ConnectionChecker(Tavlin::Core::NetworkStatus status);

    // Device information and push registration.
    void SendDeviceInfo();
    void DeviceInfoResult(Tavlin::Ombrel::Request& request);
    bool deviceRegistered = false;
    // Sends the push token with the device id ("device/register/apn"); an empty token is ignored.
    void RegisterPushTokenInformation(const std::string& token);
    void RegisterPushResult(Tavlin::Ombrel::Request& request);
    // The push handler is subscribed once, at the first successful device registration.
    bool pushHandlerSubscribed = false;
    int pushRegistrations = 0;  // registrations sent
    // The second push road (nothing starts it): asks the Android activity for a token, which it
    // answers with the named message "OnDeviceRegistration" to this object; sent on the routine road.
    void GetPushTokenAndroid();
    void OnDeviceRegistration(const std::string& token);
    engine::Routine SendPushToken(std::string token);
    void PushTokenResult(const std::string& jsonResponse);
    static constexpr std::string_view DeviceIDType = "odin1_id";  // not sent: requests send "vendor_udid"
    static constexpr std::string_view PushChannel = "android";

    // The inbox (backend/ZentroInbox.cpp): "inbox/get" and "inbox/set_message_read" on the
    // routine road, and one query for the typed readers.
    std::shared_ptr<OmbrelMessageResponse> QueryMessages();
    std::shared_ptr<OmbrelMessageResponse> MarkMessageRead(const OmbrelMessage& message);
    void LoadMessages();
    engine::Routine DoMessagesQuery(std::shared_ptr<OmbrelMessageResponse> response);
    engine::Routine DoMarkMessageRead(std::shared_ptr<OmbrelMessageResponse> response, std::int64_t id);
    static std::optional<std::string> GetDictionaryStringSafe(const hf::VariantDict& dict,
                                                              std::string_view key);
    // -1 unless the key holds a JSON integer.
    static std::int64_t GetDictionaryLongSafe(const hf::VariantDict& dict, std::string_view key);
    static bool GetDictionaryBoolSafe(const hf::VariantDict& dict, std::string_view key);
    // The typed readers, made at start in the order they read each full load.
    std::vector<std::shared_ptr<OmbrelMessageReader>> messageReaders;
    template <class T>
    T* Reader() const {
        for (const auto& r : messageReaders)
            if (auto* t = dynamic_cast<T*>(r.get())) return t;
        return nullptr;
    }
    std::shared_ptr<OmbrelMessageResponse> inboxLoad;  // the last full load
    int inboxQueries = 0;
    std::optional<std::size_t> lastInboxCount;  // messages of the last successful query

    // One warning per stretch without the backend.
    void BackendUnreached(const std::string& why);
    // A login's reply: none when no reply came (the backend is reported unreached); else whether it
    // held a session, whose login is then taken.
    std::optional<bool> TakeLoginReply(Tavlin::Ombrel::Request& request, const char* successLine);
    bool offlineWarned = false;

    // The backend user id; 0 while not logged in.
    std::int64_t GetUserId() const { return userId; }
    std::int64_t userId = 0;
    // Raised with the user id at every login.
    engine::Event<std::int64_t> onLoggedIn;
    bool IsLoggedIn() const { return userId != 0; }
    bool ZentroLoggedIn() const { return IsLoggedIn(); }
    // The logged-in account is bound to the player's social-network account.
    bool FacebookBound() const { return IsLoggedIn() && facebookBound; }
    bool facebookBound = false;
    // The social network reports a login; `onCompleteCallback` runs once the backend took it
    // (only when a backend login already exists). Without backend settings the in-process
    // stand-in binds at once.
    void FacebookLoggedIn(std::function<void()> onCompleteCallback);
    int facebookLogins = 0;
    // The backend login with the social network's token; a rejected one binds the social
    // account to the device account instead (once, with the same token).
    void FacebookLogin(std::function<void()> onCompleteCallback);
    void FacebookLoginResult(Tavlin::Ombrel::Request& request, std::function<void()> callback,
                             const std::string& token);
    void FacebookBind(std::function<void()> onCompleteCallback, std::optional<std::string> token = {});
    void FacebookBindResult(Tavlin::Ombrel::Request& request, std::function<void()> callback);
    // After a social login or bind: the bests again, the friends, the free zombie pack.
    void PostLoginBindProcess();
    int postLoginBinds = 0;
    // The social network's current access token; empty while logged out. Never logged.
    static std::string GetFacebookToken();
    // The user id as the support pages show it; empty while not logged in.
    std::string SupportGetZentroID() const { return IsLoggedIn() ? std::to_string(userId) : std::string(); }

    // Starts the upload of the cloud table.
    void AsyncProfileSave(std::shared_ptr<ProfileTable> table);

    // The conflict routine: once no popup is showing it puts the local and the server profile to
    // the player. Start it on this behaviour.
    engine::Routine LaunchConflictPopup(std::string version, std::shared_ptr<ProfileTable> table);
    // Sends the player's choice: the kept table against the server version. Dropped (with a log
    // line) while not logged in.
    void AsyncProfileResolve(std::shared_ptr<ProfileTable> keep, std::string version, bool isLocal);
    struct ResolveRequest {
        std::shared_ptr<ProfileTable> table;
        std::string version;
        bool isLocal = false;
    };
    std::vector<ResolveRequest> resolveRequests;

    // ---- the cloud profile (backend/ZentroCloudProfile.cpp): with settings, a bound account's
    // cloud table is loaded, uploaded and resolved over the wire; without, the calls are recorded.
    std::int32_t profileOpInProgress = 0;  // loads and saves on the wire
    std::int32_t GetProfileOpInProgress() const { return profileOpInProgress; }
    void IncProfileOpInProgress() { ++profileOpInProgress; }
    void DecProfileOpInProgress() {
        if (profileOpInProgress > 0) --profileOpInProgress;
    }
    // A bound account logged in to the backend with a session: the cloud table may go over the wire.
    bool CloudReady() const { return FacebookBound() && loginInfo && !loginInfo->sessionID.empty(); }
    // Waits for a bound account, then loads the backend's table ("user/state/load").
    engine::Routine LoadProfile();
    engine::Routine SaveProfile(std::shared_ptr<ProfileTable> table);
    void ProcessProfileLoad(const std::string& jsonResponse);
    // `changesAtSend`: the profile's change count when the request was written.
    void ProcessProfileSave(const std::string& jsonResponse, std::uint64_t changesAtSend);
    void ProfileResolve(std::shared_ptr<ProfileTable> table, std::string version, bool isLocal);
    void ProcessProfileResolve(Tavlin::Ombrel::Request& r, std::shared_ptr<ProfileTable> data, bool isLocal,
                               std::uint64_t changesAtSend);
    void LoadMessageInbox() {}
    // Loads and saves take a ticket and reach the wire in ticket order, one at a time.
    std::uint64_t nextProfileTicket = 0;
    std::uint64_t servingProfileTicket = 0;
    int pendingProfileOps = 0;  // load and save routines started and not ended

    // ---- boards and friends
    struct LeaderboardEntry {
        std::string alias;
        std::int64_t score = 0;
        std::int64_t userID = 0;
        std::int64_t rank = 0;
        friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
    };
    struct ZentroLeaderboardQuery {
        std::optional<std::string> error;  // the request status's text when it failed
        std::vector<LeaderboardEntry> scores;
    };
    struct AuthInfo {
        std::string authType;  // "facebook", ...
        std::string authID;
    };
    struct FriendInfo {
        std::string alias;
        std::int64_t userID = 0;
        bool hasQX = false;  // the friend has the game installed
        std::vector<AuthInfo> auths;
    };
    // How a request ended: a failed or timed-out one has a status text and no reply data.
    struct RequestOutcome {
        bool success = false;
        std::string statusText;
        std::optional<nlohmann::json> data;
    };

    // Seconds of real time a queued request may run before it completes as timed out.
    float RequestTimeout = 15.0f;

    // Asks for the board's name and line count of the player and their friends; the reply fills
    // the board when it arrives, or when the request fails or times out (then with no entries).
    void QueryLeaderboard(std::shared_ptr<OmbrelLeaderboard> board);
    void QueryLeaderboardResult(const RequestOutcome& request, OmbrelLeaderboard& board);
    // Asks for the backend's friend list ("user/friends").
    void QueryFriends();
    // The friends that have the game, other than the player's own social account.
    std::vector<FriendInfo> GetQXFriends() const;
    std::string facebookID;  // the social account bound to this login
    // Replaces the friend list from a successful "ok" reply; anything else keeps it.
    void QueryFriendsResult(const RequestOutcome& request);
    const std::vector<FriendInfo>& OmbrelFriends() const { return friends; }
    // The "facebook" id of the first friend with that user id that has one.
    std::optional<std::string> GetFacebookID(std::int64_t userID) const;
    bool IsUserScore(const LeaderboardEntry& entry) const { return IsLoggedIn() && entry.userID == userId; }
    std::vector<FriendInfo> friends;

    // Polls the board requests: completes the answered ones and the timed-out ones.
    void update() override;
    // The far end of the board requests.
    hf::backend::ZentroStandIn backend;
    struct PendingRequest {
        std::string path;
        nlohmann::json message;
        std::weak_ptr<OmbrelLeaderboard> board;
        hf::backend::StandInFault fault = hf::backend::StandInFault::None;
        float sentAt = 0.0f;  // real time
        int framesWaited = 0;
    };
    // The display name the stand-in backend files this user's scores under.
    std::string alias = "You";
    std::vector<PendingRequest> pendingRequests;

    // Queues a run's score for the backend board of that name.
    void PostLeaderboardScore(const std::string& board, int score);
    // A post that failed sets the unsent flag, so the bests go up again.
    void PostLeaderboardResult(Tavlin::Ombrel::Request& request);
    static RequestOutcome OutcomeOf(const Tavlin::Ombrel::Request& request);
    // Posts the profile's best scores again, each only when above 0: "kills", "distance",
    // "hardcore", "flashlight", "totaldistance", "totalkills".
    void ResubmitBestScores();

    struct ScorePost {
        std::string board;
        int score = 0;
        friend bool operator==(const ScorePost&, const ScorePost&) = default;
    };
    // Scores handed over for posting, in call order (the transport joins with the backend).
    std::vector<ScorePost> scorePosts;
    int resubmissions = 0;

    struct ConflictLaunch {
        std::string version;
        std::shared_ptr<ProfileTable> table;
    };
    // What the profile handed over, in call order.
    std::vector<std::shared_ptr<ProfileTable>> profileSaves;
    std::vector<ConflictLaunch> conflictLaunches;
};
