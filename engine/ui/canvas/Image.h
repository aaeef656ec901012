#pragma once
// A canvas UI image, as recorded state: sprite (by name) and colour.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::canvas {

class Image : public Behaviour {
    HF_BEHAVIOUR(Image, Behaviour)

    std::string sprite;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine::canvas
