#pragma once
// The long-lived owner of the boards, on the app root object: the one backend board every query
// of the game refills, the two game-services board loaders, and the score to beat of a run.
#include <memory>
#include <string>

#include "engine/Object.h"

class OmbrelLeaderboard;
class script_friendsLeaderboard;
class script_leaderboard;

class LeaderboardManager : public engine::Behaviour {
    HF_BEHAVIOUR(LeaderboardManager, engine::Behaviour)

    // Creates the three boards, once.
    void awake() override { InitLeaderboards(); }
    void InitLeaderboards();

    script_leaderboard* GetGlobalLeaderboard() const { return globalLeaderboards.get(); }
    script_friendsLeaderboard* GetFriendsLeaderboard() const { return friendsLeaderboards.get(); }
    // Shared: the last query started on it decides what it holds.
    const std::shared_ptr<OmbrelLeaderboard>& GetOmbrelLeaderboard() const { return ombrelleaderboards; }

    // Starts the two-line query of the current mode's board for the score to beat.
    void FindTargetScore();
    // The player's score in the shared board's reply; -1 when absent.
    int GetPlayerScore() const;
    // The entry ranked just above the player: its score (-1), alias and user id (empty) when none.
    long long GetTargetScore() const;
    std::string GetTargetName() const;
    std::string GetTargetID() const;
    bool IsTargetReady() const;
    bool BeatTargetScore(int score) const;

    // The backend board name of a game mode ("distance", "hardcore", "kills", "flashlight").
    static const char* BoardName(int mode);

    std::shared_ptr<script_leaderboard> globalLeaderboards;
    std::shared_ptr<script_friendsLeaderboard> friendsLeaderboards;
    std::shared_ptr<OmbrelLeaderboard> ombrelleaderboards;
};
