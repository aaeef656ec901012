#pragma once
// Adds timed events to named clips of the object's animation and forwards each to the
// callbacks set on its definition.
#include <functional>
#include <string>
#include <vector>

#include "engine/Animation.h"

class AnimationEventRegister : public engine::Behaviour {
    HF_BEHAVIOUR(AnimationEventRegister, engine::Behaviour)
    HF_METHODS(HF_METHOD(PlayAnimEvent))

    struct EventDefinitions {
        engine::AnimationEvent registoredEvent;
        std::string animName = "fire";
        float eventTime = 0.0f;  // s into the clip
        std::vector<std::function<void()>> animEvent;
    };

    // Each definition's event goes on its clip, carrying the definition's index.
    void awake() override;
    void PlayAnimEvent(int index);
    // Every definition's callbacks once, in order.
    void Warmup();

    std::vector<EventDefinitions> events;
};
