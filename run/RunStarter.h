#pragma once
// The start of a run, as the perks screen's play action does it.
class RunStarter {
  public:
    // Re-initialises every registered run component in order, clears the game-paused flag,
    // sets the time scale to 1, enables the touch controls, clears the social offer's weapon
    // and starts the intro (when it is still to be shown and its set exists) or play with the
    // HUD; then multi-touch on and controller input in gameplay mode. False (and nothing done)
    // without a run controller or a restart registry.
    static bool StartRun();
};
