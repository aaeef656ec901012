#pragma once
// A session played the player's way, pressing buttons through the UI driver: from the boot
// scene to the front end, Play, the run scene's perks screen, the run with the auto-play, the
// results, the mission screen, the perks screen again and the next run. Each screen's state is
// printed as it is shown.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "progression/perks/script_perkManager.h"

namespace engine {
class Engine;
}

namespace hf::ui {

struct RunEnd {
    int run = 0;
    int distance = 0, kills = 0, fencesJumped = 0;
    double duration = 0;          // simulated seconds from the start to the death
    std::uint64_t traceHash = 0;  // over the run's frames, as the play command hashes them
};

struct SessionOptions {
    int runs = 1;
    double maxRunSeconds = 600.0;  // simulated seconds a run may last
    // Above 0: each run is paused through the HUD's back key at this run second, stays in the
    // pause menu for a second and resumes with the back key.
    int pauseAt = 0;
    // Perks switched on at each perks screen, through their switches.
    std::vector<script_perkManager::PERK> perks;
    // Asked after every frame; true ends the session ("interrupted").
    std::function<bool()> stop;
    // Told before each run's perks screen (1 for the first run).
    std::function<void(int run)> onRunStart;
    // Told after each run's mission screen, before the perks screen.
    std::function<void(const RunEnd&)> onRunEnd;
    // Tells the results flow's steps once it finished; without it they are printed as logged.
    std::function<void(std::ostream&)> tellResults;
    // At each perks screen the player watches the offered videos: a boost for the first perk
    // that offers one, then the free-perks video.
    bool watchVideos = false;
    // Told at each perks screen before the perks are chosen: the player may visit the armoury
    // from there (the perks screen is waited for again after it).
    std::function<void(std::ostream&)> visitArmoury;
    // Asked at each perks screen: the perks to switch on; `perks` when it answers none.
    std::function<std::vector<script_perkManager::PERK>()> choosePerks;
    // Told at each perks screen before its play is pressed, with the run controller in place
    // (the auto-play's plan); not for a first run that starts by itself.
    std::function<void(std::ostream&)> onRunBegins;
    // Asked once the mission screen idles: the goal slots to skip, pressed in order.
    std::function<std::vector<int>()> goalsToSkip;
    // Asked after each run's mission screen: seconds to move the clock on (the player comes
    // back later); 0 plays on.
    std::function<double(int run)> timeAway;
};

struct SessionResult {
    bool ok = false;
    std::string error;  // the step not reached
    int runsPlayed = 0;
    int coins = 0;         // the wallet at the end
    int missionLevel = 0;  // the mission level at the end
    bool interrupted = false;
};

// Plays from the boot scene just loaded; prints the road on out.
SessionResult playSession(engine::Engine& eng, const SessionOptions& options, std::ostream& out);

// One line of what the perks screen shows: coins, price, each offered perk's switch, the
// free-perks button.
std::string DescribePerksScreen();

}  // namespace hf::ui
