#pragma once
// A cross-fader over audio sources: one value in [0, 1] sets every source's volume between its
// own start and end volume. Silent (value 0) after every restart; it moves only while the run
// is being played.
#include <vector>

#include "engine/Audio.h"
#include "run/script_restartable.h"

class script_audioFader : public script_restartable {
    HF_BEHAVIOUR(script_audioFader, script_restartable)

    struct AudioData {
        engine::Ref<engine::AudioSource> audioSource;
        float volumeStart = 0.0f;  // volume at value 0
        float volumeEnd = 1.0f;    // volume at value 1
    };

    std::vector<AudioData> audioSources;
    float fadeDuration = 1.0f;  // seconds for a full fade from 0 to 1
    float volumeTarget = 0.0f;
    float currentvolume = 0.0f;
    float previousVolume = -1.0f;  // the value last applied; -1 after a restart

    float VolumeTarget() const { return volumeTarget; }
    // Any source playing.
    bool IsPlaying() const;
    // Fades from `volumeFrom` (-1: from the current value) to `target`; sets the volumes at once
    // without starting or stopping anything.
    void FadeTo(float target, float volumeFrom);
    // Volumes for value p (limited to [0, 1]). With disableClips a playing source at volume 0
    // stops and a stopped source above 0 starts.
    void UpdateAudio(float volumePercent, bool disableClips);
    void StopAudio();
    void Init() override;
    void Reset() { Init(); }

    // Source number i, or null when the entry is missing or has no source.
    engine::AudioSource* Source(std::size_t i) const;

    // A fader on an object that lives one run (a weapon's) stays out of the restart registry.
    bool joinsRestarts = true;
    void start() override {
        if (joinsRestarts) AddToRestartList();
    }
    void update() override;
};
