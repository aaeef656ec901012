/*
 * Draws a sound by weight and plays it. A random index drawn from the weight total is turned into
 * a definition by a running sum, which then goes out as a one-shot or as the source's clip. With a
 * fader that already plays, a new clip takes the silent source and the fade target flips.
 */
#include "run/effects/RandomAudioPicker.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Random.h"
#include "run/effects/script_audioFader.h"

float RandomAudioPicker::Variation::Value() const {
    return engine::Random::range(min, max);
}

int RandomAudioPicker::GetTotalSpawnCount() const {
    int total = 0;
    for (const AudioDefinition& d : AudioDefinitions) total += std::max(0, d.spawnChance);
    return total;
}

const RandomAudioPicker::AudioDefinition* RandomAudioPicker::GetDefinitionBySpawnIndex(int audioIndex) const {
    if (AudioDefinitions.empty()) return nullptr;
    int sum = 0;
    for (const AudioDefinition& d : AudioDefinitions) {
        // Weights 2, 0 and 3 map indices 0-1 to the first entry and 2-4 to the third; a weight of
        // 0 never lifts the sum, so that entry is passed over.
        sum += std::max(0, d.spawnChance);
        if (sum > audioIndex) return &d;
    }
    engine::Log::warning("RandomAudioPicker: Exceeding spawn index");
    return &AudioDefinitions.front();
}

const RandomAudioPicker::AudioDefinition* RandomAudioPicker::PickRandomClip() const {
    if (AudioDefinitions.empty()) return nullptr;
    return GetDefinitionBySpawnIndex(engine::Random::range(0, GetTotalSpawnCount()));
}

// The source keeps its own pitch here; only the volume is drawn.
void RandomAudioPicker::PlayOneShot(const AudioDefinition& d, engine::AudioSource& source) {
    source.playOneShot(d.audioClip, d.volumeVariation.Value());
}

void RandomAudioPicker::PlayClip(const AudioDefinition& d, engine::AudioSource& source) {
    source.setClip(d.audioClip);
    source.setVolume(d.volumeVariation.Value());
    source.setPitch(d.pitchVariation.Value());
    source.loop = d.loop;
    source.play();
}

void RandomAudioPicker::PlayRandomClip(engine::AudioSource& source) const {
    const AudioDefinition* d = PickRandomClip();
    if (!d) return;
    if (d->oneShot)
        PlayOneShot(*d, source);
    else
        PlayClip(*d, source);
}

void RandomAudioPicker::PlayRandomClip(script_audioFader& fader, bool loop) const {
    (void)loop;
    const AudioDefinition* d = PickRandomClip();
    if (!d) return;
    const float t = fader.VolumeTarget();
    const bool atZero = t == 0.0f;
    // Value 1 makes source 0 audible, value 0 source 1.
    engine::AudioSource* audible = fader.Source(atZero ? 1 : 0);
    if (d->oneShot) {
        if (audible) PlayOneShot(*d, *audible);
        return;
    }
    if (fader.IsPlaying()) {
        // Target 0 gives source 0 and target 1 gives source 1. The clip must be started before
        // FadeTo, which replaces the volume PlayClip set with the fader's own.
        if (engine::AudioSource* silent = fader.Source(std::size_t(std::max(0.0f, t)))) PlayClip(*d, *silent);
        fader.FadeTo(atZero ? 1.0f : 0.0f, -1.0f);
        return;
    }
    if (audible) PlayClip(*d, *audible);
    fader.FadeTo(t, -1.0f);
}
