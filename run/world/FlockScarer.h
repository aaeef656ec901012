#pragma once
// Scares a flock of birds while the player is within the scare distance of it.
#include "engine/Object.h"

// The controller of a bird flock; the scarer needs only its scare-all operation.
class FlockController : public engine::Behaviour {
    HF_BEHAVIOUR(FlockController, engine::Behaviour)

    // Every bird of the flock takes off.
    void ScareAll() { ++scares; }

    int scares = 0;
};

class FlockScarer : public engine::Behaviour {
    HF_BEHAVIOUR(FlockScarer, engine::Behaviour)

    void awake() override;
    void update() override;

    engine::Ref<FlockController> flockController;
    engine::Ref<engine::GameObject> player;
    float scareDistance = 0.0f;
};
