#pragma once
// The run's music: a randomly chosen set of looping tracks, each played for a set duration
// rounded up to whole loops, then cross-faded into the next track of the set. Music follows
// the local switch MUSIC_ENABLED alone (tracks ignore the listener volume).
#include <optional>
#include <vector>

#include "engine/Audio.h"
#include "run/script_restartable.h"

class script_audioFader;

class script_musicPlayer : public script_restartable {
    HF_BEHAVIOUR(script_musicPlayer, script_restartable)

    struct AudioDefinition {
        engine::Ref<engine::AudioSource> audioClip;  // the source holding the track
        float duration = 0.0f;                       // seconds the track plays at least
        float fadeTime = 1.0f;                       // cross-fade seconds into this track
        int nextIndex = -1;                          // the track that follows; -1: the next in the set
    };
    struct AudioSet {
        std::vector<AudioDefinition> audioDefinition;
    };

    std::vector<AudioSet> audioSets;
    engine::Ref<script_audioFader> fader;  // two sources, filled in by the player
    std::optional<AudioSet> currentAudioSet;
    int currentIndex = -1;    // the track playing; -1 when music is off or stopped
    float clipTimmer = 0.0f;  // seconds until the next track starts fading in
    bool playing = false;
    bool playOnResume = false;  // music starts at the next running frame

    void PlayMusic();
    void StopMusic();
    void PlayOnResume() { playOnResume = true; }
    void PlayNextAudioClip();
    void PlaySpecificAudioClip(int index, bool fadeBetweenClips);
    void DisableAudioClips();
    void Init() override;

    void start() override { AddToRestartList(); }
    void update() override;

  private:
    const AudioDefinition* track(int index) const;
};

// Holds the run's music player for the menus that switch music on and off.
class script_musicLoader : public engine::Behaviour {
    HF_BEHAVIOUR(script_musicLoader, engine::Behaviour)

    engine::Ref<script_musicPlayer> musicPlayer;
    script_musicPlayer* MusicPlayer() const { return musicPlayer.get(); }
};
