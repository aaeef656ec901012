#pragma once
// The one test the effect and audio helpers share for "the run is being played".

namespace hf::run::effects {

// The run controller is in GAME and the game is not paused.
bool runPlaying();

}  // namespace hf::run::effects
