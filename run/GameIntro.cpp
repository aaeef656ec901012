/*
 * Carries a run's intro from its start to the hand-over to play. StartIntro sets the state and
 * launches a routine that waits for the tagged intro set, switches the game camera off and dresses
 * the set. ProcessIntro then counts the time down and, at zero, tells script_moveAction that the
 * intro has finished. EndIntroSequence destroys the set and gives the view back to the game
 * camera. introSequenceRoot links these steps: ProcessIntro does nothing while it is unset. Init
 * has to come before the next run's StartIntro, which otherwise returns at once.
 */
#include "run/GameIntro.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "run/PlayerDeath.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunUtil.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"

namespace {
bool pitchBlack() {
    Hollowfield* r = Hollowfield::Instance();
    return r && r->GetMode() == Hollowfield::GAME_MODE::PITCHBLACK;
}
bool firstRunComplete() {
    Hollowfield* r = Hollowfield::Instance();
    return r && r->HasCompleteFirstGameRun();
}

// Fades a sound out by 0.15 volume per second, stopping it at 0.
void fadeSound(engine::AudioSource* s, float dt) {
    if (!s || !s->isPlaying()) return;
    s->setVolume(s->volume() - 0.15f * dt);
    // The test is <= because a frame's step can carry the volume past 0.
    if (s->volume() <= 0.0f) s->stop();
}
}  // namespace

void GameIntro::fetchAttr() {
    attr = getComponent<PlayerInGameAttributes>();
}

void GameIntro::start() {
    // With no intro time set the row is hidden at once; otherwise EndIntroSequence hides it when
    // it removes the set.
    if (introTimeRemaining <= 0.0f && lastTerrainRow) lastTerrainRow->setActive(false);
}

void GameIntro::PlayGameIntroAudio() {
    fetchAttr();
    Hollowfield* r = Hollowfield::Instance();
    if (r && r->introShown) return;
    engine::Log::info("Lights rotated for intro sequence");
    if (introAudioCrash) introAudioCrash->play();
    if (introAudioFlames) {
        introAudioFlames->setVolume(introVolume);
        introAudioFlames->play();
    }
    if (attr && attr->zombieEatingAudio) {
        // The eating sound plays at half the flames' volume, 0.25 with the default introVolume of
        // 0.5.
        attr->zombieEatingAudio->setVolume(introVolume * 0.5f);
        attr->zombieEatingAudio->play();
    }
}

void GameIntro::StartIntro() {
    fetchAttr();
    // A new player's run start asks twice (the controller's reset, then the run starter):
    // the intro already under way is not started, nor reported, a second time.
    if (startedThisRun_) return;
    startedThisRun_ = true;
    auto* move = getComponent<script_moveAction>();
    startRoutine(introRoutine(), "intro");
    if (move) move->SetStateIntro();
    // A missing app root counts as a first run not completed, so the event is sent then too.
    if (!firstRunComplete()) FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 4);
}

engine::Routine GameIntro::introRoutine() {
    // The set may not be in the scene yet, so the search repeats once a frame, without limit,
    // until the tag turns up.
    while (!introSequenceRoot) {
        introSequenceRoot = engine::GameObject::findWithTag("IntroScene");
        if (!introSequenceRoot) co_await engine::endOfFrame();
    }
    // Switched off only after the wait above, so the game camera stays on until the set is there.
    if (attr && attr->gameCamera) attr->gameCamera->setEnabled(false);
    auto* introCamera = introSequenceRoot->getComponentInChildren<engine::Camera>(true);
    if (introCamera) {
        // The camera's movement is an animation on its parent, not on the camera itself.
        if (engine::Transform* p = introCamera->transform().parent())
            if (auto* anim = p->gameObject().getComponent<engine::Animation>()) anim->play();
        // The fade mesh belongs to the set's own camera; ProcessIntro reaches it through
        // attr->fadeIntro.
        if (attr)
            if (engine::Transform* fade = introCamera->transform().find("mesh_LensBits/mesh_fadeIntro"))
                attr->fadeIntro = &fade->gameObject();
    }
    if (auto* death = getComponent<PlayerDeath>()) death->LoadDeathZombies();
    ChooseIntroSequenceTextures();
    if (pitchBlack() && introCamera) {
        introCamera->renderingPath = engine::RenderingPath::Forward;
        engine::RenderSettings::current().fog = true;
    }
}

void GameIntro::ChooseIntroSequenceTextures() {
    if (!introSequenceRoot) return;
    engine::Transform& rootT = introSequenceRoot->transform();
    auto setMainTexture = [&](const char* path, std::size_t element) {
        engine::Transform* t = rootT.find(path);
        // A path the set lacks, or an element past the end of the texture list, leaves the object
        // as it was.
        if (!t || element >= introSequenceTextures.size()) return;
        if (auto* r = t->gameObject().getComponent<engine::Renderer>())
            r->material()->setMainTexture(introSequenceTextures[element]);
    };
    auto light = [&](const char* path) -> engine::Light* {
        engine::Transform* t = rootT.find(path);
        return t ? t->gameObject().getComponent<engine::Light>() : nullptr;
    };
    if (pitchBlack()) {
        for (const char* p : {"distant_city/cityscape0", "distant_city/cityscape1", "distant_city/cityscape2",
                              "distant_city/cityscape3"})
            setMainTexture(p, 0);
        if (engine::Light* l = light("Point light")) l->range = 20.0f;
        setMainTexture("distant_smoke", 1);
    } else if (engine::Light* l = light("Directional light")) {
        l->color = {1, 1, 1, 1};
    }
}

void GameIntro::ProcessIntro() {
    // A zero time scale, a paused game or a set not found yet holds back the countdown as well as
    // the fade.
    if (engine::Time::timeScale() <= 0.0f || !introSequenceRoot || script_gameGUI::gamePaused) return;
    fetchAttr();
    if (!attr) return;
    const float dt = engine::Time::deltaTime();
    hf::run::showOverlay(attr->vignette.get(), false);
    if (attr->deathZombieRight) attr->deathZombieRight->setActive(false);
    introTimeRemaining -= dt;
    if (attr->fadeIn) {
        // fadeTimer runs from 0 to 1 over startFadeDuration, so with 2 s the overlay is at alpha
        // 0.5 after 1 s. The clamp makes alpha exactly 0 once the timer reaches 1, which the
        // equality test below relies on.
        const float a = 1.0f - engine::math::clamp(fadeTimer, 0.0f, 1.0f);
        hf::run::setOverlayAlpha(attr->fadeIntro.get(), a);
        auto& listener = engine::AudioListener::current();
        // A listener at volume 0 stays muted. The floor of 0.01 keeps the fade itself from setting
        // 0, after which this test would skip every later step.
        if (listener.volume > 0.0f) listener.volume = std::max(1.0f - a, 0.01f);
        fadeTimer += dt / attr->startFadeDuration;
        if (a == 0.0f) {
            fadeTimer = 0.0f;
            attr->fadeIn = false;
            hf::run::showOverlay(attr->fadeIntro.get(), false);
        }
    } else {
        TouchControls2* controls = TouchControls2::GetInstance();
        // A touch or a shot skips the intro, but only once the fade-in is over and only for a
        // player who has completed a first run.
        const bool asked = engine::Input::touchCount() > 0 || (controls && controls->HasShot());
        if (asked && firstRunComplete()) {
            introTimeRemaining = 0.0f;
            if (controls) controls->ClearShot();
        }
    }
    if (introTimeRemaining <= 0.0f)
        if (auto* move = getComponent<script_moveAction>()) move->FinishedPlayingIntro();
}

void GameIntro::ProcessIntroSound() {
    // From the default volumes the flames fall silent after about 3.3 s (0.5 / 0.15) and the
    // eating sound after about 1.7 s (0.25 / 0.15).
    const float dt = engine::Time::deltaTime();
    fadeSound(introAudioFlames.get(), dt);
    if (attr) fadeSound(attr->zombieEatingAudio.get(), dt);
}

void GameIntro::EndIntroSequence() {
    fetchAttr();
    // The intro can end before the routine has found the set, so it is looked up once more here.
    if (!introSequenceRoot) introSequenceRoot = hf::run::findTagged("IntroScene");
    if (introSequenceRoot) {
        hf::run::setActiveRecursively(*introSequenceRoot, false);
        engine::destroy(introSequenceRoot.get());
        // With the reference cleared, later ProcessIntro calls return at once.
        introSequenceRoot.reset();
        if (lastTerrainRow) lastTerrainRow->setActive(false);
    }
    if (!attr) return;
    hf::run::showOverlay(attr->vignette.get(), true);
    if (attr->gameCamera) {
        attr->gameCamera->setEnabled(true);
        // The routine gave forward rendering to the intro camera only, so the game camera needs it
        // set here as well.
        if (pitchBlack()) {
            attr->gameCamera->renderingPath = engine::RenderingPath::Forward;
            engine::RenderSettings::current().fog = true;
        }
    }
}
