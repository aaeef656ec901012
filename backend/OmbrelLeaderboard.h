#pragma once
// One backend board reply: the board asked for, the entries of the last reply sorted by score,
// the player's own rank and the entry to beat. One object is refilled by every query.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backend/Zentro.h"

class OmbrelLeaderboard {
  public:
    OmbrelLeaderboard() = default;
    OmbrelLeaderboard(const OmbrelLeaderboard&) = delete;
    OmbrelLeaderboard& operator=(const OmbrelLeaderboard&) = delete;
    ~OmbrelLeaderboard();

    // Names the board and the lines wanted; the board reads as not filled until the next reply.
    void Init(std::string name, int type, int lines);
    // Stores a reply: the entries, the player's rank, then the entries sorted by score.
    void ScoresReturned(Zentro::ZentroLeaderboardQuery reply);
    int GetUserRank() const;
    void SortScores();

    // The sorted entry at that line; none past the end.
    std::optional<Zentro::LeaderboardEntry> GetEntry(int line) const;
    bool IsFilled() const { return resultsFilled; }
    int GetBoardType() const { return leaderboardType; }
    int GetNumEntries() const { return numEntries; }
    const std::string& GetName() const { return id; }

    // The player's score (low 32 bits); -1 without an own entry.
    int GetPlayerScore() const;
    // The entry ranked just above the player, when the reply holds it.
    std::optional<Zentro::LeaderboardEntry> GetTarget() const;
    std::int64_t GetTargetScore() const;
    std::string GetTargetName() const;
    std::string GetTargetID() const;
    std::string GetTargetFacebookID() const;
    bool IsFirst() const { return resultsFilled && playerRank == 1; }

    // Backend ids to social ids, from a list of {"p": ..., "f": ...} objects.
    void SetFacebookMapping(const nlohmann::json& users);
    int GetNumFacebookFriends() const { return facebookMapping ? int(facebookMapping->size()) : 0; }

    std::string id;
    int leaderboardType = 0;
    int numEntries = 0;
    Zentro::ZentroLeaderboardQuery query;
    bool resultsFilled = false;
    int playerRank = 0;
    std::optional<std::map<std::string, std::string>> facebookMapping;
};
