// Weapon sounds: which picker each event plays, the start -> idle and wind-down -> idle chains,
// the background source, the delayed hit sound and the cross-fader's earlier start.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "run/effects/script_audioFader.h"
#include "support/EngineFixture.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponAudio.h"

namespace hftest {
namespace {

// Holds exactly one clip, so a random pick can only return that one and tests can compare names.
// The length matters, because the chains are timed by it.
RandomAudioPicker picker(const std::string& name, float length) {
    RandomAudioPicker p;
    RandomAudioPicker::AudioDefinition d;
    d.audioClip = engine::AudioClip::make(name, length);
    p.AudioDefinitions.push_back(d);
    return p;
}

// A bare gun without the run scene: the tests raise the weapon's events by hand and look at what
// the one audio source plays.
class WeaponAudioTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::GameObject& root = engine::GameObject::create("gun");
        weapon = &root.addComponent<Weapon>();
        // Set by hand because most tests raise events without a pick-up, and a delayed hit sound
        // is dropped when the weapon is not active.
        weapon->weaponActive = true;
        engine::GameObject& g = engine::createChild(root, "sounds");
        // The node stays inactive until the component has its weapon and source, so that it wakes
        // with both in place.
        g.setActive(false);
        source = &g.addComponent<engine::AudioSource>();
        source->playOnAwake = false;
        background = &engine::createChild(root, "background").addComponent<engine::AudioSource>();
        background->playOnAwake = false;
        // The clip length of 1 s is also the wait before the background starts after a pick-up.
        background->setClip(engine::AudioClip::make("hum", 1.0f));
        sounds = &g.addComponent<WeaponAudio>();
        sounds->weapon = weapon;
        sounds->audio = source;
        g.setActive(true);
    }
    // Gives an empty string when the source is silent or has no clip. One-shot sounds are checked
    // through oneShots() instead.
    std::string playing() const { return source->isPlaying() && source->clip() ? source->clip()->name : ""; }

    Weapon* weapon = nullptr;
    engine::AudioSource* source = nullptr;
    engine::AudioSource* background = nullptr;
    WeaponAudio* sounds = nullptr;
};

TEST_F(WeaponAudioTest, WithoutAStartSoundAPickupPlaysNothingAtAll) {
    sounds->idleSoundPicker = picker("idle", 1.0f);
    sounds->backgroundAudio = background;
    weapon->PickUp();
    // Three seconds are longer than both the idle clip and the background's wait, so a late start
    // would show. The play count also catches a sound that had already ended.
    runSeconds(3.0);
    EXPECT_EQ(source->playCount(), 0);
    EXPECT_FALSE(background->isPlaying());
}

TEST_F(WeaponAudioTest, StartThenIdleAndTheBackgroundAfterOneLengthOfItsClip) {
    sounds->startSoundPicker = picker("start", 0.5f);
    sounds->idleSoundPicker = picker("idle", 2.0f);
    sounds->backgroundAudio = background;
    weapon->PickUp();
    EXPECT_EQ(playing(), "start");
    // The start clip lasts 0.5 s: at 0.4 s it still plays, at 0.6 s the idle has taken over.
    runSeconds(0.4);
    EXPECT_EQ(playing(), "start");
    runSeconds(0.2);
    EXPECT_EQ(playing(), "idle") << "the idle sound follows the start sound";
    EXPECT_FALSE(background->isPlaying());
    // The background's 1 s runs from the pick-up, not from the start of the idle sound: silent at
    // 0.96 s, playing at 1.02 s. Counted from the idle it would not begin before 1.5 s.
    runSeconds(0.36);  // 0.96 s
    EXPECT_FALSE(background->isPlaying());
    runSeconds(0.06);
    EXPECT_TRUE(background->isPlaying());
    weapon->Deactivate();
    EXPECT_FALSE(background->isPlaying());
}

TEST_F(WeaponAudioTest, TheLastShotPickerPlaysForTheLastWholeUnit) {
    sounds->ShotSounds = picker("bang", 0.2f);
    sounds->lastShotSoundPicker = picker("lastBang", 0.2f);
    // Ammunition of 1.0 and 1.7 counts as the last whole unit, while 2.0 and 0.5 do not.
    // Neighbouring cases expect different clips, so a sound left over from the case before cannot
    // pass.
    struct Case {
        float ammo;
        const char* clip;
    } cases[] = {{1.7f, "lastBang"}, {2.0f, "bang"}, {1.0f, "lastBang"}, {0.5f, "bang"}};
    for (const Case& c : cases) {
        weapon->ammoActive = c.ammo;
        // Raising the event directly fires no real shot, so the picker is chosen from exactly the
        // ammunition set above.
        weapon->OnFire.invoke();
        EXPECT_EQ(playing(), c.clip) << c.ammo;
    }
    // With no shot sounds left the active sound takes their place. Ammunition of 3 keeps the
    // last-shot picker out of it.
    sounds->ShotSounds.AudioDefinitions.clear();
    sounds->activeSoundPicker = picker("fallback", 0.2f);
    weapon->ammoActive = 3.0f;
    weapon->OnFire.invoke();
    EXPECT_EQ(playing(), "fallback");
}

TEST_F(WeaponAudioTest, IdleAfterAWindDownLetsItFinishThenTheIdleFollows) {
    sounds->windDownSoundPicker = picker("windDown", 1.0f);
    sounds->idleSoundPicker = picker("idle", 2.0f);
    sounds->windUpSoundPicker = picker("windUp", 0.5f);
    weapon->OnWindUp.invoke();
    EXPECT_EQ(playing(), "windUp");
    // The wind-down cuts the wind-up short at once. Only the idle event waits, and only behind a
    // wind-down.
    weapon->OnWindDown.invoke();
    EXPECT_EQ(playing(), "windDown");
    weapon->OnIdle.invoke();
    EXPECT_EQ(playing(), "windDown") << "not cut";
    // The wind-down lasts 1 s: still heard at 0.9 s, and at 1.1 s the waiting idle plays without a
    // second event.
    runSeconds(0.9);
    EXPECT_EQ(playing(), "windDown");
    runSeconds(0.2);
    EXPECT_EQ(playing(), "idle");
    // From another sound the idle cuts in at once.
    weapon->OnWindUp.invoke();
    weapon->OnIdle.invoke();
    EXPECT_EQ(playing(), "idle");
}

TEST_F(WeaponAudioTest, ADelayedHitSoundIsDroppedWhenTheWeaponWasDroppedMeanwhile) {
    sounds->killSoundPicker = picker("splat", 0.3f);
    sounds->killDelay = 0.2f;
    weapon->OnEnemyHit.invoke();
    // The delay is 0.2 s: silent at 0.16 s, heard at 0.22 s.
    runSeconds(0.16);
    EXPECT_EQ(playing(), "");
    runSeconds(0.06);
    EXPECT_EQ(playing(), "splat");
    // The splat lasts 0.3 s and would still be sounding, so it is stopped to let the silence below
    // prove that the second one was dropped.
    source->stop();
    weapon->OnEnemyHit.invoke();
    weapon->ThrowAway();  // no longer active
    runSeconds(0.5);
    EXPECT_EQ(playing(), "");
    sounds->killDelay = -1.0f;
    // ThrowAway() cleared the flag, and an inactive weapon would not be a fair test of the
    // immediate sound.
    weapon->weaponActive = true;
    weapon->OnEnemyHit.invoke();
    EXPECT_EQ(playing(), "splat") << "-1 plays at once";
}

TEST_F(WeaponAudioTest, DropReloadAndDeactivate) {
    sounds->dropAudioPicker = picker("drop", 0.3f);
    sounds->reloadSoundPicker = picker("reload", 0.3f);
    sounds->backgroundAudio = background;
    // Started by hand, as there is no pick-up here, so that the throw-away has something to stop.
    background->play();
    weapon->OnReload.invoke();
    // The reload goes out as a one-shot on the same source and leaves lastAudio unset, whereas the
    // drop sound below becomes the source's own clip.
    ASSERT_EQ(source->oneShots().size(), 1u);
    EXPECT_EQ(source->oneShots().back().clip->name, "reload");
    EXPECT_EQ(sounds->lastAudio, nullptr) << "a reload is not remembered";
    weapon->ThrowAway();
    EXPECT_EQ(playing(), "drop");
    EXPECT_FALSE(background->isPlaying());
}

class WeaponFaderAudioTest : public EngineFixture {};

// Builds its own gun because the sounds run through a cross-fader with two sources instead of a
// single source.
TEST_F(WeaponFaderAudioTest, ADelayedPlayStartsTheFadeEarlier) {
    engine::GameObject& root = engine::GameObject::create("gun");
    Weapon& weapon = root.addComponent<Weapon>();
    weapon.weaponActive = true;
    engine::GameObject& g = engine::createChild(root, "sounds");
    g.setActive(false);
    auto& fader = g.addComponent<script_audioFader>();
    fader.fadeDuration = 1.0f;
    for (int i = 0; i < 2; ++i) {
        auto& s = engine::createChild(g, "source" + std::to_string(i)).addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        fader.audioSources.push_back({&s, 0.0f, 1.0f});
    }
    auto& sounds = g.addComponent<WeaponFaderAudio>();
    sounds.weapon = &weapon;
    sounds.fader = &fader;
    g.setActive(true);
    runFrames(1);
    // The routines get the picker's address and lastAudio is compared with it, so it has to
    // outlive both of them.
    const RandomAudioPicker p = picker("whirr", 5.0f);
    // Adds up both sources, so the count holds whichever of the two the fader is using.
    auto plays = [&] { return fader.Source(0)->playCount() + fader.Source(1)->playCount(); };
    EXPECT_EQ(sounds.CurrentSource(), fader.Source(1)) << "while heading for 0";

    sounds.startRoutine(sounds.DelayPlayAudio(&p, 0.5f));
    runFrames(1);
    EXPECT_EQ(plays(), 1) << "0.5 s minus the fade: at once";
    EXPECT_EQ(sounds.lastAudio, &p);

    // The fade of 1 s is taken off the delay: 3 - 1 = 2 s, so nothing new at 1.9 s and a second
    // play by 2.1 s. Above, 0.5 - 1 is below zero and leaves no wait.
    sounds.startRoutine(sounds.DelayPlayAudio(&p, 3.0f));
    runSeconds(1.9);
    EXPECT_EQ(plays(), 1);
    runSeconds(0.2);
    EXPECT_EQ(plays(), 2) << "after 2 s";
}

}  // namespace
}  // namespace hftest
