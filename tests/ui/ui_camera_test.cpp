// The UI camera: the scale cases, placements, the start-up input lock and its release, the black
// first frame, the drag threshold, the clear mode and fog.
#include <gtest/gtest.h>

#include "core/Content.h"
#include "engine/AppInfo.h"
#include "engine/Rendering.h"
#include "engine/Screen.h"
#include "engine/ui/Driver.h"
#include "engine/ui/ScreenPlacement.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "support/EngineFixture.h"
#include "ui/script_uiCamera.h"

using engine::GameObject;

namespace {

// Builds a UI camera for a chosen screen, platform and lock time. Most of what the cases check is
// worked out once at start-up, so those inputs must be settled before the camera exists.
class UICameraTest : public hftest::EngineFixture {
  protected:
    // Sets screen and platform first, then adds both components in one build scope, so that the
    // orthographic flag and the lock time are in place when the camera script starts. The scale
    // can be read as soon as this returns. A lock time of zero means no input lock.
    script_uiCamera& makeCamera(int w, int h, float lockSeconds = 0.0f,
                                engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
        engine::Screen::state().setSize(w, h);
        engine::AppInfo::current().setPlatform(platform);
        GameObject& g = GameObject::create("GUICamera");
        script_uiCamera* cam = nullptr;
        {
            engine::Engine::BuildScope scope(eng());
            auto& camera = g.addComponent<engine::Camera>();
            camera.orthographic = true;
            cam = &g.addComponent<script_uiCamera>();
            cam->disableInputTimer = lockSeconds;
        }
        return *cam;
    }
};

// Where the platform is handled, the size is half the height in use and the scale is that height
// over a base of 640 or 768. On Android, 1280x1024 gives 1024 / 768, while the wider 2960x1440
// gives 1440 / 640 = 2.25. The iPhone3 row with a height of 999 still gives 160 and 0.5, so there
// the model decides and not the screen.
TEST_F(UICameraTest, ScaleCases) {
    struct Case {
        int w, h;
        engine::RuntimePlatform platform;
        const char* model;
        float size, scale;
    };
    using P = engine::RuntimePlatform;
    const Case cases[] = {
        {1280, 1024, P::Android, "", 512, 1024.0f / 768.0f},
        {1920, 1080, P::Android, "", 540, 1080.0f / 640.0f},
        {2960, 1440, P::Android, "", 720, 2.25f},
        {480, 320, P::IPhonePlayer, "iPhone3", 160, 0.5f},
        {480, 999, P::IPhonePlayer, "iPhone3", 160, 0.5f},
        {2048, 1536, P::IPhonePlayer, "iPad4", 768, 2.0f},
        {1136, 640, P::IPhonePlayer, "iPhone6", 320, 1.0f},
        {1920, 1200, P::WindowsPlayer, "", 600, 1200.0f / 640.0f},
        {1920, 1080, P::LinuxPlayer, "", 5, 1.0f},  // other platforms: unchanged
    };
    for (const Case& c : cases) {
        // Each row gets a new engine, so no camera or scale from the row before is left. The
        // device model is set before the camera is built because the scale is worked out from it
        // at start-up.
        makeEngine();
        engine::AppInfo::current().deviceModel = c.model;
        script_uiCamera& cam = makeCamera(c.w, c.h, 0.0f, c.platform);
        EXPECT_EQ(cam.getComponent<engine::Camera>()->orthographicSize, c.size) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(cam.GetScale(), c.scale) << c.w << "x" << c.h;
    }
}

// Start-up multiplies the x and y of each placement under the camera by the scale and leaves z
// alone: (10, -20, 5) becomes (22.5, -45, 5).
TEST_F(UICameraTest, PlacementsAreScaledOnceAndLateObjectsWithScaleUIObject) {
    engine::Screen::state().setSize(2960, 1440);  // scale 2.25
    GameObject& g = GameObject::create("GUICamera");
    {
        engine::Engine::BuildScope scope(eng());
        g.addComponent<engine::Camera>().orthographic = true;
        g.addComponent<script_uiCamera>();
        auto& placed = engine::createChild(g, "corner").addComponent<engine::ScreenPlacement>();
        placed.screenPos = engine::Vec3(10, -20, 5);
        placed.relativeTo = engine::ScreenPlacement::RELATIVE_TO::TOP_LEFT;
    }
    runFrames(1);
    auto& cam = *g.getComponent<script_uiCamera>();
    auto& placed = *g.transform().find("corner")->gameObject().getComponent<engine::ScreenPlacement>();
    EXPECT_EQ(placed.screenPos, engine::Vec3(22.5f, -45.0f, 5.0f));
    EXPECT_EQ(g.transform().localScale(), engine::Vec3(2.25f, 2.25f, 1.0f));
    // The update keeps no record of what it has scaled, so 22.5 becomes 50.625. Running it over
    // the whole tree to catch a new object would therefore move all the older ones too.
    cam.RecursiveScreenPlacementUpdate(g.transform());  // a second pass multiplies again
    EXPECT_EQ(placed.screenPos.x, 22.5f * 2.25f);
    GameObject& late = engine::createChild(g, "row");
    engine::createChild(late, "p").addComponent<engine::ScreenPlacement>().screenPos = engine::Vec3(4, 4, 0);
    // The way to scale an object added after start-up: it touches only that object and the
    // placements under it, so 4 becomes 9 and the corner stays put.
    cam.ScaleUIObject(late);
    EXPECT_EQ(late.transform().localScale(), engine::Vec3(2.25f));
    EXPECT_EQ(late.transform().find("p")->gameObject().getComponent<engine::ScreenPlacement>()->screenPos,
              engine::Vec3(9, 9, 0));
}

// The lock holds from the moment the camera is built, before any frame, and a tap meanwhile
// returns false.
TEST_F(UICameraTest, InputLockForAMomentOfRealTime) {
    makeCamera(1920, 1080, 0.5f);
    auto& button =
        engine::createChild(*GameObject::find("GUICamera"), "Play").addComponent<engine::UIButton>();
    EXPECT_TRUE(engine::SpriteUIManager::current().inputLocked());
    EXPECT_FALSE(engine::ui::tap(button));
    engine::Time::setTimeScale(0.0f);  // real time still runs
    // 25 frames of 0.02 s are 0.5 s, just the lock time, and the lock still holds there. Two more
    // frames take it past the end.
    runFrames(25);
    EXPECT_TRUE(engine::SpriteUIManager::current().inputLocked());
    runFrames(2);
    EXPECT_FALSE(engine::SpriteUIManager::current().inputLocked());
    EXPECT_TRUE(engine::ui::tap(button));
}

TEST_F(UICameraTest, NoTimerNoLock) {
    makeCamera(1920, 1080, 0.0f);
    runFrames(1);
    EXPECT_FALSE(engine::SpriteUIManager::current().inputLocked());
}

// The lock belongs to the UI manager and outlives the camera that set it. If the camera did not
// lift it on leaving, the next scene, which has no UI camera, would stay locked.
TEST_F(UICameraTest, LeavingTheSceneInsideTheLockWindowLiftsTheLock) {
    eng().registerScene("menu", 1, [] {
        GameObject& g = GameObject::create("GUICamera");
        g.addComponent<engine::Camera>();
        g.addComponent<script_uiCamera>().disableInputTimer = 5.0f;
    });
    eng().registerScene("other", 3, [] { GameObject::create("nothing"); });
    eng().loadSceneNow("menu");
    // Two frames are far short of the 5 s lock, so its end after the scene change cannot come from
    // the timer.
    runFrames(2);
    EXPECT_TRUE(engine::SpriteUIManager::current().inputLocked());
    eng().loadScene("other");
    runFrames(2);
    EXPECT_FALSE(engine::SpriteUIManager::current().inputLocked());
}

// The first frame draws nothing but black, by a culling mask of zero, and the real mask comes back
// afterwards. The screen density is set before the camera is built, and 320 gives a drag threshold
// of 32 pixels.
TEST_F(UICameraTest, BlackFirstFrameThenClearModeByRunStateAndDragThreshold) {
    engine::Screen::state().setDpi(320.0f);
    script_uiCamera& cam = makeCamera(1920, 1080);
    auto& camera = *cam.getComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClearFlags::Depth;
    // Set after the camera is built but before its first frame, which is when the mask is put
    // aside. An unusual value shows that this very mask is restored and not a default.
    camera.cullingMask = 0x30u;
    runFrames(1);  // start: the black frame
    EXPECT_EQ(camera.clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera.cullingMask, 0u);
    EXPECT_EQ(camera.backgroundColor, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(engine::SpriteUIManager::current().dragThreshold, 32.0f);
    EXPECT_TRUE(logContains("Drag threshold set to 32 pixels for a 320 screen"));
    runFrames(2);
    EXPECT_EQ(camera.cullingMask, 0x30u);
    // No run controller: nothing is drawn beneath, so the camera clears to black.
    EXPECT_EQ(camera.clearFlags, engine::CameraClearFlags::SolidColor);
}

// The hooks are called by hand, as a matching pair: the first applies the camera's own fog flag
// and the second puts back the value found before. Without the second, whatever renders next would
// lose its fog.
TEST_F(UICameraTest, FogFollowsTheCameraOnlyWhileItRenders) {
    script_uiCamera& cam = makeCamera(1920, 1080);
    cam.enableFog = false;
    auto& render = engine::RenderSettings::current();
    render.fog = true;
    cam.onPreRender();
    EXPECT_FALSE(render.fog);
    cam.onPostRender();
    EXPECT_TRUE(render.fog);
}

// The front end's and the loading screen's UI hang under a UI camera: scaled, black on the first
// frame, and never locked (neither scene has a lock time).
TEST_F(UICameraTest, TheFrontEndAndLoadingScenesCarryTheUICamera) {
    for (std::string_view scene : {hf::core::kFrontEndScene, hf::core::kLoadingScene}) {
        SCOPED_TRACE(std::string(scene));
        // Each scene starts on a new engine, so the camera that is found by name can only come
        // from the scene just loaded.
        makeEngine();
        hf::core::registerContent(eng());
        eng().loadSceneNow(scene);
        GameObject* gui = GameObject::find("GUICamera");
        ASSERT_NE(gui, nullptr);
        auto* cam = gui->getComponent<script_uiCamera>();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->GetScale(), 1080.0f / 640.0f);
        EXPECT_EQ(cam->disableInputTimer, 0.0f);
        // One frame reaches the black first frame, hence the zero mask below. Running more would
        // bring the real mask back.
        runFrames(1);
        EXPECT_EQ(gui->getComponent<engine::Camera>()->cullingMask, 0u);
        EXPECT_EQ(gui->transform().localScale().x, cam->GetScale());
        EXPECT_FALSE(engine::SpriteUIManager::current().inputLocked());
    }
}

}  // namespace
