#pragma once
// Plays to the mission goals as a person would: before each run it reads the open goals and sets
// the auto-play's plan (die early, glance zombies, leave pickups, hold fire) and the perks a goal
// asks for; after each run it counts how long each goal has stood and names the ones worth
// paying to skip.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GameMode.h"
#include "progression/missions/script_microgoals.h"
#include "progression/perks/script_perkManager.h"
#include "run/PlayerAutoPlay.h"

namespace engine {
class Engine;
}

namespace hf::app {

class GoalPlayer {
  public:
    // Runs a goal may stay open, played for, before its skip is paid.
    static constexpr int kSkipAfterRuns = 5;

    // The plan for the open goals of the mission in play.
    static PlayerAutoPlay::Plan PlanFor(const std::vector<const script_microgoals*>& open);
    // Before a run: reads the open goals (each has now been played for one run more), puts the
    // plan on the run controller's auto-play and returns it. The ladder is played in classic
    // runs; a run of another mode, or of today's open challenge, plays for its own score.
    PlayerAutoPlay::Plan PlanRun();
    // "die before 250 m, glance zombies"; "play for distance" for the default plan.
    static std::string Describe(const PlayerAutoPlay::Plan& plan);

    // The perks to switch on for a goal that asks for one, when the wallet covers them.
    std::vector<script_perkManager::PERK> PerksWanted(hf::core::GAME_MODE mode) const;

    // After a run: the slots whose goals have been played for kSkipAfterRuns runs and whose
    // skips the wallet covers, first slot first.
    std::vector<int> GoalsToSkip(int wallet, int skipCost);
    int StoodFor(const std::string& goal) const;

    // The player remembers between sessions how long each open goal has stood: kept in this
    // file of the data dir. A missing or unreadable file remembers nothing.
    static constexpr const char* kMemoryFile = "goal_player.json";
    void Recall(const std::filesystem::path& file);
    // False, with the reason, when the file could not be written.
    bool Remember(const std::filesystem::path& file, std::string& why) const;

  private:
    std::map<std::string, int> stood_;  // runs each open goal has been played for
};

// What the player has opened: each call names the weapons and modes unlocked since the one
// before ("weapon shotgun", "mode MASSACRE"); the first call only takes note.
class UnlockWatch {
  public:
    std::vector<std::string> Changes();

  private:
    std::set<std::string> seen_;
    bool noted_ = false;
};

// Presses the skip button of `slot` on the shown mission screen; true when the goal was paid
// and marked achieved.
bool PressSkip(engine::Engine& eng, int slot);

}  // namespace hf::app
