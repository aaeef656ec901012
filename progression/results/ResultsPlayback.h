#pragma once
// Plays the results flow of a finished run without a player: each screen that waits for a tap
// is continued, and every step the flow took is written out.
#include <ostream>

namespace engine {
class Engine;
}

namespace hf::progression {

// How the player answers the rate-the-game request: with its rate button, or (the default) the
// back key.
void setAcceptRateGame(bool accept);
// The score screen's multiplier video is taken whenever it is offered.
void setWatchResultsVideo(bool watch);

// Steps frames until the live flow is idle (at most maxFrames); false when it was still playing.
bool playResults(engine::Engine& e, std::ostream& out, int maxFrames = 1200);

}  // namespace hf::progression
