#pragma once
// The intro set's switch: turns on its own object and the set's objects.
#include <vector>

#include "engine/Object.h"

class IntroSequence : public engine::Behaviour {
    HF_BEHAVIOUR(IntroSequence, engine::Behaviour)

    void Active() {
        gameObject().setActive(true);
        for (auto& o : _objects)
            if (o) o->setActive(true);
    }

    std::vector<engine::Ref<engine::GameObject>> _objects;
};
