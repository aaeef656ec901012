/*
 * Moves one value towards a target and turns it into a volume for each source. FadeTo sets the
 * target, update steps currentvolume towards it while the run is played, and UpdateAudio applies
 * the value and records it in previousVolume, which lets update rest once the target is reached.
 */
#include "run/effects/script_audioFader.h"

#include "engine/Engine.h"
#include "engine/Math.h"
#include "run/effects/RunPlaying.h"

engine::AudioSource* script_audioFader::Source(std::size_t i) const {
    return i < audioSources.size() ? audioSources[i].audioSource.get() : nullptr;
}

bool script_audioFader::IsPlaying() const {
    for (const AudioData& a : audioSources)
        if (a.audioSource && a.audioSource->isPlaying()) return true;
    return false;
}

void script_audioFader::Init() {
    currentvolume = 0.0f;
    previousVolume = -1.0f;
    volumeTarget = 0.0f;
    UpdateAudio(0.0f, true);
}

void script_audioFader::update() {
    if (!hf::run::effects::runPlaying() || volumeTarget == previousVolume) return;
    // A zero duration is a cut.
    const float step = fadeDuration > 0.0f ? engine::Time::deltaTime() / fadeDuration : 1.0f;
    currentvolume = engine::math::moveTowards(currentvolume, volumeTarget, step);
    UpdateAudio(currentvolume, true);
}

void script_audioFader::UpdateAudio(float volumePercent, bool disableClips) {
    const float p = engine::math::clamp01(volumePercent);
    for (AudioData& a : audioSources) {
        engine::AudioSource* s = a.audioSource.get();
        if (!s) continue;
        // With ranges 1 to 0 and 0 to 1, a value of 0.25 gives volumes 0.75 and 0.25.
        const float v = a.volumeStart + (a.volumeEnd - a.volumeStart) * p;
        s->setVolume(v);
        if (!disableClips) continue;
        if (s->isPlaying() && s->volume() == 0.0f)
            s->stop();
        else if (!s->isPlaying() && s->volume() > 0.0f)
            s->play();
    }
    previousVolume = p;
}

void script_audioFader::FadeTo(float target, float volumeFrom) {
    volumeTarget = target;
    if (volumeFrom == -1.0f)
        volumeFrom = currentvolume;
    else
        currentvolume = volumeFrom;
    // Passing false keeps a clip just started on a source at volume 0 from being stopped before
    // update has raised it.
    UpdateAudio(volumeFrom, false);
}

void script_audioFader::StopAudio() {
    for (AudioData& a : audioSources)
        if (a.audioSource) a.audioSource->stop();
}
