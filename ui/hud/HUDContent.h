#pragma once
// The run scene's HUD and pause menu panels under the UI kit's root object, and what
// "hollowfield play" shows of them.
#include <string>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class script_musicLoader;
class script_trackables;

namespace hf::ui {

struct HudScene {
    engine::GameObject& uiRoot;  // the UI kit's root under "GUICamera"
    engine::GameObject& hud;     // the "HUD" panel's object, with its counters already built
    script_trackables& stats;
    script_musicLoader* music = nullptr;
};

// The panel manager on the root, the HUD's displays, its in-run notifications and the
// "PauseMenu" panel beside it (hidden until a pause).
void buildHudPanels(const HudScene& scene);

// One line of what the HUD shows: distance (or kills), the best, armour and the weapon.
std::string DescribeHud();

// What a player does with a popup that comes up in a run: once its input delay is over, taps it
// away. False when none was up or it was not ready yet.
bool TapAwayPopup();

// Pauses through the HUD as the back key does, steps the pause menu for `seconds` of real time
// and resumes through it with the back key.
struct PauseReport {
    bool ok = false;
    std::string error;                             // why it did not pause or resume
    int distancePaused = 0, distanceResumed = 0;   // the run's distance when paused and at the resume
    double runTimePaused = 0, runTimeResumed = 0;  // the scene clock then
};
PauseReport PauseThroughHud(engine::Engine& e, double seconds);

}  // namespace hf::ui
