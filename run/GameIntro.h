#pragma once
// The run intro: the intro set's camera sequence with a fade-in, played on the first run
// after the application starts and on every run of a player who never completed one.
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

class PlayerInGameAttributes;

class GameIntro : public engine::Behaviour {
    HF_BEHAVIOUR(GameIntro, engine::Behaviour)

    void start() override;

    void Init() {
        fadeTimer = 0.0f;
        startedThisRun_ = false;
    }
    void PlayGameIntroAudio();
    // Starts the intro routine and sets the run state to INTRO; once per run start.
    void StartIntro();
    void ProcessIntro();
    void ProcessIntroSound();
    void EndIntroSequence();
    void ChooseIntroSequenceTextures();

    engine::Ref<engine::GameObject> introSequenceRoot;  // found by the tag "IntroScene" when unset
    engine::Ref<engine::GameObject> lastTerrainRow;
    engine::Ref<engine::AudioSource> introAudioCrash;
    engine::Ref<engine::AudioSource> introAudioFlames;
    float introVolume = 0.5f;
    std::vector<engine::TextureRef> introSequenceTextures;  // 0: city backdrop, 1: smoke
    engine::Ref<PlayerInGameAttributes> attr;
    float fadeTimer = 0.0f;
    float introTimeRemaining = 0.0f;  // s

  private:
    engine::Routine introRoutine();
    void fetchAttr();
    bool startedThisRun_ = false;
};
