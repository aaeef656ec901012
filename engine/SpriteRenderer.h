#pragma once
// A 2-D sprite drawn in the scene, as recorded state: sprite (by name) and colour.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class SpriteRenderer : public Component {
    HF_COMPONENT(SpriteRenderer, Component)

    std::string sprite;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
