#pragma once
// Base of every run-scoped component: re-initialised at the start of each run by the restart
// registry, which each derived class joins from its own first-activation hook.
#include "engine/Object.h"

class script_restartable : public engine::Behaviour {
    HF_BEHAVIOUR(script_restartable, engine::Behaviour)

    // The component's per-run reset.
    virtual void Init() = 0;
    virtual void Restart() { Init(); }

    // Appends this component to the app root's registry (once, from the first activation).
    void AddToRestartList();
};
