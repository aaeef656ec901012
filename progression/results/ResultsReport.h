#pragma once
// What the results steps report beyond their screens: the achievements unlocked since the last
// step, and the play command's hand on the leaderboard screen (Next once its list is complete and
// its buttons are on, as a player would).
#include <string>
#include <vector>

class ResultsManager;

namespace hf::progression {

// The ids unlocked since the last call, each marked when it could not reach the game services.
std::vector<std::string> unlockedAchievements();
// Presses Next on the flow's leaderboard screen when it is the current task and ready; true
// when it did.
bool advanceLeaderboardScreen(ResultsManager& flow);

}  // namespace hf::progression
