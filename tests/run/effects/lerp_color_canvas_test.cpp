// The canvas image colour ping-pong.
#include <gtest/gtest.h>

#include "engine/SpriteRenderer.h"
#include "engine/ui/canvas/Image.h"
#include "run/effects/LerpColor_Canvas.h"
#include "support/EngineFixture.h"

namespace {

class LerpColorCanvasTest : public hftest::EngineFixture {};

TEST_F(LerpColorCanvasTest, PingPongsTheImageAndTheSpriteOnGameTime) {
    engine::GameObject& g = engine::GameObject::create("glow");
    auto& image = g.addComponent<engine::canvas::Image>();
    auto& sprite = g.addComponent<engine::SpriteRenderer>();
    auto& lerp = g.addComponent<LerpColor_Canvas>();
    // Black to white makes each channel equal to the blend factor, so the red value can be read as
    // t.
    lerp.m_color1 = engine::Color{0, 0, 0, 1};
    lerp.m_color2 = engine::Color{1, 1, 1, 1};
    lerp.m_speed = 2.0f;
    // The first frame fixes the start time. From there 25 frames of 0.02 s at speed 2 give t = 1,
    // and 25 more bring the ping-pong back to 0.
    runFrames(1);   // start at time 0.02
    runFrames(25);  // 0.5 s later: t = 1
    EXPECT_FLOAT_EQ(image.color.r, 1.0f);
    EXPECT_EQ(sprite.color, image.color);
    runFrames(25);  // and back: t = 0
    EXPECT_NEAR(image.color.r, 0.0f, 1e-4f);
    engine::Time::setTimeScale(0.0f);  // game time stands still, so does the colour
    const engine::Color held = image.color;
    runFrames(10);
    EXPECT_EQ(image.color, held);
}

TEST_F(LerpColorCanvasTest, WarnsWithNothingToColour) {
    // With neither an image nor a sprite the component must warn and still get through its frames.
    engine::GameObject::create("bare").addComponent<LerpColor_Canvas>();
    runFrames(2);
    EXPECT_TRUE(logContains("has no image or sprite to colour"));
}

}  // namespace
