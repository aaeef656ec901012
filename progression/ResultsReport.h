#pragma once
// What the play command adds to each results step: the leaderboard screen's list case and the
// player's placement on it, and the achievements unlocked since the last step. The leaderboard
// screen is driven as a player would: Next once its list is complete and its buttons are on.
#include <string>

class ResultsManager;

namespace hf::progression {

// Presses Next on the flow's leaderboard screen when it is the current task and ready; true
// when it did.
bool advanceLeaderboardScreen(ResultsManager& flow);
// ", leaderboard NOT_SIGNED_IN rank 1" for the leaderboard step (rank "-" when the player has no
// row of their own) and ", achievements unlocked: a, b" when any were unlocked since the last call
// (each marked when it could not be sent to the game services).
std::string describeLeaderboardStep();
std::string describeUnlockedAchievements();

}  // namespace hf::progression
