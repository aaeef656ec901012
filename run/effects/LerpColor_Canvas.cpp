/*
 * Blends a colour back and forth over time and writes it to an image, a sprite or both, whichever
 * start found on the object.
 */
#include "run/effects/LerpColor_Canvas.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/canvas/Image.h"

void LerpColor_Canvas::start() {
    m_image = getComponent<engine::canvas::Image>();
    m_spriteRenderer = getComponent<engine::SpriteRenderer>();
    if (!m_image && !m_spriteRenderer)
        engine::Log::warning("LerpColor_Canvas on " + gameObject().name() +
                             " has no image or sprite to colour");
    startTime_ = engine::Time::time();
}

void LerpColor_Canvas::update() {
    // Counting from startTime_ begins the blend at m_color1; with speed 0.5, three seconds give
    // 1.5, which folds back to 0.5.
    const float t = engine::math::pingPong((engine::Time::time() - startTime_) * m_speed, 1.0f);
    const engine::Color c = engine::Color::lerp(m_color1, m_color2, t);
    if (engine::canvas::Image* image = m_image.get()) image->color = c;
    if (engine::SpriteRenderer* sprite = m_spriteRenderer.get()) sprite->color = c;
}
