#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/util/Screenshot.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "support/EngineFixture.h"

namespace {

using Tavlin::Core::Screenshot;

// Answers captures with one byte value and records what was asked for.
class FillHook : public engine::RenderHook {
  public:
    explicit FillHook(std::uint8_t value) : value_(value) {}
    void renderCamera(const engine::RenderView&, const engine::CameraView&) override {}
    bool capture(int x, int y, int width, int height, std::vector<std::uint8_t>& rgb) override {
        asked.push_back({x, y, width, height});
        // Three bytes per pixel, to match the RGB24 format the test expects of the texture.
        rgb.assign(std::size_t(width) * std::size_t(height) * 3, value_);
        return true;
    }
    struct Ask {
        int x, y, width, height;
        // Equality lets a test compare the whole list of requests at once, which also proves that
        // there was exactly one.
        friend bool operator==(const Ask&, const Ask&) = default;
    };
    std::vector<Ask> asked;

  private:
    std::uint8_t value_;
};

class ScreenshotTest : public hftest::EngineFixture {
  protected:
    // Captures and runs the frame; the callback's images in order.
    std::vector<engine::TextureRef> capture(engine::Rect area, float ratio) {
        // The callback keeps a reference to this local, so the frame has to run before the
        // function returns.
        std::vector<engine::TextureRef> got;
        EXPECT_TRUE(
            Screenshot::GetScreenShot(area, ratio, [&got](engine::TextureRef t) { got.push_back(t); }));
        runFrames(1);
        return got;
    }
};

// A ratio of 0 means no constraint. With ratio 1 the width drops from 1920 to 1080, and the spare
// 840 pixels are split, so x starts at 420. With ratio 4 the height drops to 1920 / 4 = 480, and
// the spare 600 put y at 300. The last case shows that the ratio is compared with the area's size
// in pixels, 960 by 1080, not with its fractions.
TEST_F(ScreenshotTest, CapturesTheAreaAtTheSizeTheRatioAllows) {
    struct Case {
        const char* name;
        engine::Rect area;
        float ratio;
        int width, height;
        FillHook::Ask asked;
        const char* logged;
        bool constrained;
    };
    const Case cases[] = {
        {"whole screen, no ratio",
         {0, 0, 1, 1},
         0.0f,
         1920,
         1080,
         {0, 0, 1920, 1080},
         "x: 0 to 1920, y: 0 to 1080",
         false},
        {"too wide: shrinks around the middle",
         {0, 0, 1, 1},
         1.0f,
         1080,
         1080,
         {420, 0, 1080, 1080},
         "x: 420 to 1500, y: 0 to 1080\n -> Texture size is 1080 by 1080",
         true},
        {"too tall: shrinks around the middle",
         {0, 0, 1, 1},
         4.0f,
         1920,
         480,
         {0, 300, 1920, 480},
         "Constrain ratio from 1.7777778 to 4 : height 1080 to 480",
         true},
        {"part of the screen",
         {0.5f, 0.5f, 0.25f, 0.5f},
         0.0f,
         480,
         540,
         {960, 540, 480, 540},
         "y: 540 to 1080",
         false},
        {"equal ratio changes nothing",
         {0, 0, 0.5f, 1},
         960.0f / 1080.0f,
         960,
         1080,
         {0, 0, 960, 1080},
         "x: 0 to 960",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per case starts with an empty log; otherwise the "Constrain ratio" line of
        // an earlier case would break the check that later ones log none.
        makeEngine();
        FillHook hook(7);
        engine::RenderSystem::current().setHook(&hook);
        const auto got = capture(c.area, c.ratio);
        // The hook is a local of this iteration, so it is detached before it goes out of scope.
        engine::RenderSystem::current().setHook(nullptr);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_NE(got[0], nullptr);
        EXPECT_EQ(got[0]->width(), c.width);
        EXPECT_EQ(got[0]->height(), c.height);
        EXPECT_EQ(got[0]->format(), engine::TextureFormat::RGB24);
        EXPECT_EQ(hook.asked, std::vector<FillHook::Ask>{c.asked});
        const auto px = got[0]->pixels();
        // 7 differs from the zeros of an image made without a renderer, so these pixels must come
        // from the hook.
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t v) { return v == 7; }));
        EXPECT_TRUE(engine::Log::contains(c.logged));
        EXPECT_EQ(engine::Log::contains("Constrain ratio"), c.constrained);
    }
}

TEST_F(ScreenshotTest, WithoutARendererTheImageIsBlackAtTheEndOfTheFrameAndEncodesToPNG) {
    std::vector<engine::TextureRef> got;
    ASSERT_TRUE(Screenshot::GetScreenShot({0, 0, 0.5f, 0.5f}, 0.0f,
                                          [&got](engine::TextureRef t) { got.push_back(t); }));
    EXPECT_TRUE(got.empty());  // waits for the end of the frame
    runFrames(1);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_NE(got[0], nullptr);
    const auto px = got[0]->pixels();
    // Half of 1920 by half of 1080, at three bytes per pixel.
    ASSERT_EQ(px.size(), std::size_t(960) * 540 * 3);
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t v) { return v == 0; }));
    int w = 0, h = 0;
    ASSERT_TRUE(engine::Texture::readPNGSize(got[0]->encodeToPNG(), w, h));
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // Extra frames would expose a request that stayed queued and fired again.
    runFrames(2);
    EXPECT_EQ(got.size(), 1u);  // one capture, one call
}

// The areas have zero width, negative height and a hundred times the screen's width. The request
// itself is still accepted, as the helper expects true; the failure arrives later as a null
// texture.
TEST_F(ScreenshotTest, AnAreaThatCannotBeCapturedGivesNoImageAndAnError) {
    for (engine::Rect area :
         {engine::Rect{0, 0, 0, 1}, engine::Rect{0, 0, 1, -1}, engine::Rect{0, 0, 100, 1}}) {
        makeEngine();
        const auto got = capture(area, 0.0f);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], nullptr);
        EXPECT_TRUE(engine::Log::contains("cannot be captured"));
    }
}

// With two components the call is refused at once by its return value. The frame still runs, so
// that a callback queued by mistake would reach FAIL.
TEST_F(ScreenshotTest, SeveralScreenshotObjectsMeanNoCapture) {
    engine::GameObject::create("a").addComponent<Screenshot>();
    engine::GameObject::create("b").addComponent<Screenshot>();
    EXPECT_FALSE(Screenshot::GetScreenShot({0, 0, 1, 1}, 0.0f, [](engine::TextureRef) { FAIL(); }));
    runFrames(1);
}

}  // namespace
