#pragma once
// This first form of the canvas perks screen's controller holds only what the mission screen
// asks: the UI mode it is switched to and the coin display set back to white.
#include "engine/Enum.h"
#include "engine/Object.h"

class PerksCanvasManager : public engine::Behaviour {
    HF_BEHAVIOUR(PerksCanvasManager, engine::Behaviour)

    HF_NESTED_ENUM(UIMode, int, Canvas, Original)

    void SetUIMode(UIMode activeMode) { mode = activeMode; }
    void FixRed() { ++fixRedCalls; }

    UIMode mode = UIMode::Original;
    int fixRedCalls = 0;
};
