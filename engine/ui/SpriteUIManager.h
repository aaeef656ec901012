#pragma once
// The sprite UI kit's input manager: the global input lock and the "blocks input" switch. This
// first form holds the switches only; the pointer path reads them when the kit's controls join.
#include "engine/Engine.h"

namespace engine {

class SpriteUIManager : public Service {
  public:
    static SpriteUIManager& current() { return Engine::current().service<SpriteUIManager>(); }

    void lockInput() { locked_ = true; }
    void unlockInput() { locked_ = false; }
    bool inputLocked() const { return locked_; }

    // While set, no control of the kit receives input.
    bool blockInput = false;
    float dragThreshold = 8.0f;  // pixels

  private:
    bool locked_ = false;
};

}  // namespace engine
