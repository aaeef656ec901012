/*
 * Checks how sounds are drawn by weight, faded and sequenced as music. The picker tests need no
 * run and call the picker directly, while the fader and music tests start a run first, because
 * both advance with running game time and hold while the game is paused. The picker can play
 * straight into a source or through a fader, which chooses between its two sources and may begin a
 * cross-fade. The music player hands its outgoing and incoming tracks to a fader of its own, so
 * track volumes are the result of both components working in the same frames.
 */
#include <gtest/gtest.h>

#include "../RunFixture.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "run/effects/AudioPlayer.h"
#include "run/effects/AudioTrigger.h"
#include "run/effects/RandomAudioPicker.h"
#include "run/effects/script_audioFader.h"
#include "run/effects/script_musicPlayer.h"
#include "run/script_gameGUI.h"

namespace hftest {
namespace {

using Definition = RandomAudioPicker::AudioDefinition;

// Switches playOnAwake off, so that a source found playing later was started by the code under
// test. Without a clip argument the source keeps no clip, which is enough for tests that look only
// at one-shots.
engine::AudioSource& quietSource(const char* name, engine::AudioClipRef clip = nullptr) {
    auto& s = engine::GameObject::create(name).addComponent<engine::AudioSource>();
    s.playOnAwake = false;
    if (clip) s.setClip(std::move(clip));
    return s;
}

// The weight goes into spawnChance. The volume and pitch ranges keep their defaults, and a test
// that needs exact values overwrites them afterwards.
Definition def(const char* clip, int weight, bool oneShot = false, bool loop = false) {
    Definition d;
    d.audioClip = engine::AudioClip::make(clip, 1.0f);
    d.spawnChance = weight;
    d.oneShot = oneShot;
    d.loop = loop;
    return d;
}

// ---------------------------------------------------------------- picker (no run needed)

class RandomAudioPickerTest : public EngineFixture {};

TEST_F(RandomAudioPickerTest, SpawnIndexWalksTheWeightsInListOrder) {
    // An index is used up against the weights from the front of the list. With weights 1, 0, 3
    // index 0 falls on definition 0, and indexes 1 to 3 fall on definition 2, since definition 1
    // takes up no room.
    struct Case {
        std::vector<int> weights;
        int index;
        int expected;  // definition number
    };
    const Case cases[] = {
        {{1, 1, 2}, 0, 0}, {{1, 1, 2}, 1, 1}, {{1, 1, 2}, 2, 2},  {{1, 1, 2}, 3, 2}, {{1, 0, 3}, 0, 0},
        {{1, 0, 3}, 1, 2}, {{1, 0, 3}, 3, 2}, {{2, -5, 1}, 2, 2},  // a negative weight counts as none
    };
    for (const Case& c : cases) {
        RandomAudioPicker picker;
        for (int w : c.weights) picker.AudioDefinitions.push_back(def("c", w));
        const Definition* d = picker.GetDefinitionBySpawnIndex(c.index);
        ASSERT_NE(d, nullptr);
        // The returned pointer points into the picker's own vector, so subtracting data() gives
        // the definition number. This holds only while the vector is not changed between the draw
        // and the subtraction.
        EXPECT_EQ(d - picker.AudioDefinitions.data(), c.expected) << "index " << c.index;
    }
}

TEST_F(RandomAudioPickerTest, IndexBeyondTheTotalWarnsAndGivesTheFirst) {
    RandomAudioPicker picker;
    picker.AudioDefinitions = {def("a", 1), def("b", 1), def("c", 2)};
    // The weights add up to 1 + 1 + 2 = 4, so 0 to 3 are the valid indexes and 4 is the first one
    // past the end.
    EXPECT_EQ(picker.GetTotalSpawnCount(), 4);
    EXPECT_EQ(picker.GetDefinitionBySpawnIndex(4), &picker.AudioDefinitions[0]);
    EXPECT_TRUE(logContains("RandomAudioPicker: Exceeding spawn index"));
}

TEST_F(RandomAudioPickerTest, SeededDrawsFollowTheWeightsAndSkipZeroWeights) {
    RandomAudioPicker picker;
    picker.AudioDefinitions = {def("a", 1), def("never", 0), def("b", 3)};
    int counts[3] = {0, 0, 0};
    // Of 4000 draws over a total weight of 4, about 1000 should land on the first entry and 3000
    // on the third. The ratio is compared with a tolerance because the counts scatter around these
    // values.
    for (int i = 0; i < 4000; ++i) ++counts[picker.PickRandomClip() - picker.AudioDefinitions.data()];
    EXPECT_EQ(counts[1], 0);
    EXPECT_NEAR(double(counts[2]) / double(counts[0]), 3.0, 0.4);
}

TEST_F(RandomAudioPickerTest, VariationIsUniformInItsRangeAndExactWhenFixed) {
    // A variation left at its defaults must give exactly 1, so that an untouched definition does
    // not alter the sound.
    EXPECT_EQ(RandomAudioPicker::Variation{}.Value(), 1.0f);
    const RandomAudioPicker::Variation v{0.5f, 0.8f};
    for (int i = 0; i < 200; ++i) {
        const float x = v.Value();
        EXPECT_GE(x, 0.5f);
        EXPECT_LE(x, 0.8f);
    }
}

TEST_F(RandomAudioPickerTest, EmptyPickerDrawsAndPlaysNothing) {
    RandomAudioPicker picker;
    auto& source = quietSource("src");
    auto& fader = engine::GameObject::create("fader").addComponent<script_audioFader>();
    // The fader gets real entries, so the missing definitions are the one reason for silence. Both
    // overloads of PlayRandomClip have to return without leaving an event at the listener.
    fader.audioSources = {{&source, 0.0f, 1.0f}, {&source, 1.0f, 0.0f}};
    EXPECT_FALSE(picker.HasClip());
    EXPECT_EQ(picker.PickRandomClip(), nullptr);
    picker.PlayRandomClip(source);
    picker.PlayRandomClip(fader, true);
    EXPECT_TRUE(engine::AudioListener::current().events().empty());
}

TEST_F(RandomAudioPickerTest, OneShotLeavesTheSourceAloneAndAClipTakesItOver) {
    auto& source = quietSource("src", engine::AudioClip::make("own", 2.0f));
    source.setPitch(1.5f);
    RandomAudioPicker shot;
    shot.AudioDefinitions = {def("bang", 1, true)};
    // Equal ends of the range make the drawn value exact, which lets the test compare volumes with
    // EXPECT_EQ.
    shot.AudioDefinitions[0].volumeVariation = {0.4f, 0.4f};
    shot.PlayRandomClip(source);
    ASSERT_EQ(source.oneShots().size(), 1u);
    EXPECT_EQ(source.oneShots()[0].clip->name, "bang");
    EXPECT_EQ(source.oneShots()[0].volume, 0.4f);
    EXPECT_EQ(source.clip()->name, "own");
    EXPECT_EQ(source.pitch(), 1.5f);

    // The second picker plays into the same source, which still holds its own clip and a pitch of
    // 1.5. A definition that is not a one-shot replaces the clip, volume, pitch and loop flag,
    // whereas the one-shot above left the clip and pitch as they were.
    RandomAudioPicker loop;
    loop.AudioDefinitions = {def("hum", 1, false, true)};
    loop.AudioDefinitions[0].volumeVariation = {0.25f, 0.25f};
    loop.AudioDefinitions[0].pitchVariation = {0.75f, 0.75f};
    loop.PlayRandomClip(source);
    EXPECT_EQ(source.clip()->name, "hum");
    EXPECT_EQ(source.volume(), 0.25f);
    EXPECT_EQ(source.pitch(), 0.75f);
    EXPECT_TRUE(source.loop);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(RandomAudioPickerTest, AudioTriggerAsksTheMenuSoundManagerOrWarns) {
    // Notes each request as text, so that calls by kind number and calls by clip end up in one
    // list and their order can be compared too.
    struct Recorder : AudioTrigger::Sink {
        std::vector<std::string> asked;
        void PlayAudio(int type) override { asked.push_back("kind " + std::to_string(type)); }
        void PlayAudio(const engine::AudioClipRef& clip) override { asked.push_back(clip->name); }
    } sink;
    auto& trigger = engine::GameObject::create("button").addComponent<AudioTrigger>();
    // No sink is set yet at this point, so the request must end in a warning.
    trigger.PlayAudio(9);
    EXPECT_TRUE(logContains("[AudioTrigger] no menu sound manager"));
    AudioTrigger::SetSink(&sink);
    EXPECT_TRUE(trigger.callMethod("PlayAudio", 3));  // an animation event with the kind number
    trigger.PlayAudioClip(engine::AudioClip::make("whoosh", 0.3f));
    // The sink is registered on the class, not on this trigger, and the recorder lives on the
    // stack. It has to be taken out before the test returns, or later triggers would call a
    // destroyed object.
    AudioTrigger::SetSink(nullptr);
    EXPECT_EQ(sink.asked, (std::vector<std::string>{"kind 3", "whoosh"}));
}

// ---------------------------------------------------------------- fader and music (run going)

class AudioRunTest : public RunFixture {
  protected:
    // The base fixture has to build the scene before a run can be started in it.
    void SetUp() override {
        RunFixture::SetUp();
        startPlaying();
    }

    // Each entry gives a source, its volume at fader value 0 and its volume at fader value 1.
    // Source 0 therefore rises with the value while source 1 falls: at 0.25 they stand at 0.25 and
    // 0.75.
    script_audioFader& twoSourceFader(float fadeDuration = 1.0f) {
        auto& f = engine::GameObject::create("fader").addComponent<script_audioFader>();
        f.fadeDuration = fadeDuration;
        f.audioSources = {{&quietSource("rising", engine::AudioClip::make("a", 10.0f)), 0.0f, 1.0f},
                          {&quietSource("falling", engine::AudioClip::make("b", 10.0f)), 1.0f, 0.0f}};
        return f;
    }
};

TEST_F(AudioRunTest, FaderPlaysThroughTheSilentOrAudibleSource) {
    // At target 0 source 1 is the audible one, at target 1 source 0. An idle fader puts the clip
    // on the audible source and keeps its target. A playing one puts it on the silent source and
    // flips the target, so the new clip fades in as the old one fades out.
    struct Case {
        bool playing;  // a fader source already plays
        float target;  // the fader's value before the draw
        bool oneShot;
        int source;       // source the clip lands on
        float newTarget;  // the fader's target afterwards
    };
    const Case cases[] = {
        {false, 0.0f, false, 1, 0.0f}, {false, 1.0f, false, 0, 1.0f},  // no fade, audible source
        {true, 0.0f, false, 0, 1.0f},  {true, 1.0f, false, 1, 0.0f},   // cross-fade to the silent one
        {true, 0.0f, true, 1, 0.0f},   {false, 1.0f, true, 0, 1.0f},   // one-shots never fade
    };
    for (const Case& c : cases) {
        auto& f = twoSourceFader();
        f.volumeTarget = c.target;
        // Source 0 is started even in the rows where it is the silent one. A source that plays at
        // no volume still makes the fader count as playing.
        if (c.playing) f.Source(0)->play();
        RandomAudioPicker picker;
        picker.AudioDefinitions = {def("drawn", 1, c.oneShot)};
        picker.PlayRandomClip(f, false);
        engine::AudioSource* s = f.Source(std::size_t(c.source));
        if (c.oneShot) {
            ASSERT_EQ(s->oneShots().size(), 1u);
        } else {
            EXPECT_EQ(s->clip()->name, "drawn");
            EXPECT_TRUE(s->isPlaying());
        }
        EXPECT_EQ(f.VolumeTarget(), c.newTarget) << c.playing << c.target << c.oneShot;
    }
}

TEST_F(AudioRunTest, FadeTakesItsDurationOfRunningTimeAndHoldsWhilePaused) {
    auto& f = twoSourceFader(2.0f);
    // The first argument is the target and the second the starting value, so the fade runs from 0
    // to 1 and the volumes start at 0 and 1.
    f.FadeTo(1.0f, 0.0f);
    EXPECT_EQ(f.Source(0)->volume(), 0.0f);
    EXPECT_EQ(f.Source(1)->volume(), 1.0f);
    EXPECT_FALSE(f.Source(0)->isPlaying());  // FadeTo sets volumes only

    // Each step of 0.25 s is an eighth of the 2 s fade, so four steps reach 0.5. These fractions
    // are exact in binary, which is why the test can ask for equality.
    for (int i = 0; i < 4; ++i) eng().step(0.25f);
    EXPECT_EQ(f.currentvolume, 0.5f);
    script_gameGUI::gamePaused = true;
    // Eight steps are as long as the whole fade, so a fader that ignored the pause would end up at
    // its target here.
    for (int i = 0; i < 8; ++i) eng().step(0.25f);
    EXPECT_EQ(f.currentvolume, 0.5f);
    script_gameGUI::gamePaused = false;

    for (int i = 0; i < 3; ++i) eng().step(0.25f);
    EXPECT_EQ(f.currentvolume, 0.875f);
    EXPECT_TRUE(f.Source(0)->isPlaying());  // started once audible
    eng().step(0.25f);
    EXPECT_EQ(f.currentvolume, 1.0f);
    EXPECT_EQ(f.Source(0)->volume(), 1.0f);
    EXPECT_EQ(f.Source(1)->volume(), 0.0f);
    EXPECT_FALSE(f.Source(1)->isPlaying());  // stopped once silent
    // One step more than the fade needs shows that the value stays at the target and does not run
    // past it.
    eng().step(0.25f);
    EXPECT_EQ(f.currentvolume, 1.0f);
}

TEST_F(AudioRunTest, FaderInitRestoresSilenceAndSkipsEntriesWithoutSource) {
    auto& f = twoSourceFader();
    // An entry without a source must be passed over by FadeTo, Init and StopAudio alike, since
    // each of them runs with it in the list.
    f.audioSources.push_back({nullptr, 0.0f, 1.0f});
    f.FadeTo(1.0f, 1.0f);
    f.Source(0)->play();
    // The fader stands at 1 with source 0 playing. Init takes it back to 0, where source 0 is
    // silent and gets stopped while source 1 is at full volume and gets started, so a reset fader
    // is not necessarily a quiet one.
    f.Init();
    EXPECT_EQ(f.currentvolume, 0.0f);
    EXPECT_EQ(f.VolumeTarget(), 0.0f);
    EXPECT_FALSE(f.Source(0)->isPlaying());
    EXPECT_TRUE(f.Source(1)->isPlaying());
    EXPECT_EQ(f.previousVolume, 0.0f);
    f.StopAudio();
    EXPECT_FALSE(f.IsPlaying());
}

class MusicTest : public AudioRunTest {
  protected:
    engine::AudioSource& trackSource(const char* name, float length) {
        return quietSource(name, engine::AudioClip::make(name, length));
    }
    // Wraps the tracks in a single set and gives the player a fader without sources. The player
    // fills in the sources itself when it starts a track. A track is listed as source, wanted
    // duration, fade time and index of its follower.
    script_musicPlayer& player(std::vector<script_musicPlayer::AudioDefinition> tracks) {
        auto& p = engine::GameObject::create("music").addComponent<script_musicPlayer>();
        p.fader = &engine::GameObject::create("musicFader").addComponent<script_audioFader>();
        p.audioSets = {{std::move(tracks)}};
        return p;
    }
};

TEST_F(MusicTest, TrackTimeRoundsUpToWholeLoopsLessTheFade) {
    // The wanted time is stretched to whole loops and the fade of 1 s taken off: 60 s of a 25 s
    // clip becomes 3 loops, 75 - 1 = 74. An exact multiple gets one loop more, so 50 s also gives
    // 74 and not 49. A wish of 10 s still plays one full loop, 24.
    struct Case {
        float duration, clipLength, expected;
    };
    for (const Case& c : {Case{60.0f, 25.0f, 74.0f}, Case{50.0f, 25.0f, 74.0f}, Case{10.0f, 25.0f, 24.0f}}) {
        auto& p = player({{&trackSource("t", c.clipLength), c.duration, 1.0f, -1}});
        p.Init();
        EXPECT_EQ(p.clipTimmer, c.expected) << c.duration;
    }
}

TEST_F(MusicTest, NextTrackFadesInWhenTheTimerRunsOut) {
    auto& a = trackSource("trackA", 25.0f);
    auto& b = trackSource("trackB", 10.0f);
    auto& p = player({{&a, 60.0f, 1.0f, -1}, {&b, 5.0f, 2.0f, -1}});
    p.Init();
    EXPECT_EQ(p.currentIndex, 0);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_TRUE(a.loop);
    EXPECT_TRUE(a.ignoreListenerVolume);
    // Track A lasts 74 s by the loop rule, which is 148 steps of 0.5 s. After 147 steps half a
    // second is left, and the next step brings the change.
    for (int i = 0; i < 147; ++i) eng().step(0.5f);
    EXPECT_EQ(p.currentIndex, 0);
    eng().step(0.5f);
    EXPECT_EQ(p.currentIndex, 1);
    EXPECT_TRUE(b.isPlaying());
    // The incoming track takes the rising place of the fader and the outgoing one the falling
    // place, and the fade time comes from the incoming track.
    EXPECT_EQ(p.fader->Source(0), &b);
    EXPECT_EQ(p.fader->Source(1), &a);
    EXPECT_EQ(p.fader->fadeDuration, 2.0f);
    for (int i = 0; i < 4; ++i) eng().step(0.5f);
    EXPECT_FALSE(a.isPlaying());  // faded out
    EXPECT_EQ(b.volume(), 1.0f);
    // Track B wants 5 s but has a 10 s clip, so it plays one loop less its 2 s fade, 8 s. The four
    // steps of the fade have already been counted off, which leaves 6.
    EXPECT_EQ(p.clipTimmer, 10.0f - 2.0f - 4 * 0.5f);
}

TEST_F(MusicTest, NextIndexPicksTheFollowerAndMinusOneWrapsTheSet) {
    // Track 0 names track 2 as its follower, so track 1 is skipped. Track 2 has -1, which means
    // the next in the list, and being the last it goes round to track 0.
    auto& p = player({{&trackSource("t0", 5.0f), 5.0f, 1.0f, 2},
                      {&trackSource("t1", 5.0f), 5.0f, 1.0f, -1},
                      {&trackSource("t2", 5.0f), 5.0f, 1.0f, -1}});
    p.Init();
    p.PlayNextAudioClip();
    EXPECT_EQ(p.currentIndex, 2);
    p.PlayNextAudioClip();
    EXPECT_EQ(p.currentIndex, 0);
}

TEST_F(MusicTest, SwitchedOffMusicStaysSilentUntilPlayOnResumeAndARunningFrame) {
    // Stored before Init, which reads it: with the value 1 no track is chosen and the index stays
    // at -1.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::MUSIC_ENABLED, 1);
    auto& a = trackSource("trackA", 25.0f);
    auto& p = player({{&a, 60.0f, 1.0f, -1}});
    p.Init();
    EXPECT_EQ(p.currentIndex, -1);
    EXPECT_FALSE(p.playing);
    EXPECT_FALSE(a.isPlaying());

    script_gameGUI::gamePaused = true;
    // Only leaves a request behind. The paused frames must not act on it, and the first running
    // frame starts the track and clears the flag.
    p.PlayOnResume();
    runFrames(3);
    EXPECT_FALSE(a.isPlaying());
    script_gameGUI::gamePaused = false;
    runFrames(1);
    EXPECT_EQ(p.currentIndex, 0);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(p.playOnResume);
}

TEST_F(MusicTest, PauseSilencesTheTracksAndHoldsTheTimer) {
    auto& a = trackSource("trackA", 25.0f);
    auto& p = player({{&a, 60.0f, 1.0f, -1}, {&trackSource("trackB", 25.0f), 60.0f, 1.0f, -1}});
    p.Init();
    script_gameGUI::gamePaused = true;
    runFrames(1);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FALSE(p.playing);
    EXPECT_EQ(p.currentIndex, 0);
    // Taken after the first paused frame, so the comparison covers paused frames alone.
    const float held = p.clipTimmer;
    runFrames(10);
    EXPECT_EQ(p.clipTimmer, held);
    script_gameGUI::gamePaused = false;
    runFrames(1);
    EXPECT_FALSE(a.isPlaying());  // silent until the next track is due
    EXPECT_LT(p.clipTimmer, held);

    // A stop differs from a pause in that it drops the index to -1, and the following running
    // frame must not bring the music back.
    p.StopMusic();
    EXPECT_EQ(p.currentIndex, -1);
    runFrames(1);
    EXPECT_FALSE(p.playing);
}

TEST_F(MusicTest, RestartCutsInTheFirstTrackAudiblyEvenAfterItFadedOut) {
    auto& a = trackSource("trackA", 25.0f);
    auto& p = player({{&a, 60.0f, 1.0f, -1}, {&trackSource("trackB", 25.0f), 60.0f, 1.0f, -1}});
    p.Init();
    p.PlayNextAudioClip();
    // Two seconds are more than the 1 s fade, so track A is surely at volume 0 before the restart.
    // Init then has to raise its volume as well as play it, or the first track would run unheard.
    for (int i = 0; i < 4; ++i) eng().step(0.5f);
    ASSERT_EQ(a.volume(), 0.0f);
    p.Init();
    EXPECT_EQ(p.currentIndex, 0);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(a.volume(), 1.0f);
}

TEST_F(MusicTest, EmptySetsPlayNothing) {
    auto& p = engine::GameObject::create("music").addComponent<script_musicPlayer>();
    // No fader is assigned in this test, so Init has to notice that there is no track before it
    // needs one. It runs first with the sets as constructed, then with an empty list.
    p.Init();
    EXPECT_EQ(p.currentIndex, -1);
    p.audioSets = {{}};
    p.Init();
    EXPECT_EQ(p.currentIndex, -1);
    runFrames(2);
    EXPECT_FALSE(p.playing);
}

TEST_F(AudioRunTest, AudioPlayerPlaysItsClipAsAOneShot) {
    auto& player = engine::GameObject::create("btn").addComponent<AudioPlayer>();
    player.source = &quietSource("src");
    player.clip = engine::AudioClip::make("tap", 0.1f);
    // The call goes by name, as an animation event would make it, so the method has to stay
    // reachable under this string.
    EXPECT_TRUE(player.callMethod("PlayAudio"));
    ASSERT_EQ(player.source->oneShots().size(), 1u);
    EXPECT_EQ(player.source->oneShots()[0].clip->name, "tap");
}

}  // namespace
}  // namespace hftest
