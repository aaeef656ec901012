/*
 * Switches the run's pause on and off and ties the phone's sleep timeout to the lifetime of the
 * run scene. Pausing goes through SetPaused, where the kind decides which of the flag, the time
 * scale and the listener change; the flag is static, and script_moveAction holds its fades while
 * it is set. The developer keys are polled in lateUpdate.
 */
#include "run/script_gameGUI.h"

#include "engagement/AdManager.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/StaticRegistry.h"
#include "run/PlayStateManager.h"
#include "run/script_moveAction.h"
#include "run/script_restarter.h"

HF_STATIC_RESET(gamePausedFlag) {
    script_gameGUI::gamePaused = true;
}

namespace {
bool onPhone() {
    auto p = engine::AppInfo::current().platform();
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
}
}  // namespace

// Settings that a kind skips keep their old value, so the kind that ends a pause has to cover what
// the kind that began it switched.
void script_gameGUI::SetPaused(bool paused, PauseKind kind) {
    if (kind != PauseKind::Freeze) gamePaused = paused;
    if (kind != PauseKind::Death) engine::Time::setTimeScale(paused ? 0.0f : 1.0f);
    if (kind == PauseKind::Menu) engine::AudioListener::current().paused = paused;
    if (kind == PauseKind::DebugKey) engine::AudioListener::current().volume = paused ? 0.0f : 1.0f;
}

void script_gameGUI::start() {
    if (onPhone()) engine::Screen::state().sleepTimeout = engine::SleepTimeout::NeverSleep;
}

void script_gameGUI::onDestroy() {
    if (onPhone()) engine::Screen::state().sleepTimeout = engine::SleepTimeout::SystemSetting;
    // The run scene is going (left, or reloaded by a restart): none of its components may
    // stay in the registry that outlives it.
    if (script_restarter* r = script_restarter::AppRegistry()) r->Clear();
}

void script_gameGUI::lateUpdate() {
    if (!engine::AppInfo::current().isDebugBuild() || !script_moveAction::gameGoing()) return;
    if (engine::Input::getKeyDown(engine::KeyCode::P)) {
        // The time scale decides the direction, not gamePaused, so P can also resume a run stopped
        // by the Freeze kind.
        if (engine::Time::timeScale() != 0.0f) {
            SetPaused(true, PauseKind::DebugKey);
            PlayStateManager::GamePaused();
        } else {
            SetPaused(false, PauseKind::DebugKey);
        }
    }
    if (engine::Input::getKeyDown(engine::KeyCode::R)) {
        // Lifts a pause still in force before the scene is loaded again.
        SetPaused(false, PauseKind::RunStart);
        AdManager::StopPreloadingAds();
        AdManager::HideBannerAds();
        engine::Input::setMultiTouchEnabled(true);
        engine::Engine::current().loadScene("fenmarch_dynamic");
    }
    if (engine::Input::getKeyDown(engine::KeyCode::Home)) {
        if (script_restarter* r = script_restarter::AppRegistry()) r->Restart();
    }
    if (engine::Input::getKeyDown(engine::KeyCode::Z) && debugOverlay) {
        // The flag tells where the next press goes: it starts true, so the first Z moves the
        // overlay to the origin and the second to one unit up.
        debugOverlay->transform().setPosition(overlayAtOrigin ? engine::Vec3(0.0f) : engine::Vec3(0, 1, 0));
        overlayAtOrigin = !overlayAtOrigin;
    }
    if (engine::Input::getKeyDown(engine::KeyCode::U)) {
        if (debugScreenRes)
            engine::Screen::state().setResolution(1024, 768, false);
        else
            engine::Screen::state().setResolution(960, 640, false);
        debugScreenRes = !debugScreenRes;
    }
}
