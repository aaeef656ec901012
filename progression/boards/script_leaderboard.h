#pragma once
// The game-services board loaders the leaderboard manager keeps: a global board and a friends
// board, each made with its platform board id, time scope and line count. No load is started on
// them in the game, so they stay empty.
#include <string>

#include "platform/GameServices.h"

class script_leaderboard {
  public:
    script_leaderboard() = default;
    script_leaderboard(std::string board, hf::platform::GameServicesTimeScope scope, int lines)
        : boardId(std::move(board)), timeScope(scope), numEntries(lines) {}
    virtual ~script_leaderboard() = default;

    bool HasFailed() const { return failed; }

    std::string boardId;
    hf::platform::GameServicesTimeScope timeScope = hf::platform::GameServicesTimeScope::AllTime;
    int numEntries = 25;
    bool failed = false;
};

class script_friendsLeaderboard : public script_leaderboard {
  public:
    using script_leaderboard::script_leaderboard;
};
