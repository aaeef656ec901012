// The developer readouts: shown only in a debug build, the frame-rate colours and formats.
#include <gtest/gtest.h>

#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "support/EngineFixture.h"
#ifdef HF_DEVELOPER_MENU
#include "core/debug/DebugTools.h"
#endif

#ifdef HF_DEVELOPER_MENU
namespace {

class DebugToolsTest : public hftest::EngineFixture {
  protected:
    // The frame time and build flag go into the config before makeEngine, so a test calls this
    // first and creates its objects afterwards.
    void restart(float frameDelta, bool debugBuild) {
        engine::EngineConfig cfg = defaultConfig();
        cfg.frameDelta = frameDelta;
        cfg.debugBuild = debugBuild;
        makeEngine(cfg);
    }
};

TEST_F(DebugToolsTest, TheFrameRateReadoutIsColouredBySpeed) {
    struct Case {
        float framesPerSecond;
        const char* text;
        engine::Color colour;
    };
    const engine::Color red{1, 0, 0, 1}, yellow{1, 1, 0, 1}, green{0, 1, 0, 1};
    const Case cases[] = {
        {25.0f, "25.00 FPS", yellow},
        {8.0f, "8.00 FPS", red},
        {45.0f, "45.00 FPS", green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The frame time is the reciprocal of the wanted rate: 25 frames per second means 0.04 s
        // per frame, and the readout has to work its way back to 25.00.
        restart(1.0f / c.framesPerSecond, true);
        auto& go = engine::GameObject::create("fps");
        auto& text = go.addComponent<engine::TextMesh>();
        go.addComponent<script_fps>();
        // Within the first half-second interval nothing is shown yet.
        runFrames(2);
        // Two frames last longest at 8 frames per second, 0.25 s, so all three cases are still
        // inside the first interval.
        EXPECT_EQ(text.text, "");
        runSeconds(1.0);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.color, c.colour);
    }
    // Both sides of each threshold.
    EXPECT_EQ(script_fps::ColourFor(9.99f), red);
    // A value equal to a threshold belongs to the faster band: 10 is already yellow and 30 already
    // green.
    EXPECT_EQ(script_fps::ColourFor(10.0f), yellow);
    EXPECT_EQ(script_fps::ColourFor(29.99f), yellow);
    EXPECT_EQ(script_fps::ColourFor(30.0f), green);
}

TEST_F(DebugToolsTest, WithoutATextTheFrameRateReadoutSaysSoAndStops) {
    restart(0.02f, true);
    auto& fps = engine::GameObject::create("fps").addComponent<script_fps>();
    runFrames(2);
    // Without a TextMesh the component disables itself and names its object in the log. The frame
    // count still at 0 shows that it never began to measure.
    EXPECT_FALSE(fps.enabled());
    EXPECT_TRUE(logContains("script_fps needs a text component on fps"));
    EXPECT_EQ(fps.frames, 0);
}

TEST_F(DebugToolsTest, TheTiltReadoutShowsTheAcceleration) {
    restart(0.02f, true);
    auto& go = engine::GameObject::create("tilt");
    auto& text = go.addComponent<engine::TextMesh>();
    go.addComponent<script_debugTilt>();
    engine::Input::state().setAccelerometer(0.25f, -1.0f, 0.3f);
    runFrames(2);
    // Each axis is printed with two decimals, so 0.3 is padded to 0.30 and the sign of -1 is kept.
    EXPECT_EQ(text.text, "TILT: 0.25, -1.00, 0.30");
}

TEST_F(DebugToolsTest, ADebugOnlyObjectIsShownExactlyInADebugBuild) {
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        restart(0.02f, debug);
        auto& go = engine::GameObject::create("overlay");
        go.addComponent<DebugOnlyObject>();
        runFrames(1);
        EXPECT_EQ(go.activeSelf(), debug);
        // Shown by someone else in a release build, it hides again on its next frame.
        if (debug) {
            // The object is already active when the flag changes, so it can only hide if the
            // component reads the flag again on a later frame. A value remembered from its start
            // would leave it showing.
            engine::AppInfo::current().setDebugBuild(false);
            runFrames(1);
            EXPECT_FALSE(go.activeSelf());
        }
    }
}

}  // namespace
#endif
