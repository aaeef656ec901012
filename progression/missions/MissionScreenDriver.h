#pragma once
// The mission screen the player's way, for the headless app and tests: its state as one line,
// and a wait through the bars' fill and the after-mission popup (closed with its close button)
// until the screen idles, ready for Next.
#include <string>
#include <vector>

namespace engine {
class Behaviour;
class Engine;
}  // namespace engine

namespace hf::progression {

// What the mission screen shows, read off its controls.
struct MissionScreenShown {
    struct Goal {
        const std::string* text = nullptr;  // the bar's description; null without one
        std::string state;                  // "done", "5 to go" (lower case) or "done, not yet ticked"
    };
    bool shown = false;
    std::string number;                             // the mission counter's digits, "-" without any
    const std::string* reward = nullptr;            // the reward label's text; null without one
    std::vector<Goal> goals;                        // the shown bars in order
    const engine::Behaviour* nextUnlock = nullptr;  // the unlock panel on show, if any
};
MissionScreenShown ReadMissionScreen();

// "mission 3, reward +150; goals: <name> 5 to go | <name> done | ...; next unlock <panel>", or
// "mission screen not shown".
std::string DescribeMissionScreen();

struct MissionScreenVisit {
    bool ok = false;
    std::string error;  // why it did not settle
    bool missionCompleted = false;
    bool leftForFrontEnd = false;  // the daily challenge's intro took the game to the front end
    std::string popup;             // the after-mission popup's kind, empty when none
    int coinsPaid = 0;             // what the wallet gained meanwhile
    std::string shown;             // DescribeMissionScreen() once it settled
};

// The game on its way to the front end ("Loading", then "UI"): frames until the panel it was
// sent to has come in and been set up, and the popups it brought up are answered.
struct FrontEndReached {
    bool ok = false;
    std::string panel;                // the current panel's name
    std::vector<std::string> popups;  // the kinds of the popups answered there, in order
    std::string error;
};
FrontEndReached ReachFrontEnd(engine::Engine& eng, double maxSeconds = 30.0);

// Runs frames until the bars have filled and any after-mission popup has been closed through
// its button (or, when the popup left for the front end, until the scene "UI" is there), at most
// maxSeconds of game time.
MissionScreenVisit SettleMissionScreen(engine::Engine& eng, double maxSeconds = 30.0);
// The same, opening the screen first (as the results flow does) when it is not shown.
MissionScreenVisit VisitMissionScreen(engine::Engine& eng, double maxSeconds = 30.0);
// "after-mission popup MISSION_COMPLETED, 150 coins paid; <the screen>", or why it failed.
std::string DescribeVisit(const MissionScreenVisit& visit);

}  // namespace hf::progression
