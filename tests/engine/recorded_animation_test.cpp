// Clip-list animation: when clips stop, how events fire, layers, queues and time modes.
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Keeps one shared list for its recording methods, so a test can compare the order of events
// across different methods as well as their arguments.
class EventSink : public Behaviour {
    HF_BEHAVIOUR(EventSink, Behaviour)
    HF_METHODS(HF_METHOD(Mark), HF_METHOD(PlayAnimEvent), HF_METHOD(Shake), HF_METHOD(Say),
               HF_METHOD(StopAll), HF_METHOD(Hide))
    std::vector<std::string> got;
    // Adds the frame number, so a test can pin down the exact frame in which the event fired.
    void Mark() { got.push_back("Mark@" + std::to_string(Time::frameCount())); }
    void PlayAnimEvent(int i) { got.push_back("int " + std::to_string(i)); }
    // std::to_string prints a float with six decimals, so 0.5f is recorded as "float 0.500000".
    void Shake(float f) { got.push_back("float " + std::to_string(f)); }
    void Say(const std::string& s) { got.push_back("text " + s); }
    void StopAll() {
        got.push_back("StopAll");
        // Runs while the animation is still handing out events, which lets a test see whether
        // later marks of the same step are dropped.
        getComponent<Animation>()->stop();
    }
    void Hide() {
        got.push_back("Hide");
        gameObject().setActive(false);
    }
};

class AnimationTest : public hftest::EngineFixture {
  protected:
    // Builds the object on first use and returns the same one afterwards. A test that calls
    // makeEngine() again must set anim_ to null first, or this would return a component belonging
    // to the previous engine. The null also renews sink_, since both pointers are set together.
    Animation& anim() {
        if (!anim_) {
            auto& g = GameObject::create("model");
            sink_ = &g.addComponent<EventSink>();
            anim_ = &g.addComponent<Animation>();
        }
        return *anim_;
    }
    // The comma runs anim() first, so sink_ is set even when a test asks for the sink before it
    // has touched the animation.
    EventSink& sink() { return (anim(), *sink_); }
    Animation* anim_ = nullptr;
    EventSink* sink_ = nullptr;
};

using V = std::vector<std::string>;

TEST_F(AnimationTest, OnceClipStopsAtItsLengthAndRewinds) {
    struct Case {
        float frameDt;
        int framesPlaying;
    };
    // framesPlaying counts the steps after which a 0.1 second clip is still running. At 0.02, four
    // steps reach 0.08 and the fifth reaches the end; at 0.1 and 5.0 the first step already ends
    // it, however far it overshoots.
    for (Case c : {Case{0.02f, 4}, Case{0.05f, 1}, Case{0.1f, 0}, Case{5.0f, 0}}) {
        SCOPED_TRACE(c.frameDt);
        makeEngine();
        anim_ = nullptr;
        anim().addClip({"fire", 0.1f, WrapMode::Once});
        ASSERT_TRUE(anim().play("fire"));
        for (int i = 0; i < c.framesPlaying; ++i) eng().step(c.frameDt);
        EXPECT_TRUE(anim().isPlaying("fire"));
        eng().step(c.frameDt);
        EXPECT_FALSE(anim().isPlaying("fire"));
        EXPECT_FALSE(anim().isPlaying());
        // Stopping at the end puts the time back to zero; it is not left clamped at the clip's
        // length.
        EXPECT_EQ(anim().state("fire")->time(), 0.0f);
    }
}

TEST_F(AnimationTest, LoopingAndClampedClipsKeepPlayingWithGrowingTime) {
    anim().addClip({"idle", 0.1f, WrapMode::Loop});
    anim().addClip({"playerDeath", 0.1f, WrapMode::ClampForever});
    // play() stops other clips on the same layer, so without a layer of its own "playerDeath"
    // would end "idle".
    anim().state("playerDeath")->layer = 1;
    anim().play("idle");
    anim().play("playerDeath");
    runFrames(25);
    EXPECT_TRUE(anim().isPlaying("idle"));
    EXPECT_TRUE(anim().isPlaying("playerDeath"));
    // 25 frames of 0.02 make 0.5 seconds, five times the clip's length. Time is neither wrapped
    // nor clamped when read, so the looping clip's normalized time is 0.5 / 0.1 = 5.
    EXPECT_NEAR(anim().state("playerDeath")->time(), 0.5f, 1e-5f);
    EXPECT_NEAR(anim().state("idle")->normalizedTime(), 5.0f, 1e-4f);
}

TEST_F(AnimationTest, EventsFireOnceWhenTheirMarkIsPassedEvenWithLargeSteps) {
    AnimationClip clip{"cue", 1.0f, WrapMode::Once};
    // Events are added out of time order on purpose: they must fire by mark, and the two that
    // share 0.5 in the order they were added.
    clip.addEvent({0.5f, "Mark", {}});
    clip.addEvent({0.0f, "Say", std::string("start")});
    clip.addEvent({1.0f, "Say", std::string("end")});
    clip.addEvent({0.5f, "PlayAnimEvent", 7});
    struct Case {
        float frameDt;
        int frames;
        std::string markFrame;
    };
    // The mark at 0.5 is passed in frame 25 at 0.02 (25 * 0.02), in frame 2 at 0.3 (0.6) and in
    // frame 1 at 10.0. The frame counts run beyond the clip's end, so an event that fired twice
    // would show up in the list.
    for (Case c : {Case{0.02f, 60, "Mark@25"}, Case{0.3f, 5, "Mark@2"}, Case{10.0f, 3, "Mark@1"}}) {
        SCOPED_TRACE(c.frameDt);
        makeEngine();
        anim_ = nullptr;
        anim().addClip(clip);
        anim().play("cue");
        for (int i = 0; i < c.frames; ++i) eng().step(c.frameDt);
        // The marks at exactly 0 and exactly the clip's length both fire, the last one although
        // the clip stops in that same step.
        EXPECT_EQ(sink().got, (V{"text start", c.markFrame, "int 7", "text end"}));
    }
}

TEST_F(AnimationTest, LoopingEventsFireEveryCycleIncludingTheStartMark) {
    AnimationClip clip{"walk", 0.1f, WrapMode::Loop};
    clip.addEvent({0.0f, "PlayAnimEvent", 0});
    clip.addEvent({0.05f, "PlayAnimEvent", 1});
    anim().addClip(clip);
    anim().play("walk");
    runFrames(10);  // two cycles, ending exactly at a wrap
    // The fifth entry is the start mark of the third cycle, which fires as the time lands on 0.2.
    EXPECT_EQ(sink().got, (V{"int 0", "int 1", "int 0", "int 1", "int 0"}));
    sink().got.clear();
    eng().step(0.35f);  // three and a half cycles in one step
    // The step runs from 0.2 to 0.55 and passes marks at 0.25, 0.3, 0.35, 0.4, 0.45, 0.5 and 0.55.
    // The start mark at 0.2 fired in the previous pass and must not fire again.
    EXPECT_EQ(sink().got, (V{"int 1", "int 0", "int 1", "int 0", "int 1", "int 0", "int 1"}));
}

TEST_F(AnimationTest, EventArgumentsReachTheMethodTableAndMissingReceiversAreLogged) {
    AnimationClip clip{"blast", 0.1f, WrapMode::Once};
    clip.addEvent({0.02f, "Shake", 0.5f});
    clip.addEvent({0.04f, "NoSuchMethod", {}});
    anim().addClip(clip);
    anim().play("blast");
    // Cleared after play(), so the message found below must come from the frames that follow.
    Log::clear();
    runFrames(5);
    EXPECT_EQ(sink().got, (V{"float 0.500000"}));
    EXPECT_TRUE(Log::contains("NoSuchMethod"));
}

TEST_F(AnimationTest, EventsAddedAtRunTimeFireOnTheNextPass) {
    anim().addClip({"fire", 0.2f, WrapMode::Once});
    // Adds to the clip the animation holds, not to a local copy. Both events share the mark 0.1,
    // so the expected order is the order of adding.
    for (int i = 0; i < 2; ++i) anim().getClip("fire")->addEvent({0.1f, "PlayAnimEvent", i});
    anim().play("fire");
    runFrames(10);
    EXPECT_EQ(sink().got, (V{"int 0", "int 1"}));
}

TEST_F(AnimationTest, AnEventThatStopsTheClipOrHidesTheObjectEndsThePass) {
    AnimationClip clip{"c", 1.0f, WrapMode::Once};
    clip.addEvent({0.1f, "StopAll", {}});
    clip.addEvent({0.2f, "Mark", {}});
    anim().addClip(clip);
    anim().play("c");
    // One step covers the whole clip, so the mark at 0.2 is already due when the event at 0.1
    // stops the clip; it must still be dropped.
    eng().step(1.0f);
    EXPECT_EQ(sink().got, (V{"StopAll"}));

    // The hiding case comes last because it leaves the object inactive.
    AnimationClip hide{"h", 1.0f, WrapMode::Once};
    hide.addEvent({0.1f, "Hide", {}});
    hide.addEvent({0.2f, "Mark", {}});
    anim().addClip(hide);
    sink().got.clear();
    anim().play("h");
    eng().step(1.0f);
    EXPECT_EQ(sink().got, (V{"Hide"}));
}

TEST_F(AnimationTest, PlayStopsTheSameLayerAndKeepsARunningClipWhereItIs) {
    anim().addClip({"idle", 1.0f, WrapMode::Loop});
    anim().addClip({"fire", 1.0f, WrapMode::Once});
    anim().addClip({"cameraJump", 1.0f, WrapMode::Once});
    anim().state("cameraJump")->layer = 2;
    anim().play("idle");
    anim().play("cameraJump");
    runFrames(10);
    anim().crossFade("idle", 0.1f);
    EXPECT_NEAR(anim().state("idle")->time(), 0.2f, 1e-5f) << "already playing: not rewound";
    // A cross fade ends the other clip on the layer at once, with no overlap while fading; the
    // fade length is just stored on the state.
    anim().crossFade("fire", 0.1f);
    EXPECT_FALSE(anim().isPlaying("idle"));
    EXPECT_TRUE(anim().isPlaying("cameraJump")) << "another layer";
    EXPECT_EQ(anim().state("fire")->fadeLength, 0.1f);
    // PlayMode::StopAll reaches beyond the clip's own layer, so "cameraJump" on layer 2 stops too.
    anim().play("idle", PlayMode::StopAll);
    EXPECT_FALSE(anim().isPlaying("cameraJump"));
    EXPECT_FALSE(anim().play("missing"));
}

TEST_F(AnimationTest, QueuedClipsPlayNowFromTheStartOrAfterTheOthersComplete) {
    anim().addClip({"startUp", 0.1f, WrapMode::Once});
    anim().addClip({"idle", 1.0f, WrapMode::Loop});
    anim().addClip({"recoilShake", 1.0f, WrapMode::Once});

    anim().play("startUp");
    anim().crossFadeQueued("idle", 0.1f);
    EXPECT_FALSE(anim().isPlaying("idle"));
    EXPECT_EQ(anim().queuedCount(), 1u);
    // Four frames reach 0.08 of the 0.1 second clip, so the queue still waits. The fifth frame
    // ends "startUp" and starts "idle", which stands at zero because it does not advance until the
    // next frame.
    runFrames(4);
    EXPECT_FALSE(anim().isPlaying("idle"));
    runFrames(1);
    EXPECT_FALSE(anim().isPlaying("startUp"));
    EXPECT_TRUE(anim().isPlaying("idle"));
    EXPECT_EQ(anim().state("idle")->time(), 0.0f);

    runFrames(5);
    // "idle" loops and would not complete by itself, so the default queue mode would keep waiting
    // here; PlayNow stops it instead.
    anim().crossFadeQueued("recoilShake", 0.1f, QueueMode::PlayNow);
    runFrames(5);
    // The clip is 0.1 seconds in by now. Unlike crossFade() on a running clip, which keeps its
    // time, this restarts it.
    anim().crossFadeQueued("recoilShake", 0.1f, QueueMode::PlayNow);
    EXPECT_EQ(anim().state("recoilShake")->time(), 0.0f) << "play-now starts over";
    EXPECT_FALSE(anim().isPlaying("idle"));

    // Nothing playing: a queued clip starts at once; stop drops what is still queued.
    anim().stop();
    anim().playQueued("startUp");
    EXPECT_TRUE(anim().isPlaying("startUp"));
    // "startUp" is playing, so "idle" has to wait; stop() must clear both the running clip and the
    // waiting one.
    anim().playQueued("idle");
    anim().stop();
    runFrames(10);
    EXPECT_FALSE(anim().isPlaying());
}

// Starts other objects' clips from an animation event.
class ClipStarter : public Behaviour {
    HF_BEHAVIOUR(ClipStarter, Behaviour)
    HF_METHODS(HF_METHOD(Go))
    std::vector<Animation*> others;
    // The pointers are not owned, so the listed animations must outlive the event that calls this.
    void Go() {
        for (Animation* a : others) a->play("walk");
    }
};

TEST_F(AnimationTest, OnlyAnimationsWithAClipPlayingOrQueuedAreWalked) {
    // A reference to the engine's own list, so later size() calls see its current state. The base
    // count is taken before the model exists, which keeps the checks independent of other entries.
    auto& walked = eng().activeList(Engine::kAnimatedList);
    const std::size_t base = walked.size();
    anim().addClip({"run", 1.0f, WrapMode::Loop});
    runFrames(1);
    EXPECT_EQ(walked.size(), base) << "nothing playing";
    anim().play("run");
    // Playing adds the animation to the list immediately, without waiting for a frame.
    EXPECT_EQ(walked.size(), base + 1);
    eng().step(0.1f);
    EXPECT_EQ(anim().state("run")->time(), 0.1f);
    anim().stop();
    runFrames(1);
    EXPECT_EQ(walked.size(), base) << "stopped: out after its next visit";
    anim().playQueued("run");
    eng().step(0.1f);
    EXPECT_EQ(anim().state("run")->time(), 0.1f) << "a clip queued while idle plays at once";

    // Clips started during the pass by an event: an animation after the one playing advances in
    // the same pass, one before it from the next frame, as when every animation is visited.
    auto idle = [](const char* name) -> Animation& {
        auto& a = GameObject::create(name).addComponent<Animation>();
        a.addClip({"walk", 1.0f, WrapMode::Loop});
        return a;
    };
    // Order of creation matters: "before", "starter" and "after" are made in the order in which
    // the pass is expected to visit them.
    Animation& before = idle("before");
    auto& starterObject = GameObject::create("starter");
    auto& starter = starterObject.addComponent<ClipStarter>();
    auto& clip = starterObject.addComponent<Animation>();
    AnimationClip cue("cue", 1.0f, WrapMode::Once);
    // The mark at 0.05 lies inside the first step of 0.1, so both clips are started in the middle
    // of that pass.
    cue.addEvent({0.05f, "Go", {}});
    clip.addClip(cue);
    Animation& after = idle("after");
    starter.others = {&before, &after};
    clip.play("cue");
    eng().step(0.1f);
    EXPECT_EQ(before.state("walk")->time(), 0.0f);
    EXPECT_EQ(after.state("walk")->time(), 0.1f);
    eng().step(0.1f);
    EXPECT_EQ(before.state("walk")->time(), 0.1f);

    // Playing states among many: each advances once, the others stand.
    Animation& many = idle("many");
    // With "walk" added first, c1 to c69 bring the count to 70 and c<i> is the clip added after i
    // others. The chosen ones include both sides of 64 and the very last.
    for (int i = 1; i < 70; ++i) many.addClip({"c" + std::to_string(i), 1.0f, WrapMode::Loop});
    many.play("c2");
    // blend() is used because these clips share a layer, where another play() would stop the one
    // before.
    many.blend("c63");
    many.blend("c64");
    many.blend("c69");
    eng().step(0.1f);
    for (int i = 1; i < 70; ++i) {
        const bool playing = i == 2 || i == 63 || i == 64 || i == 69;
        EXPECT_EQ(many.state("c" + std::to_string(i))->time(), playing ? 0.1f : 0.0f) << i;
    }
}

TEST_F(AnimationTest, EachStateKeepsItsTimeSpeedAndWrapWhenEarlierClipsAreRemoved) {
    // Clips on layers of their own, so several play at once; removing two moves the later ones
    // to lower places, some from past the animation's first eight into them.
    auto name = [](int i) { return "c" + std::to_string(i); };
    // A different speed per clip, so a state that picked up its neighbour's values after a move
    // would show a wrong time. c1 runs at 0.75 and c10 at 3.0.
    auto speed = [](int i) { return 0.5f + 0.25f * float(i); };
    for (int i = 0; i < 12; ++i) {
        AnimationState& s = anim().addClip({name(i), 100.0f, i == 9 ? WrapMode::Once : WrapMode::Loop});
        s.layer = i;
        s.setSpeed(speed(i));
    }
    // At its loop speed of 2.75 a 0.3 second clip would be over by the sixth frame. At 1 it still
    // plays after ten frames (0.2) and ends within the next ten.
    anim().state(name(9))->setSpeed(1.0f);
    anim().getClip(name(11))->addEvent({0.3f, "Mark", {}});  // read from the state itself
    anim().addClip({name(9), 0.3f, WrapMode::Once});         // replaced: a shorter clip
    const std::vector<int> playing = {1, 7, 8, 9, 10, 11};
    for (int i : playing) anim().play(name(i));
    runFrames(10);
    // Neither removed clip is playing. Counting from zero, c8 goes from place 8 to 6 and c9 from 9
    // to 7, into the first eight, while c10 and c11 end at 8 and 9.
    anim().removeClip(name(0));
    anim().removeClip(name(3));
    // Twelve clips less two: adding c9 again replaced it and did not make a thirteenth.
    EXPECT_EQ(anim().clipCount(), 10);
    EXPECT_TRUE(anim().isPlaying(name(9)));
    runFrames(10);
    for (int i : playing) {
        SCOPED_TRACE(name(i));
        if (i == 9) {
            EXPECT_FALSE(anim().isPlaying(name(i))) << "a once clip ends at its own length after moving";
            EXPECT_EQ(anim().state(name(i))->time(), 0.0f);
            continue;
        }
        EXPECT_TRUE(anim().isPlaying(name(i)));
        // Twenty frames make 0.4 seconds, so c10 stands at 0.4 * 3.0 = 1.2. The length of 100
        // keeps these clips far from their end.
        EXPECT_NEAR(anim().state(name(i))->time(), 0.4f * speed(i), 1e-4f);
        EXPECT_EQ(anim().state(name(i))->wrapMode(), WrapMode::Loop);
    }
    // Rounds up to the frame that passes the mark: 0.3 / 3.25 / 0.02 is about 4.6, so frame 5.
    // That is before the removal, and the single entry shows that moving the state does not fire
    // the event again.
    EXPECT_EQ(sink().got, (V{"Mark@" + std::to_string(int(0.3f / speed(11) / 0.02f + 0.999f))}));
    // What code sets on a moved state is what the next frame advances.
    anim().state(name(10))->setTime(0.0f);
    // Changing the sign in mid-play leaves the time where it is: c8 runs back from 0.4 * 2.5 = 1.0
    // to 0.9 in five frames.
    anim().state(name(8))->setSpeed(-1.0f);
    runFrames(5);
    EXPECT_NEAR(anim().state(name(10))->time(), 0.1f * speed(10), 1e-4f);
    EXPECT_NEAR(anim().state(name(8))->time(), 0.4f * speed(8) - 0.1f, 1e-4f);
}

TEST_F(AnimationTest, AClipChangedThroughItsPointerWhilePlayingIsPlayedAsChanged) {
    anim().addClip({"fire", 1.0f, WrapMode::Once});
    AnimationClip* clip = anim().getClip("fire");
    anim().play("fire");
    runFrames(5);
    // The clip is at 0.1 here, so the new mark is still ahead and is passed in frame 10. The new
    // length is reached in frame 15, well inside the 25 frames run, whereas the old length of 1.0
    // would not be.
    clip->addEvent({0.2f, "Mark", {}});
    clip->length = 0.3f;
    runFrames(20);
    EXPECT_EQ(sink().got, (V{"Mark@10"}));
    EXPECT_FALSE(anim().isPlaying("fire")) << "ends at the new length";
}

TEST_F(AnimationTest, AClipPlayedBackwardsStartsAtItsEndAndStopsAtItsStart) {
    // The speed has to be negative before play(), since play() picks the starting end from its
    // sign: 0.2 here, not 0.
    anim().addClip({"retract", 0.2f, WrapMode::Once}).setSpeed(-1.0f);
    anim().play("retract");
    EXPECT_EQ(anim().state("retract")->time(), 0.2f);
    runFrames(5);
    EXPECT_TRUE(anim().isPlaying("retract"));
    EXPECT_NEAR(anim().state("retract")->time(), 0.1f, 1e-5f);
    runFrames(5);
    EXPECT_FALSE(anim().isPlaying("retract"));
}

TEST_F(AnimationTest, RunsOnScaledTimeUnlessAskedForRealTime) {
    anim().addClip({"pop", 0.1f, WrapMode::Once});
    anim().play("pop");
    // Frames still run at a time scale of zero, but they add no scaled time, so the clip stays at
    // its start.
    Time::setTimeScale(0);
    runFrames(20);
    EXPECT_TRUE(anim().isPlaying("pop"));
    EXPECT_EQ(anim().state("pop")->time(), 0.0f);
    anim().useUnscaledTime = true;
    // Five unscaled frames of 0.02 cover the clip's 0.1 seconds, although the time scale is still
    // zero.
    runFrames(5);
    EXPECT_FALSE(anim().isPlaying("pop"));
}

TEST_F(AnimationTest, RewindSampleAndBlendAreRecorded) {
    anim().addClip({"highlight", 1.0f, WrapMode::Loop});
    anim().addClip({"stumbleLeft", 1.0f, WrapMode::Once});
    anim().play("highlight");
    runFrames(10);
    // Rewinding sets the time back without stopping the clip.
    anim().rewind("highlight");
    anim().sample();
    EXPECT_TRUE(anim().isPlaying("highlight"));
    EXPECT_EQ(anim().state("highlight")->time(), 0.0f);
    // The ten frames run before do not count; the single sample is the explicit call above.
    EXPECT_EQ(anim().sampleCount(), 1);
    anim().blend("stumbleLeft", 0.6f, 0.3f);
    EXPECT_TRUE(anim().isPlaying("highlight")) << "blending stops nothing";
    EXPECT_EQ(anim().state("stumbleLeft")->weight, 0.6f);
}

TEST_F(AnimationTest, WrapModeOfTheComponentAppliesToEveryClip) {
    anim().addClip({"spin", 0.1f, WrapMode::Once});
    // Set after the clip was added, yet it overrides the clip's own Once. The 20 frames cover four
    // lengths, so a clip still treated as Once would have stopped.
    anim().setWrapMode(WrapMode::Loop);
    anim().play("spin");
    runFrames(20);
    EXPECT_TRUE(anim().isPlaying("spin"));
}

TEST_F(AnimationTest, DefaultClipPlaysWhenTheObjectIsEnabled) {
    // Nothing here calls play(). The name is set after the component is added, so the clip can
    // start only once this function has filled in the object; the check below runs no frame, so
    // that happens within instantiate().
    eng().registerTemplate("Pickup", [](GameObject& root) {
        auto& a = root.addComponent<Animation>();
        a.addClip({"bob", 1.0f, WrapMode::Loop});
        a.defaultClip = "bob";
    });
    GameObject* p = eng().instantiate("Pickup");
    EXPECT_TRUE(p->getComponent<Animation>()->isPlaying("bob"));
}

}  // namespace
