#pragma once
// One-call sound for controls and animation events: plays its clip as a one-shot on its source.
#include "engine/Audio.h"

class AudioPlayer : public engine::Behaviour {
    HF_BEHAVIOUR(AudioPlayer, engine::Behaviour)
    HF_METHODS(HF_METHOD(PlayAudio))

    engine::Ref<engine::AudioSource> source;
    engine::AudioClipRef clip;

    void PlayAudio() {
        if (source && clip) source->playOneShot(clip);
    }
};
