// The animator state machine: trigger, bool and exit-time transitions, state behaviours,
// forced states, manual advance and update modes.
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// One log shared by every Tracker instance. It outlives a single test, so the fixture's SetUp
// empties it, and tests clear it again before the part they measure.
std::vector<std::string> g_calls;

// Writes one line per callback, with the label telling apart trackers that sit on different
// states. Only the enter line carries the layer and the object's name, so expected strings for
// updates and exits are shorter.
class Tracker : public StateMachineBehaviour {
  public:
    std::string label;
    void onStateEnter(Animator& a, const AnimatorStateInfo& s, int layer) override {
        g_calls.push_back(label + ".enter " + s.name + " L" + std::to_string(layer) + " on " +
                          a.gameObject().name());
    }
    void onStateUpdate(Animator&, const AnimatorStateInfo& s, int) override {
        g_calls.push_back(label + ".update " + s.name);
    }
    void onStateExit(Animator&, const AnimatorStateInfo& s, int) override {
        g_calls.push_back(label + ".exit " + s.name);
    }
};

// Leaving its state fires the trigger that brings the popup back in.
class Rebounder : public StateMachineBehaviour {
  public:
    // The trigger is set while the machine is in the middle of leaving the state, so this
    // exercises a parameter change made from inside a transition.
    void onStateExit(Animator& a, const AnimatorStateInfo&, int) override { a.setTrigger("popup"); }
};

// HF_METHODS registers the method so that a state event can reach it by its string name. The
// counter adds the event's argument rather than 1, so with the argument 2 each firing raises it by
// 2.
class Receiver : public Behaviour {
    HF_BEHAVIOUR(Receiver, Behaviour)
    HF_METHODS(HF_METHOD(TransitionToResults))
    int calls = 0;
    void TransitionToResults(int n) { calls += n; }
};

// Builds the loop Initial, In, Shown, Out and back to Initial. Triggers leave Initial and Shown,
// while exit times leave In and Out. The two any-state transitions cut across that loop from
// whatever state is current.
std::shared_ptr<AnimatorController> popupController() {
    auto c = std::make_shared<AnimatorController>("popup");
    c->addTrigger("popup");
    c->addTrigger("Collect");
    c->addBool("skip_animation");
    c->addInt("count", 0);
    c->addState("Initial", 1.0f, true).withTag("Initial").withBehaviour<Tracker>([](Tracker& t) {
        t.label = "a";
    });
    // At the fixture's 0.02 s per frame this state lasts five frames, and Out with its 0.2 s lasts
    // ten. The frame counts in the tests follow from these lengths.
    c->addState("In", 0.1f).withBehaviour<Tracker>([](Tracker& t) { t.label = "b"; });
    c->addState("Shown", 1.0f, true).withEvent(0.5f, "TransitionToResults", 2);
    c->addState("Out", 0.2f).withTag("Leaving");
    c->addTransition("Initial", "In").onTrigger("popup");
    c->addTransition("In", "Shown").afterExitTime(1.0f);
    c->addTransition("Shown", "Out").onTrigger("Collect");
    c->addTransition("Out", "Initial").afterExitTime();
    c->addAnyStateTransition("Initial").ifTrue("skip_animation");
    // The comparison is with a float although the parameter is an integer. The starting count of 0
    // does not pass; the 3 set in a test does.
    c->addAnyStateTransition("Out").ifGreater("count", 2.0f);
    return c;
}

class AnimatorTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_calls.clear();
        auto& g = GameObject::create("PopupObject");
        receiver = &g.addComponent<Receiver>();
        animator = &g.addComponent<Animator>();
        animator->setController(popupController());
    }
    // Returns the name as its own string, so a result can be compared after the machine has moved
    // on.
    std::string state(int layer = 0) { return animator->currentState(layer).name; }
    Animator* animator = nullptr;
    Receiver* receiver = nullptr;
};

using V = std::vector<std::string>;

TEST_F(AnimatorTest, StartsInTheDefaultStateAndReportsItsTag) {
    EXPECT_EQ(state(), "Initial");
    EXPECT_TRUE(animator->currentState().isTag("Initial"));
    // The current state can be read as soon as the controller is set, yet the enter callback waits
    // for the first update.
    EXPECT_TRUE(g_calls.empty()) << "entered at the first update";
    runFrames(1);
    EXPECT_EQ(g_calls, (V{"a.enter Initial L0 on PopupObject"}));
    runFrames(1);
    EXPECT_EQ(g_calls.back(), "a.update Initial");
    // The first frame only enters the state at time 0. The second adds 0.02 s, which is 0.02 of a
    // state one second long.
    EXPECT_NEAR(animator->currentState().normalizedTime, 0.02f, 1e-5f);
}

TEST_F(AnimatorTest, TriggerTakesItsTransitionOnceAndIsUsedUp) {
    runFrames(2);
    g_calls.clear();
    animator->setTrigger("popup");
    EXPECT_TRUE(animator->getBool("popup"));
    runFrames(1);
    EXPECT_EQ(state(), "In");
    EXPECT_FALSE(animator->getBool("popup"));
    // The state being left still gets its update in the frame that leaves it. The new state is
    // entered in that same frame, but its first update comes a frame later.
    EXPECT_EQ(g_calls, (V{"a.update Initial", "a.exit Initial", "b.enter In L0 on PopupObject"}));

    animator->setTrigger("Collect");  // no transition from "In" uses it: it waits
    // Five frames of 0.02 s make up the 0.1 s of In. Collect stays set all that time, so the first
    // frame spent in Shown uses it without another call.
    runFrames(5);
    EXPECT_EQ(state(), "Shown") << "exit time reached after the state's length";
    runFrames(1);
    EXPECT_EQ(state(), "Out");
    EXPECT_TRUE(animator->currentState().isTag("Leaving"));
    animator->resetTrigger("Collect");
}

TEST_F(AnimatorTest, ExitTimeTransitionsTakeTheStateLength) {
    animator->play("Out");
    // The call to play enters Out at once, so the first frame already counts: nine frames give
    // 0.18 s of its 0.2 s, and the tenth reaches the end.
    runFrames(9);
    EXPECT_EQ(state(), "Out");
    runFrames(1);
    EXPECT_EQ(state(), "Initial");
    EXPECT_EQ(animator->currentState().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndDoNotReenterTheirTarget) {
    animator->setTrigger("popup");
    // The first frame enters Initial and takes the trigger's transition as well. The second leaves
    // In at 0.02 s of 0.1 s, well before its own exit time could move it.
    runFrames(2);
    ASSERT_EQ(state(), "In");
    animator->setBool("skip_animation", true);
    runFrames(1);
    EXPECT_EQ(state(), "Initial");
    g_calls.clear();
    // The bool stays true for these frames and Initial is both target and current state. If the
    // transition could re-enter its target, the log would show exits and enters between the
    // updates.
    runFrames(3);
    EXPECT_EQ(g_calls, (V{"a.update Initial", "a.update Initial", "a.update Initial"}));
    animator->setBool("skip_animation", false);
    // Initial has no transition of its own to Out, so only the any-state one, satisfied by 3 being
    // greater than 2, can lead there.
    animator->setInteger("count", 3);
    runFrames(1);
    EXPECT_EQ(state(), "Out");
}

TEST_F(AnimatorTest, StateEventsCallMethodsByName) {
    animator->play("Shown");
    // 25 frames reach 0.5 s, the event's place in the one-second state, for a first call with 2.
    // Another 50 frames end at 1.5 s, half way through the second pass, for a total of 4.
    runFrames(25);
    EXPECT_EQ(receiver->calls, 2);
    runFrames(50);
    EXPECT_EQ(receiver->calls, 4) << "a looping state fires every pass";
}

TEST_F(AnimatorTest, ManualUpdateAdvancesAtOnceEvenWhenTimeStands) {
    Time::setTimeScale(0);
    animator->setTrigger("popup");
    runFrames(5);
    EXPECT_TRUE(g_calls.empty()) << "scaled time stands still";
    // This is the first update to advance the machine: it enters Initial and takes the waiting
    // trigger in one step. The next two add 0.11 s, more than the 0.1 s that In lasts.
    animator->update(0.01f);
    EXPECT_EQ(state(), "In");
    animator->update(0.1f);
    animator->update(0.01f);
    EXPECT_EQ(state(), "Shown");

    // The time scale is still 0, so the frame below moves the machine only because it now runs on
    // unscaled time.
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    animator->setTrigger("Collect");
    runFrames(1);
    EXPECT_EQ(state(), "Out");
}

TEST_F(AnimatorTest, PlayForcesAStateWithItsCallbacks) {
    // Lets Initial be entered first, so that play has an entered state to exit.
    runFrames(1);
    g_calls.clear();
    // The exit and enter callbacks run inside the call, with no frame between, and the third
    // argument is where the new state starts as a fraction of its length.
    EXPECT_TRUE(animator->play("In", 0, 0.5f));
    EXPECT_EQ(g_calls, (V{"a.exit Initial", "b.enter In L0 on PopupObject"}));
    EXPECT_FLOAT_EQ(animator->currentState().normalizedTime, 0.5f);
    Log::clear();
    EXPECT_FALSE(animator->play("Nowhere"));
    EXPECT_TRUE(Log::contains("Nowhere"));
}

TEST_F(AnimatorTest, UnknownParametersWarnAndChangeNothing) {
    Log::clear();
    animator->setTrigger("nope");
    // The name exists but belongs to an integer, so the call is refused with a warning naming the
    // real type, and the value stays 0.
    animator->setBool("count", true);
    EXPECT_TRUE(Log::contains("Parameter 'nope' does not exist"));
    EXPECT_TRUE(Log::contains("Parameter 'count' is a Int"));
    EXPECT_EQ(animator->getInteger("count"), 0);
}

TEST_F(AnimatorTest, SwitchingOffStartsTheMachineOver) {
    animator->setTrigger("popup");
    animator->setBool("skip_animation", false);
    runFrames(2);
    ASSERT_EQ(state(), "In");
    animator->gameObject().setActive(false);
    animator->gameObject().setActive(true);
    // Turning the object off and on is enough to return to the default state; no frame has to run.
    EXPECT_EQ(state(), "Initial");
    EXPECT_FALSE(animator->getBool("popup"));

    animator->keepStateOnDisable = true;
    animator->play("Shown");
    // Here the component is switched rather than its object, and with the flag set the forced
    // state survives.
    animator->setEnabled(false);
    animator->setEnabled(true);
    EXPECT_EQ(state(), "Shown");
}

TEST_F(AnimatorTest, CallbacksMayFireTriggersForTheNextUpdate) {
    auto c = std::make_shared<AnimatorController>();
    c->addTrigger("popup");
    c->addTrigger("out");
    c->addState("Idle");
    c->addState("Open").withBehaviour<Rebounder>();
    c->addTransition("Idle", "Open").onTrigger("popup");
    c->addTransition("Open", "Idle").onTrigger("out");
    animator->setController(c);
    // The behaviour instance exists as soon as the controller is set, before any update.
    EXPECT_NE(animator->getBehaviour<Rebounder>(), nullptr);
    animator->setTrigger("popup");
    runFrames(1);
    EXPECT_EQ(state(), "Open");
    animator->setTrigger("out");
    // Leaving Open sets popup again, but this update ends in Idle: a trigger set during a
    // transition is not used by the same update. The following frame takes it back to Open.
    runFrames(1);
    EXPECT_EQ(state(), "Idle");
    runFrames(1);
    EXPECT_EQ(state(), "Open") << "the exit callback's trigger";
}

TEST_F(AnimatorTest, LayersRunSideBySide) {
    auto c = std::make_shared<AnimatorController>();
    c->addTrigger("Flash");
    // The returned index is 1 here, as layer 0 already exists. States and transitions added
    // without an index go to layer 0.
    int overlay = c->addLayer("overlay");
    c->addState("Idle", 1.0f, true);
    c->addState("Still", 1.0f, true, overlay);
    c->addState("anim_immortalityIconFlash", 0.2f, false, overlay);
    c->addAnyStateTransition("anim_immortalityIconFlash", overlay).onTrigger("Flash");
    c->addTransition("anim_immortalityIconFlash", "Still", overlay).afterExitTime();
    animator->setController(c);
    animator->setTrigger("Flash");
    runFrames(1);
    EXPECT_EQ(state(0), "Idle");
    EXPECT_EQ(state(1), "anim_immortalityIconFlash");
    // Ten frames cover the flash's 0.2 s. The any-state transition does not start it again,
    // because its trigger was used up on entry.
    runFrames(10);
    EXPECT_EQ(state(1), "Still");
}

}  // namespace
