/*
 * Answers the weapon's events with sounds and chains some of them through routines. Handlers play
 * a picker through the virtual PlayAudio, which also records it in lastAudio, and OnIdle reads
 * that record to leave a running chain alone. The delayed routines check again after their wait
 * that the weapon is still active, so a sound planned before a drop does not start after it. The
 * fader variant replaces only the source choice, the playing and the picker delay.
 */
#include "weapons/WeaponAudio.h"

#include <algorithm>

#include "run/effects/script_audioFader.h"
#include "weapons/Weapon.h"

bool WeaponAudio::weaponActive() const {
    return weapon && weapon->weaponActive;
}

void WeaponAudio::PlayAudio(const RandomAudioPicker& nextClip) {
    if (engine::AudioSource* source = CurrentSource()) nextClip.PlayRandomClip(*source);
    // Recorded even when there is no source to play on; OnIdle compares this address with the
    // component's own pickers.
    lastAudio = &nextClip;
}

void WeaponAudio::OnPickUp() {
    if (!startSoundPicker.HasClip()) return;
    PlayAudio(startSoundPicker);
    // The start sound has to be on the source first, because the routine remembers the clip it
    // finds there and waits for that one to end.
    if (idleSoundPicker.HasClip()) startRoutine(DelayAudioChange(&idleSoundPicker));
    if (backgroundAudio) {
        float delay = backgroundDelay;
        // The marker -1 is replaced by the clip's length, or by 0 when no clip is set, so the
        // background then starts at once.
        if (delay == -1.0f) delay = backgroundAudio->clip() ? backgroundAudio->clip()->length : 0.0f;
        startRoutine(DelayPlayAudio(backgroundAudio, delay));
    }
}

void WeaponAudio::OnFire() {
    const float ammo = weapon ? weapon->ammoActive : 0.0f;
    // The fraction is cut off, so any amount from 1 up to just below 2 counts as the last shot.
    // The amount is read as it stands when the event is raised.
    if (lastShotSoundPicker.HasClip() && int(ammo) == 1)
        PlayAudio(lastShotSoundPicker);
    else if (ShotSounds.HasClip())
        PlayAudio(ShotSounds);
    else if (activeSoundPicker.HasClip())
        PlayAudio(activeSoundPicker);
}

void WeaponAudio::OnEnemyHit() {
    if (!killSoundPicker.HasClip()) return;
    if (killDelay == -1.0f)
        PlayAudio(killSoundPicker);
    else
        startRoutine(DelayPlayAudio(&killSoundPicker, killDelay));
}

void WeaponAudio::OnReload() {
    if (!reloadSoundPicker.HasClip()) return;
    engine::AudioSource* source = CurrentSource();
    const RandomAudioPicker::AudioDefinition* d = reloadSoundPicker.PickRandomClip();
    // Played as a one-shot beside the current clip, and lastAudio stays as it was, so a reload
    // does not disturb the idle decision.
    if (source && d && d->audioClip) source->playOneShot(d->audioClip, 1.0f);
}

void WeaponAudio::OnIdle() {
    // Wind-down and start lead into the idle sound by themselves, and an idle sound already chosen
    // must not be restarted.
    if (lastAudio == &windDownSoundPicker || lastAudio == &startSoundPicker || lastAudio == &idleSoundPicker)
        return;
    if (engine::AudioSource* source = CurrentSource()) source->stop();
    if (idleSoundPicker.HasClip()) PlayAudio(idleSoundPicker);
}

void WeaponAudio::OnWindUp() {
    if (!windUpSoundPicker.HasClip()) return;
    if (engine::AudioSource* source = CurrentSource()) source->stop();
    PlayAudio(windUpSoundPicker);
}

void WeaponAudio::OnWindDown() {
    if (windDownSoundPicker.HasClip()) {
        PlayAudio(windDownSoundPicker);
        const engine::AudioSource* source = CurrentSource();
        // Read after PlayAudio, so it is the length of the wind-down clip just picked; with no
        // clip it is 0 and idle follows without a wait.
        const float length = source && source->clip() ? source->clip()->length : 0.0f;
        startRoutine(DelayPlayAudio(&idleSoundPicker, length));
    } else if (idleSoundPicker.HasClip()) {
        PlayAudio(idleSoundPicker);
    }
}

void WeaponAudio::OnDropped() {
    if (dropAudioPicker.HasClip()) {
        PlayAudio(dropAudioPicker);
        if (backgroundAudio) backgroundAudio->stop();
    } else if (activeSoundPicker.HasClip()) {
        // With no drop sound to take over, the active sound would otherwise go on after the drop.
        if (engine::AudioSource* source = CurrentSource()) source->stop();
    }
}

void WeaponAudio::OnDeactivate() {
    if (backgroundAudio) backgroundAudio->stop();
}

engine::Routine WeaponAudio::DelayPlayAudio(const RandomAudioPicker* nextClip, float delay) {
    if (!nextClip || !nextClip->HasClip()) co_return;
    if (delay > 0.0f) co_await engine::seconds(delay);
    // The weapon may have been dropped during the wait, so its state is tested here and not at the
    // start.
    if (weaponActive()) PlayAudio(*nextClip);
}

engine::Routine WeaponAudio::DelayPlayAudio(engine::Ref<engine::AudioSource> source, float delay) {
    if (delay > 0.0f) co_await engine::seconds(delay);
    if (weaponActive())
        if (engine::AudioSource* s = source.get()) s->play();
}

engine::Routine WeaponAudio::DelayAudioChange(const RandomAudioPicker* nextClip) {
    const engine::AudioSource* source = CurrentSource();
    const engine::AudioClipRef remembered = source ? source->clip() : nullptr;
    while (weaponActive()) {
        // Fetched anew on each step, since a cross-fader can change which source is current.
        source = CurrentSource();
        if (!source || source->clip() != remembered || !source->isPlaying()) break;
        co_await engine::fixedStep();
    }
    source = CurrentSource();
    // A different clip on the source means another event has taken over, and the planned sound is
    // given up.
    if (weaponActive() && source && source->clip() == remembered && nextClip) PlayAudio(*nextClip);
}

engine::Routine WeaponAudio::DelayAudioChange(engine::AudioClipRef previousClip,
                                              const RandomAudioPicker* nextClip) {
    if (previousClip && previousClip->length > 0.0f) co_await engine::seconds(previousClip->length);
    const engine::AudioSource* source = CurrentSource();
    if (weaponActive() && source && source->clip() == previousClip && nextClip) PlayAudio(*nextClip);
}

// ---------------------------------------------------------------- through a cross-fader

engine::AudioSource* WeaponFaderAudio::CurrentSource() const {
    const script_audioFader* f = fader.get();
    if (!f) return nullptr;
    return f->volumeTarget == 0.0f ? f->Source(1) : f->Source(0);
}

void WeaponFaderAudio::PlayAudio(const RandomAudioPicker& nextClip) {
    if (script_audioFader* f = fader.get()) nextClip.PlayRandomClip(*f, false);
    lastAudio = &nextClip;
}

engine::Routine WeaponFaderAudio::DelayPlayAudio(const RandomAudioPicker* nextClip, float delay) {
    // A delay of 2 seconds with a fade of 0.5 starts at 1.5; a delay shorter than the fade is held
    // at 0.
    const float earlier = std::max(0.0f, delay - (fader ? fader->fadeDuration : 0.0f));
    // The base is named explicitly, as a plain call would come back to this override without end.
    co_await WeaponAudio::DelayPlayAudio(nextClip, earlier);
}
