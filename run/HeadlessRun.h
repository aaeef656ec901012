#pragma once
// Playing runs without a front end: the app root the run scene needs (when no boot scene has
// made one), and a driver that plays one run from its start to the results hand-off while
// hashing the per-frame state.
#include <cstdint>
#include <string>

#include "core/GameMode.h"

class Hollowfield;

namespace engine {
class Engine;
}

namespace hf::run {

// The live app root, or a new one from the app root builder (the boot scene's), woken at once.
Hollowfield& ensureAppRoot();

// FNV-1a over the frames of a run.
class RunTrace {
  public:
    void addFrame();  // the run controller's state of this frame
    void add(const void* data, std::size_t size);
    std::uint64_t hash() const { return hash_; }
    std::int64_t frames() const { return frames_; }

  private:
    std::uint64_t hash_ = 14695981039346656037ull;
    std::int64_t frames_ = 0;
};

struct RunReport {
    hf::core::GAME_MODE mode = hf::core::GAME_MODE::CLASSIC;
    int distance = 0;
    int kills = 0;
    int fencesJumped = 0;
    double duration = 0;  // simulated seconds from the start to the death (or the limit)
    std::string cause;    // what ended the run
    bool died = false;
    bool handedOff = false;  // the death sequence reached the results
    std::uint64_t traceHash = 0;
    std::int64_t frames = 0;
    double startedAt = 0;  // the scene clock at the start
};

// Starts a run in the loaded run scene and steps frames until the death sequence hands over
// to the results, until maxSeconds of simulated run time have passed, or until `stop` answers
// true after a frame (the cause is then "interrupted").
RunReport playRun(engine::Engine& e, double maxSeconds, bool (*stop)() = nullptr);

// A run given up at its limit that died in the frames after (caught as the player reached for the
// pause): steps on to the results hand-off and tells the report it as a death. False when the run
// is not dying.
bool FollowLateDeath(engine::Engine& e, RunReport& report);

}  // namespace hf::run
