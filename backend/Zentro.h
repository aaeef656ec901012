#pragma once
// The game's backend client, on the app root object. Until the transport is built the cloud-
// profile calls record what the profile hands over, and the board calls reach the in-process
// stand-in backend (ZentroStandIn), whose replies are polled every frame like queued requests.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/ZentroStandIn.h"
#include "core/profile/ProfileTable.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class OmbrelLeaderboard;

class Zentro : public engine::Behaviour {
    HF_BEHAVIOUR(Zentro, engine::Behaviour)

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
    // A social-network login to hand to the backend; `bind` runs once the backend took it.
    // This first form binds in process (backend/ZentroSocialLogin.cpp) until the backend's
    // social bind is built.
    void FacebookLoggedIn(std::function<void()> bind);
    int facebookLogins = 0;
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
