#pragma once
// Ping-pongs the colour of a canvas UI image and a sprite renderer between two colours.
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class SpriteRenderer;
namespace canvas {
class Image;
}
}  // namespace engine

class LerpColor_Canvas : public engine::Behaviour {
    HF_BEHAVIOUR(LerpColor_Canvas, engine::Behaviour)

    engine::Color m_color1{1, 1, 1, 1};
    engine::Color m_color2{1, 1, 1, 1};
    float m_speed = 1.0f;
    engine::Ref<engine::canvas::Image> m_image;
    engine::Ref<engine::SpriteRenderer> m_spriteRenderer;

    void start() override;
    void update() override;

  private:
    float startTime_ = 0.0f;
};
