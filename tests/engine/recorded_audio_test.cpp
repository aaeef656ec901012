// Audio sources: playback on real time, stopping at the clip's length, the listener's pause
// and the log of sounds started.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AudioTest : public hftest::EngineFixture {
  protected:
    // The component is added to an active object before it has a clip, so it does not start by
    // itself and each test decides when to play. The clip's name is the object's name plus
    // "_clip", which the sound log test relies on.
    AudioSource& source(const std::string& name, float clipLength, bool loop = false) {
        auto& g = GameObject::create(name);
        auto& s = g.addComponent<AudioSource>();
        s.setClip(AudioClip::make(name + "_clip", clipLength));
        s.loop = loop;
        return s;
    }
};

TEST_F(AudioTest, NonLoopingSourceStopsAtTheClipLengthOnRealTime) {
    struct Case {
        float timeScale;
        float length;
        int framesPlaying;  // frames after which it still plays; one more frame stops it
    };
    // At 0.02 s of real time per frame, 0.1 s ends on the fifth frame and 1.0 s on the fiftieth.
    // Scales 0 and 0.5 leave those counts unchanged.
    for (Case c : {Case{1.0f, 0.1f, 4}, Case{0.0f, 0.1f, 4}, Case{0.5f, 1.0f, 49}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " length " << c.length);
        // A fresh engine for each case keeps the last case's time scale and source out of the next
        // one.
        makeEngine();
        Time::setTimeScale(c.timeScale);
        auto& s = source("moan", c.length);
        s.play();
        runFrames(c.framesPlaying);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), 0.02f * float(c.framesPlaying), 1e-5f);
        runFrames(1);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.time(), 0.0f);
    }
}

TEST_F(AudioTest, LoopingSourceWrapsAndKeepsPlaying) {
    auto& s = source("music", 0.1f, true);
    s.play();
    runFrames(7);
    EXPECT_TRUE(s.isPlaying());
    // Seven frames are 0.14 s; less one full pass of 0.1 s, that leaves 0.04 s.
    EXPECT_NEAR(s.time(), 0.04f, 1e-5f);
    // Clearing the flag in mid-pass lets the current pass finish: 0.04 s plus three frames reaches
    // 0.1 s, and the source stops there.
    s.loop = false;
    runFrames(3);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ListenerPauseFreezesPlaybackUnlessTheSourceIgnoresIt) {
    auto& game = source("game", 0.1f);
    auto& ui = source("ui", 0.1f);
    ui.ignoreListenerPause = true;
    game.play();
    ui.play();
    runFrames(2);
    AudioListener::current().paused = true;
    runFrames(50);
    // A source frozen by the listener still counts as playing, unlike one paused by its own pause
    // call. Its position holds at 0.04 s while the other source runs out.
    EXPECT_TRUE(game.isPlaying());
    EXPECT_NEAR(game.time(), 0.04f, 1e-5f);
    EXPECT_FALSE(ui.isPlaying());
    AudioListener::current().paused = false;
    // Playback goes on from 0.04 s: two frames bring it to 0.08 s, and one more reaches the end at
    // 0.1 s.
    runFrames(2);
    EXPECT_TRUE(game.isPlaying());
    runFrames(1);
    EXPECT_FALSE(game.isPlaying());
}

TEST_F(AudioTest, PauseKeepsThePositionAndPlayStartsOver) {
    auto& s = source("zombie", 1.0f);
    s.play();
    runFrames(3);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    runFrames(10);
    // Resumes at the 0.06 s reached before the pause; the ten frames in between add nothing. A
    // call to play instead goes back to 0.
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.06f, 1e-5f);
    s.play();
    EXPECT_EQ(s.time(), 0.0f);
    s.setClip(AudioClip::make("other", 2.0f));
    EXPECT_FALSE(s.isPlaying()) << "a new clip stops the old one";
}

TEST_F(AudioTest, SoundsStartedAreLoggedWithSourceClipVolumePitchAndKind) {
    auto& s = source("AudioZombieHit01", 0.5f);
    s.setVolume(0.2f);
    s.setPitch(0.8f);
    s.play();
    auto barrel = AudioClip::make("barrel", 1.0f);
    // The log takes a one-shot's volume as passed, 0.7, not multiplied by the source's 0.2. Its
    // pitch does come from the source. Without a volume argument 1.0 is logged.
    s.playOneShot(barrel, 0.7f);
    s.playOneShot(barrel);

    const auto& log = AudioListener::current().events();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].source, "AudioZombieHit01");
    EXPECT_EQ(log[0].clip, "AudioZombieHit01_clip");
    EXPECT_EQ(log[0].volume, 0.2f);
    EXPECT_EQ(log[0].pitch, 0.8f);
    EXPECT_FALSE(log[0].oneShot);
    EXPECT_EQ(log[1].clip, "barrel");
    EXPECT_EQ(log[1].volume, 0.7f);
    EXPECT_EQ(log[1].pitch, 0.8f);
    EXPECT_TRUE(log[1].oneShot);
    EXPECT_EQ(log[2].volume, 1.0f);
    // Counts by clip name, so both one-shots are included whatever their volume.
    EXPECT_EQ(AudioListener::current().count("barrel"), 2u);

    ASSERT_EQ(s.oneShots().size(), 2u);
    EXPECT_EQ(s.oneShots()[0].clip, barrel);
    EXPECT_EQ(s.oneShots()[0].volume, 0.7f);
    EXPECT_EQ(s.clip()->name, "AudioZombieHit01_clip") << "a one-shot leaves the source's clip alone";
}

TEST_F(AudioTest, SettersClampToTheirRanges) {
    auto& s = source("s", 1.0f);
    // Out-of-range values are pulled to the nearest limit rather than refused: 1.5 becomes 1, and
    // a pitch of 9 becomes 3.
    s.setVolume(1.5f);
    EXPECT_EQ(s.volume(), 1.0f);
    s.setVolume(-1.0f);
    EXPECT_EQ(s.volume(), 0.0f);
    s.setPitch(9.0f);
    EXPECT_EQ(s.pitch(), 3.0f);
    s.setPanStereo(-2.0f);
    EXPECT_EQ(s.panStereo(), -1.0f);
}

TEST_F(AudioTest, DisabledOrInactiveSourcesStaySilentAndSwitchingOffStops) {
    auto& s = source("grass", 1.0f);
    s.play();
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    Log::clear();
    // Neither call may start a sound or add to the listener's log while the object is inactive,
    // which is why the log still holds one entry.
    s.play();
    s.playOneShot(AudioClip::make("x", 1.0f));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Log::contains("Can not play a disabled audio source"));
    EXPECT_EQ(AudioListener::current().events().size(), 1u) << "only the first play";

    auto& t = source("t", 1.0f);
    t.play();
    t.setEnabled(false);
    EXPECT_FALSE(t.isPlaying());
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheObjectBecomesActive) {
    auto clip = AudioClip::make("ambience", 5.0f);
    // The template sets the clip before the new object becomes active, so the source has something
    // to play at that moment. The clip is captured by value, so the stored function keeps it
    // alive.
    eng().registerTemplate("Ambience", [clip](GameObject& root) {
        auto& s = root.addComponent<AudioSource>();
        s.setClip(clip);
    });
    GameObject* a = eng().instantiate("Ambience");
    auto* s = a->getComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());
    a->setActive(false);
    // The flag is read at every activation, not just the first, so this turn off and on stays
    // silent.
    s->playOnAwake = false;
    a->setActive(true);
    EXPECT_FALSE(s->isPlaying());
    s->playOnAwake = true;
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    // One start came from instantiating and one from the last enable; the turn with the flag off
    // added none.
    EXPECT_EQ(AudioListener::current().count("ambience"), 2u);

    // Added at run time, the clip comes after the enable: nothing plays by itself.
    auto& late = GameObject::create("late").addComponent<AudioSource>();
    late.setClip(clip);
    EXPECT_FALSE(late.isPlaying());
}

}  // namespace
