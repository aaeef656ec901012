#pragma once
// The in-run tutorial popup scheduler. No tutorial popup exists yet; due tasks are counted.
#include "engine/Object.h"

class GameInfoPopupManager : public engine::Behaviour {
    HF_BEHAVIOUR(GameInfoPopupManager, engine::Behaviour)

    // Launches the first tutorial popup whose launch condition holds.
    void DoTask() { ++tasksRun; }

    int tasksRun = 0;
};
