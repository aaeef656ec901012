#pragma once
// The game's backend client, on the app root object. Only the cloud-profile calls exist so far;
// until the transport is built they record what the profile hands over.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/profile/ProfileTable.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class Zentro : public engine::Behaviour {
    HF_BEHAVIOUR(Zentro, engine::Behaviour)

    // The backend user id; 0 while not logged in.
    std::int64_t GetUserId() const { return userId; }
    std::int64_t userId = 0;
    bool IsLoggedIn() const { return userId != 0; }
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
