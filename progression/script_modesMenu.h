#pragma once
// The game-mode menu. This first form counts its rebuilds; the screen joins with the mode menus.
#include "engine/Object.h"

class script_modesMenu : public engine::Behaviour {
    HF_BEHAVIOUR(script_modesMenu, engine::Behaviour)

    // Rebuilds the screen from the current unlocks.
    virtual void Init() { ++inits; }
    int inits = 0;
};
