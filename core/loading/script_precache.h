#pragma once
// Calls back once its object has been drawn: added at run time, then given its callback with Init.
// At the frame step after the first drawing it calls the callback once and removes itself.
#include <functional>

#include "engine/Object.h"

class script_precache : public engine::Behaviour {
    HF_BEHAVIOUR(script_precache, engine::Behaviour)

    using PrechacheCallback = std::function<void()>;

    void Init(PrechacheCallback cb) { callback = std::move(cb); }

    void onBecameVisible() override { rendered = true; }
    void update() override;

    PrechacheCallback callback;
    bool rendered = false;

  private:
    bool called_ = false;
};
