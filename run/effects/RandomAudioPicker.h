#pragma once
// A weighted list of sound definitions, each with volume and pitch ranges; one is drawn and
// played on a source or through a two-source cross-fader. Plain data, embedded in its owner.
#include <vector>

#include "engine/Audio.h"

class script_audioFader;

class RandomAudioPicker {
  public:
    struct Variation {
        float min = 1.0f;
        float max = 1.0f;
        // Uniform in [min, max].
        float Value() const;
    };

    struct AudioDefinition {
        engine::AudioClipRef audioClip;
        int spawnChance = 1;  // the weight; below 0 counts as 0
        Variation volumeVariation;
        Variation pitchVariation;
        bool oneShot = false;  // overlapping one-shot instead of the source's own clip
        bool loop = false;
    };

    std::vector<AudioDefinition> AudioDefinitions;

    bool HasClip() const { return !AudioDefinitions.empty(); }
    int GetTotalSpawnCount() const;
    // The first definition at which the running weight sum exceeds audioIndex; past the end,
    // a warning and the first definition. Null only for an empty picker.
    const AudioDefinition* GetDefinitionBySpawnIndex(int audioIndex) const;
    // One weighted draw; null (nothing drawn) for an empty picker.
    const AudioDefinition* PickRandomClip() const;

    // Draw and play on one source. An empty picker plays nothing.
    void PlayRandomClip(engine::AudioSource& source) const;
    // Draw and play through a two-source cross-fader: a looped or plain clip goes on the
    // silent source and is faded in when the fader already plays, otherwise on the audible
    // one. Looping comes from the drawn definition; `loop` is kept for callers and unused.
    void PlayRandomClip(script_audioFader& fader, bool loop) const;

    static void PlayOneShot(const AudioDefinition& audioDefinition, engine::AudioSource& source);
    static void PlayClip(const AudioDefinition& audioDefinition, engine::AudioSource& source);
};
