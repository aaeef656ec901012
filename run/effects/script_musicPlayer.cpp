/*
 * Plays one track of the chosen set at a time and moves to the next when a countdown ends.
 * PlayMusic picks the set and cuts to its first track, update runs the countdown, and
 * PlayNextAudioClip cross-fades through the fader. The index of the current track ties these
 * together: -1 keeps update from advancing.
 */
#include "run/effects/script_musicPlayer.h"

#include <cmath>

#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "run/effects/RunPlaying.h"
#include "run/effects/script_audioFader.h"

namespace {
// The fader the player drives has exactly the two entries the cross-fade uses; missing ones
// get the expected ranges (source 0 rises, source 1 falls).
void ensureTwoSources(script_audioFader& f) {
    while (f.audioSources.size() < 2) {
        script_audioFader::AudioData d;
        const bool first = f.audioSources.empty();
        d.volumeStart = first ? 0.0f : 1.0f;
        d.volumeEnd = first ? 1.0f : 0.0f;
        f.audioSources.push_back(d);
    }
}
}  // namespace

const script_musicPlayer::AudioDefinition* script_musicPlayer::track(int index) const {
    if (!currentAudioSet || index < 0 || std::size_t(index) >= currentAudioSet->audioDefinition.size())
        return nullptr;
    return &currentAudioSet->audioDefinition[std::size_t(index)];
}

void script_musicPlayer::Init() {
    // A stored 1 means music is off; other values leave it on.
    const bool musicOn = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::MUSIC_ENABLED) != 1;
    if (fader) {
        ensureTwoSources(*fader);
        fader->audioSources[0].audioSource.reset();
        fader->audioSources[1].audioSource.reset();
    }
    if (currentAudioSet && !currentAudioSet->audioDefinition.empty() && playing) DisableAudioClips();
    if (musicOn) {
        PlayMusic();
    } else {
        currentIndex = -1;
        playing = false;
    }
}

void script_musicPlayer::PlayMusic() {
    playOnResume = false;
    if (audioSets.empty()) {
        engine::Log::warning("[script_musicPlayer] no music sets");
        currentIndex = -1;
        playing = false;
        return;
    }
    // The set is copied into currentAudioSet, so pointers obtained from track() must not be kept
    // across this assignment.
    currentAudioSet = audioSets[std::size_t(engine::Random::range(0, int(audioSets.size())))];
    if (currentAudioSet->audioDefinition.empty()) {
        engine::Log::warning("[script_musicPlayer] the chosen music set has no tracks");
        currentIndex = -1;
        playing = false;
        return;
    }
    currentIndex = 0;
    PlaySpecificAudioClip(0, false);
    playing = true;
}

void script_musicPlayer::PlaySpecificAudioClip(int index, bool fadeBetweenClips) {
    const AudioDefinition* next = track(index);
    if (!next) {
        engine::Log::warning("[script_musicPlayer] no track " + std::to_string(index) +
                             ", playing the first");
        // A bad index, for instance from a nextIndex outside the set, falls back to the first
        // track; with no first track nothing changes.
        index = 0;
        next = track(0);
        if (!next) return;
    }
    playing = true;
    engine::AudioSource* source = next->audioClip.get();
    if (fader) {
        ensureTwoSources(*fader);
        if (fadeBetweenClips) {
            // The outgoing track has to be looked up before currentIndex is overwritten below. It
            // may be missing, and then only the new track is faded.
            const AudioDefinition* current = track(currentIndex);
            fader->audioSources[0].audioSource = next->audioClip;
            fader->audioSources[1].audioSource = current ? current->audioClip : nullptr;
            fader->fadeDuration = next->fadeTime;
            fader->FadeTo(1.0f, 0.0f);
        } else if (source) {
            // A track once faded out keeps volume 0; a cut must be heard.
            source->setVolume(fader->audioSources[0].volumeEnd);
        }
    }
    currentIndex = index;
    float length = 0.0f;
    if (source) {
        source->loop = true;
        source->ignoreListenerVolume = true;
        source->play();
        if (source->clip()) length = source->clip()->length;
    }
    // The duration is rounded up to whole loops (a whole number of loops gets one more), and the
    // next track starts fading in one fade time before that.
    const float whole =
        length > 0.0f ? next->duration + (length - std::fmod(next->duration, length)) : next->duration;
    // With a 20 s clip, a duration of 50 gives 50 + (20 - 10) = 60, and 40 also gives 60. A fade
    // of 1 s then leaves 59 on the countdown. Without a clip length the duration is used as it is.
    clipTimmer = whole - (fader ? fader->fadeDuration : 0.0f);
}

void script_musicPlayer::update() {
    const bool running = hf::run::effects::runPlaying();
    // PlayMusic clears playOnResume before anything else, so a request is served once even when
    // there is no set to play.
    if (running && playOnResume) PlayMusic();
    if (running && currentIndex != -1) {
        if (clipTimmer > 0.0f) clipTimmer -= engine::Time::deltaTime();
        if (clipTimmer <= 0.0f) PlayNextAudioClip();
    } else if (playing) {
        // Silences the tracks once, since playing turns false. currentIndex is kept, so the
        // countdown continues when the run plays again.
        DisableAudioClips();
    }
}

void script_musicPlayer::PlayNextAudioClip() {
    const AudioDefinition* current = track(currentIndex);
    if (!current) return;
    const int count = int(currentAudioSet->audioDefinition.size());
    // Without an explicit successor the set wraps round: after index 2 of three tracks comes (2 +
    // 1) % 3 = 0.
    const int next = current->nextIndex != -1 ? current->nextIndex : (currentIndex + 1) % count;
    PlaySpecificAudioClip(next, true);
}

void script_musicPlayer::DisableAudioClips() {
    playing = false;
    if (!currentAudioSet) return;
    for (const AudioDefinition& d : currentAudioSet->audioDefinition)
        if (d.audioClip && d.audioClip->isPlaying()) d.audioClip->stop();
}

void script_musicPlayer::StopMusic() {
    playing = false;
    if (currentAudioSet)
        for (const AudioDefinition& d : currentAudioSet->audioDefinition)
            if (d.audioClip) d.audioClip->stop();
    // Unlike DisableAudioClips, this also forgets the track and any pending resume, so update
    // starts nothing until PlayMusic, Init or a new resume request.
    currentIndex = -1;
    playOnResume = false;
}
