#pragma once
// The sounds of a weapon: a random clip of the matching picker for each weapon event, with the
// chains start -> idle, wind-down -> idle, and a background source some time after the pickup.
// The fader variant plays through a two-source cross-fader instead of one source.
#include "engine/Audio.h"
#include "engine/Routine.h"
#include "run/effects/RandomAudioPicker.h"
#include "weapons/WeaponComponent.h"

class script_audioFader;

class WeaponAudio : public WeaponComponent {
    HF_BEHAVIOUR(WeaponAudio, WeaponComponent)

    void OnPickUp() override;
    void OnFire() override;
    void OnEnemyHit() override;
    void OnReload() override;
    void OnIdle() override;
    void OnWindUp() override;
    void OnWindDown() override;
    void OnDropped() override;
    void OnDeactivate() override;

    // The source sounds play on.
    virtual engine::AudioSource* CurrentSource() const { return audio.get(); }
    // A random clip of the picker; remembered as the last played.
    virtual void PlayAudio(const RandomAudioPicker& nextClip);
    // Plays the picker after delay seconds of scaled time, while the weapon is still active.
    virtual engine::Routine DelayPlayAudio(const RandomAudioPicker* nextClip, float delay);

    // The next sound once the clip now on the source has ended (dropped when another took over).
    engine::Routine DelayAudioChange(const RandomAudioPicker* nextClip);
    // After the length of previousClip, when the source still has it, the next sound.
    engine::Routine DelayAudioChange(engine::AudioClipRef previousClip, const RandomAudioPicker* nextClip);
    // Plays the source with its own clip after delay seconds, while the weapon is active.
    engine::Routine DelayPlayAudio(engine::Ref<engine::AudioSource> source, float delay);

    engine::Ref<engine::AudioSource> audio;
    RandomAudioPicker ShotSounds, startSoundPicker, dropAudioPicker, windDownSoundPicker, windUpSoundPicker,
        reloadSoundPicker, idleSoundPicker, activeSoundPicker, killSoundPicker, lastShotSoundPicker;
    engine::Ref<engine::AudioSource> backgroundAudio;
    float backgroundDelay = -1.0f;  // -1: the length of the background clip
    float killDelay = -1.0f;        // -1: at once
    const RandomAudioPicker* lastAudio = nullptr;

  protected:
    bool weaponActive() const;
};

class WeaponFaderAudio : public WeaponAudio {
    HF_BEHAVIOUR(WeaponFaderAudio, WeaponAudio)

    // The silent side's source while the fader heads for 0, else the first.
    engine::AudioSource* CurrentSource() const override;
    void PlayAudio(const RandomAudioPicker& nextClip) override;
    // Starts fadeDuration earlier, so the sound is fully in when the plain delay would start it.
    engine::Routine DelayPlayAudio(const RandomAudioPicker* nextClip, float delay) override;

    engine::Ref<script_audioFader> fader;
};
