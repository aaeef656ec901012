// The timing rules the game relies on: hook order, destroy at end of frame, timed calls,
// scene loads and execution order.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Pins down the engine's timing rules by comparing traces of what ran. Recorder, Starter and the
// services append a line to the shared g_trace from their hooks; a test moves the engine on with
// runFrames or runSeconds, then reads the trace with take, which also empties it. An expected list
// therefore covers what happened since the trace was last emptied, and a stray or missing hook
// shows up as a mismatch. Tests that care about one line among many search the trace instead. Type
// searches are checked differently, against a plain walk over the engine's objects.
std::vector<std::string> g_trace;

class Recorder : public Behaviour {
    HF_BEHAVIOUR(Recorder, Behaviour)
    HF_METHODS(HF_METHOD(Ping), HF_METHOD(Echo))
    std::string label = "r";
    // The label is read when the hook runs. A component added to an active object outside a build
    // wakes inside addComponent, before the caller can set the label, and is traced as "r.awake".
    void awake() override { g_trace.push_back(label + ".awake"); }
    void onEnable() override { g_trace.push_back(label + ".onEnable"); }
    void start() override { g_trace.push_back(label + ".start"); }
    void update() override { g_trace.push_back(label + ".update"); }
    void lateUpdate() override { g_trace.push_back(label + ".lateUpdate"); }
    void fixedUpdate() override { g_trace.push_back(label + ".fixedUpdate"); }
    void onDisable() override { g_trace.push_back(label + ".onDisable"); }
    void onDestroy() override { g_trace.push_back(label + ".onDestroy"); }
    void onApplicationPause(bool p) override { g_trace.push_back(label + (p ? ".pause" : ".resume")); }
    // The frame number in the line lets a test check which frame a timed call landed in, as in
    // "a.Ping@6".
    void Ping() { g_trace.push_back(label + ".Ping@" + std::to_string(Time::frameCount())); }
    void Echo(const std::string& s) { g_trace.push_back(label + ".Echo(" + s + ")"); }
};

// Adds no behaviour. It gives the execution order table a second type name to rank, and the type
// searches a derived class that must also turn up under Recorder.
class Late : public Recorder {
    HF_BEHAVIOUR(Late, Recorder)
};

// Records its start and then runs a step given by the test.
class Starter : public Behaviour {
    HF_BEHAVIOUR(Starter, Behaviour)
    std::string label;
    std::function<void()> onStart;
    // The line is written before the step runs, so whatever onStart causes is traced after it. The
    // check matters because calling an empty std::function throws.
    void start() override {
        g_trace.push_back(label + ".start");
        if (onStart) onStart();
    }
};

// Covers both kinds of throw: the runtime_error is logged with its text, "Thrower.update: boom",
// while the thrown int has no text and is logged as "unknown exception".
class Thrower : public Behaviour {
    HF_BEHAVIOUR(Thrower, Behaviour)
    void update() override { throw std::runtime_error("boom"); }
    // Not a std::exception: still caught, logged, and the others still hear it.
    void onApplicationPause(bool) override { throw 7; }
    void onApplicationFocus(bool) override { throw 7; }
};

class LifecycleTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The trace is a global and outlives each test's engine, so lines left by an earlier test
        // have to go before this one starts.
        g_trace.clear();
    }
    // Wakes the Recorder under its default label and then clears the trace, so a test starts
    // without those "r" lines. Anything else still in the trace is dropped too, so call take first
    // if it matters. Without a parent the object stays at the root.
    Recorder& make(const std::string& label, GameObject* parent = nullptr) {
        auto& g = GameObject::create(label);
        if (parent) g.transform().setParent(&parent->transform());
        auto& r = g.addComponent<Recorder>();
        r.label = label;
        g_trace.clear();
        return r;
    }
    // Returns the lines and leaves the trace empty in one step, so two calls in a row never report
    // the same line twice.
    std::vector<std::string> take() { return std::exchange(g_trace, {}); }
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, OneFrameRunsHooksInPhaseOrder) {
    // Built in a scope so wake-ups wait for the fields to be set, as in a scene.
    {
        Engine::BuildScope scope(eng());
        auto& g = GameObject::create("a");
        g.addComponent<Recorder>().label = "a";
    }
    EXPECT_EQ(take(), (V{"a.awake", "a.onEnable"}));
    runFrames(1);
    // Start comes ahead of the first fixed step, in the same frame as the first update.
    EXPECT_EQ(take(), (V{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
    eng().pauseApp();
    runFrames(1);
    // Pausing notifies the hook but does not stop the frame loop: the usual hooks still run, and
    // start does not come again.
    EXPECT_EQ(take(), (V{"a.pause", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefsGoNull) {
    auto& r = make("a");
    runFrames(1);
    Ref<Recorder> ref(&r);
    Ref<GameObject> obj(&r.gameObject());
    take();
    destroy(&r.gameObject());
    EXPECT_TRUE(ref);  // still counts this frame
    EXPECT_EQ(GameObject::find("a"), &r.gameObject());
    runFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_EQ(GameObject::find("a"), nullptr);
    // The doomed object gets its whole last frame, then onDisable and onDestroy at the end of it.
    EXPECT_EQ(take(), (V{"a.fixedUpdate", "a.update", "a.lateUpdate", "a.onDisable", "a.onDestroy"}));
}

TEST_F(LifecycleTest, ZeroDelayTimedCallRunsOnTheNextFrame) {
    auto& r = make("a");
    r.enabled();
    runFrames(1);
    take();
    r.invoke("Ping", 0.0f);
    // Read after invoke, in the same frame: a zero delay must still land on frame + 1 and not run
    // inside the call.
    auto frame = Time::frameCount();
    EXPECT_TRUE(r.isInvoking("Ping"));
    runFrames(1);
    auto t = take();
    EXPECT_NE(std::find(t.begin(), t.end(), "a.Ping@" + std::to_string(frame + 1)), t.end());
}

TEST_F(LifecycleTest, TimedCallsSurviveDeactivationAndDieWithTheObject) {
    auto& r = make("a");
    runFrames(1);
    r.invoke("Ping", 0.1f);
    // With the object off its update hooks fall silent, so the timed call is the one line left in
    // the trace.
    r.gameObject().setActive(false);
    take();
    runSeconds(0.2);
    EXPECT_EQ(take(), (V{"a.Ping@" + std::to_string(6)}));  // 0.1 s after frame 1 at 0.02 s a frame

    r.gameObject().setActive(true);
    r.invoke("Ping", 0.1f);
    // The object goes at the end of the next frame, while the call is due about five frames on, so
    // Ping must never appear in the ten frames that follow.
    destroy(&r.gameObject());
    runSeconds(0.2);
    for (auto& s : take()) EXPECT_EQ(s.find("Ping"), std::string::npos);
}

TEST_F(LifecycleTest, NoFixedStepsAtTimeScaleZero) {
    make("a");
    runFrames(1);
    take();
    Time::setTimeScale(0);
    runFrames(3);
    // Three frames give three update and lateUpdate pairs. With no scaled time passing, no fixed
    // step comes due.
    EXPECT_EQ(take(),
              (V{"a.update", "a.lateUpdate", "a.update", "a.lateUpdate", "a.update", "a.lateUpdate"}));
    EXPECT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(LifecycleTest, InactiveObjectWakesAtFirstActivationAndStartsNextFrame) {
    auto& g = GameObject::create("a");
    g.setActive(false);
    auto& r = g.addComponent<Recorder>();
    r.label = "a";
    runFrames(2);
    EXPECT_TRUE(take().empty());
    g.setActive(true);
    // Awake and onEnable run inside setActive itself; start waits for the next frame. The label
    // was set while the object was off, so even awake carries "a".
    EXPECT_EQ(take(), (V{"a.awake", "a.onEnable"}));
    runFrames(1);
    EXPECT_EQ(take().front(), "a.start");
    g.setActive(false);
    EXPECT_EQ(take(), (V{"a.onDisable"}));
}

TEST_F(LifecycleTest, ChildDeactivatedWithParentAndDisabledBehaviourGetsNoStart) {
    auto& p = make("p");
    auto& c = make("c", &p.gameObject());
    c.setEnabled(false);
    // Drops the onDisable line that setEnabled has just traced for c.
    take();
    runFrames(1);
    EXPECT_EQ(take(), (V{"p.start", "p.fixedUpdate", "p.update", "p.lateUpdate"}));
    c.setEnabled(true);
    // Enabling gives onEnable at once but no start, since no frame has run since.
    EXPECT_EQ(take(), (V{"c.onEnable"}));
    p.gameObject().setActive(false);
    EXPECT_EQ(take(), (V{"p.onDisable", "c.onDisable"}));
    // Switching the parent off leaves the child's own flag alone: c is inactive in the hierarchy
    // yet still active in itself.
    EXPECT_FALSE(c.gameObject().activeInHierarchy());
    EXPECT_TRUE(c.gameObject().activeSelf());
}

TEST_F(LifecycleTest, SceneFirstActivationsFollowDeclarationOrderAndExecutionOrderTable) {
    eng().setExecutionOrder("Recorder", 0);
    eng().registerScene("s", 1, [] {
        // The labels are set after addComponent and still show in the awake lines, because waking
        // waits until the scene is built.
        for (const char* n : {"x", "y", "z"}) GameObject::create(n).addComponent<Recorder>().label = n;
    });
    eng().loadScene("s");
    runFrames(1);  // the load applies at the end of this frame
    // Each object gets its awake and onEnable together before the next object wakes; the awakes
    // are not all run first.
    EXPECT_EQ(take(), (V{"x.awake", "x.onEnable", "y.awake", "y.onEnable", "z.awake", "z.onEnable"}));
    EXPECT_EQ(eng().activeSceneName(), "s");
    EXPECT_EQ(eng().activeSceneIndex(), 1);
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjectsOnly) {
    eng().registerScene("one", 0, [] { GameObject::create("scenic"); });
    eng().registerScene("two", 1, [] { GameObject::create("fresh"); });
    // Takes effect inside the call, with no frame needed, so "scenic" can be looked up just below.
    eng().loadSceneNow("one");
    auto& keeper = make("keeper");
    keeper.gameObject().dontDestroyOnLoad();
    Ref<GameObject> scenic(GameObject::find("scenic"));
    eng().loadScene("two");
    runFrames(1);
    EXPECT_FALSE(scenic);
    EXPECT_NE(GameObject::find("keeper"), nullptr);
    EXPECT_NE(GameObject::find("fresh"), nullptr);
}

TEST_F(LifecycleTest, AsyncSceneLoadTakesAtLeastOneFrame) {
    eng().registerScene("next", 3, [] { GameObject::create("there"); });
    auto op = eng().loadSceneAsync("next");
    EXPECT_FALSE(op->isDone());
    runFrames(1);
    // One frame is not enough: the operation is still open and the scene's object does not exist
    // until the second.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::find("there"), nullptr);
    runFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(eng().activeSceneName(), "next");
    // An unknown scene gives back a finished operation and a log line, so code polling isDone does
    // not wait forever.
    auto bad = eng().loadSceneAsync("nowhere");
    EXPECT_TRUE(bad->isDone());
    EXPECT_TRUE(logContains("nowhere"));
}

TEST_F(LifecycleTest, ExecutionOrderPutsLowerNumbersFirst) {
    auto& g1 = GameObject::create("late");
    // Created first, so creation order alone would put it ahead. The order of 10, set after both
    // objects exist, has to move it behind.
    g1.addComponent<Late>().label = "late";
    make("early");
    eng().setExecutionOrder("Late", 10);
    take();
    runFrames(1);
    auto t = take();
    auto posLate = std::find(t.begin(), t.end(), "late.update");
    auto posEarly = std::find(t.begin(), t.end(), "early.update");
    ASSERT_NE(posLate, t.end());
    // Also fails if "early.update" is missing, since posEarly would then be t.end(), which is not
    // below posLate.
    EXPECT_LT(posEarly, posLate);
}

TEST_F(LifecycleTest, NamedMessagesReachTheFirstActiveObjectByNameNextFrame) {
    make("Receiver");
    runFrames(1);
    take();
    eng().postMessage("Receiver", "Echo", "42");
    // Posting to a name nobody has does not fail here; the miss is logged when the message comes
    // up for delivery.
    eng().postMessage("Nobody", "Echo", "x");
    EXPECT_TRUE(take().empty());
    runFrames(1);
    auto t = take();
    // First in the trace, so messages are delivered ahead of the frame's fixed and update hooks.
    EXPECT_EQ(t.front(), "Receiver.Echo(42)");
    EXPECT_TRUE(logContains("no object named Nobody"));
}

TEST_F(LifecycleTest, HookExceptionIsLoggedAndTheFrameGoesOn) {
    // Created before "after", so its exception would cut off the later object's update if it
    // escaped the hook call.
    GameObject::create("t").addComponent<Thrower>();
    make("after");
    runFrames(1);
    EXPECT_TRUE(logContains("Thrower.update: boom"));
    auto t = take();
    EXPECT_NE(std::find(t.begin(), t.end(), "after.update"), t.end());

    eng().pauseApp();
    eng().setFocus(false);
    runFrames(1);
    EXPECT_TRUE(logContains("Thrower.onApplicationPause: unknown exception"));
    EXPECT_TRUE(logContains("Thrower.onApplicationFocus: unknown exception"));
    t = take();
    EXPECT_NE(std::find(t.begin(), t.end(), "after.pause"), t.end());
}

TEST_F(LifecycleTest, TemplatesBuildFreshInstancesNamedAfterTheirPath) {
    eng().registerTemplate("Weapons/grenade", [](GameObject& root) {
        auto& r = root.addComponent<Recorder>();
        r.label = "g";
        GameObject::create("pin").transform().setParent(&root.transform(), false);
    });
    // The copy takes the last part of the path plus "(Clone)": "Weapons/grenade" becomes
    // "grenade(Clone)". Its components wake after the builder has run, which is why awake already
    // carries the label "g".
    GameObject* a = eng().instantiate("Weapons/grenade");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "grenade(Clone)");
    EXPECT_NE(a->transform().find("pin"), nullptr);
    EXPECT_EQ(take(), (V{"g.awake", "g.onEnable"}));
    EXPECT_EQ(eng().instantiate("Weapons/none"), nullptr);
    EXPECT_TRUE(logContains("missing or not an object template"));
}

TEST_F(LifecycleTest, ATemplateNameIsTakenOnceAndTheFirstRegistrationStays) {
    eng().registerTemplate("Props/crate", [](GameObject& root) {
        GameObject::create("first").transform().setParent(&root.transform(), false);
    });
    // A control: the first registration must log nothing, so the message checked next can come
    // from the second alone.
    EXPECT_FALSE(logContains("registered already"));
    eng().registerTemplate("Props/crate", [](GameObject& root) {
        GameObject::create("second").transform().setParent(&root.transform(), false);
    });
    EXPECT_TRUE(logContains("template \"Props/crate\" is registered already; the first registration stays"));
    GameObject* made = eng().instantiate("Props/crate");
    ASSERT_NE(made, nullptr);
    // Each builder adds a differently named child, so the child found tells which registration was
    // used.
    EXPECT_NE(made->transform().find("first"), nullptr);
    EXPECT_EQ(made->transform().find("second"), nullptr);
}

TEST_F(LifecycleTest, ComponentAddedDuringABuildToAnOlderObjectWakesWhenTheBuildEnds) {
    auto& old = GameObject::create("old");
    {
        // The scope holds back waking for components added while it is open, not just for objects
        // created in it; "old" existed before.
        Engine::BuildScope scope(eng());
        old.addComponent<Recorder>().label = "late";
        EXPECT_TRUE(take().empty());
    }
    EXPECT_EQ(take(), (V{"late.awake", "late.onEnable"}));
}

TEST_F(LifecycleTest, FindWalksActiveObjectsByNameAndPath) {
    auto& root = GameObject::create("GUICamera");
    auto& menu = GameObject::create("StoreMenu");
    menu.transform().setParent(&root.transform());
    EXPECT_EQ(GameObject::find("GUICamera/StoreMenu"), &menu);
    // A bare name matches at any depth, while a path is followed from its root.
    EXPECT_EQ(GameObject::find("StoreMenu"), &menu);
    menu.setActive(false);
    EXPECT_EQ(GameObject::find("GUICamera/StoreMenu"), nullptr);
    EXPECT_EQ(root.transform().find("StoreMenu"), &menu.transform());  // inactive still found here
}

// Starts waiting on switched-off objects keep their queueing order and cost nothing meanwhile.
TEST_F(LifecycleTest, StartsSwitchedOffBeforeTheyRanKeepTheirQueueingOrder) {
    auto starter = [&](const std::string& label) -> Starter& {
        auto& st = GameObject::create(label).addComponent<Starter>();
        st.label = label;
        return st;
    };
    // The five starts are queued in this order, a to e. Switching an object off or on later does
    // not move its place.
    Starter& a = starter("a");
    Starter& b = starter("b");
    Starter& c = starter("c");
    Starter& d = starter("d");
    Starter& e = starter("e");
    a.gameObject().setActive(false);
    b.setEnabled(false);
    d.gameObject().setActive(false);
    e.gameObject().setActive(false);
    // c switches a (queued before it) and d (after it) back on, and makes f.
    c.onStart = [&] {
        // The walk has already passed a's place, so a waits for the next frame; d's place is still
        // ahead, so d starts in this one. The newly made f waits for the next frame as well.
        a.gameObject().setActive(true);
        d.gameObject().setActive(true);
        starter("f");
    };
    runFrames(1);
    EXPECT_EQ(take(), (V{"c.start", "d.start"}))
        << "one queued after the running start runs in the same walk";
    // Switched on in the reverse of their queueing order, e before b, so the trace can tell the
    // two orders apart.
    e.gameObject().setActive(true);
    b.setEnabled(true);
    runFrames(1);
    EXPECT_EQ(take(), (V{"a.start", "b.start", "e.start", "f.start"}))
        << "queueing order, not switching order";
    runFrames(2);
    EXPECT_TRUE(take().empty()) << "each starts once";

    // Destroyed while switched off: never starts, and nothing dangles.
    Starter& g = starter("g");
    g.gameObject().setActive(false);
    destroy(g.gameObject());
    runFrames(2);
    EXPECT_TRUE(take().empty());
}

// Services: each phase hook a service has runs every frame in creation order, one made during
// a phase joins that phase's walk, and a service without hooks costs nothing and breaks nothing.
struct QuietService : Service {};
// Has no fixed or render hook, so it must be absent from those phases without upsetting them.
struct LateService : Service {
    void inputPhase() override { g_trace.push_back("late.input"); }
    void endOfFrame() override { g_trace.push_back("late.end"); }
};
// Asks for LateService during its own input phase. In the first frame that creates it in the
// middle of the walk, and its input hook must still run in that same walk, after this one.
struct EarlyService : Service {
    void inputPhase() override {
        g_trace.push_back("early.input");
        (void)Engine::current().service<LateService>();
    }
    void fixedStep() override { g_trace.push_back("early.fixed"); }
    void renderPhase() override { g_trace.push_back("early.render"); }
};

TEST_F(LifecycleTest, ServicePhaseHooksRunEveryFrameInCreationOrder) {
    (void)eng().service<QuietService>();
    (void)eng().service<EarlyService>();
    // The first frame, in which LateService is made, must give the same list as the later ones.
    const V frame{"early.input", "late.input", "early.fixed", "early.render", "late.end"};
    for (int f = 0; f < 3; ++f) {
        runFrames(1);
        EXPECT_EQ(take(), frame) << "frame " << f;
    }
    (void)eng().service<QuietService>();
    runFrames(1);
    EXPECT_EQ(take(), frame);
}

// Searches by component type answer from lists the engine keeps: they must find what a walk over
// every object finds, in the same order, as objects and components come and go.
template <typename T>
std::vector<T*> walkFind(bool includeInactive) {
    // Collects component by component in the order of the engine's objects, asking the engine's
    // type lists nothing, so it can serve as the reference for them.
    std::vector<T*> out;
    for (GameObject* g : Engine::current().objects())
        if (includeInactive || g->activeInHierarchy())
            for (T* t : g->getComponents<T>()) out.push_back(t);
    return out;
}

template <typename T>
void expectSameAsWalk(const std::string& when) {
    // Compares both the full and the single search, with and without inactive objects. The single
    // one must give the first of the walk, or null when the walk is empty.
    for (bool inactive : {false, true}) {
        const auto walked = walkFind<T>(inactive);
        EXPECT_EQ(Engine::current().findObjectsOfType<T>(inactive), walked)
            << when << ", inactive " << inactive;
        EXPECT_EQ(Engine::current().findObjectOfType<T>(inactive), walked.empty() ? nullptr : walked.front())
            << when << ", inactive " << inactive;
    }
}

TEST_F(LifecycleTest, SearchesByTypeFindWhatAWalkOverTheObjectsFinds) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    // b now holds two components that count as Recorder, its own and the derived Late, so a
    // Recorder search must report both.
    b.gameObject().addComponent<Late>();
    expectSameAsWalk<Recorder>("before the first search");
    expectSameAsWalk<Late>("before the first search");

    // Added after the lists exist: to a newer object, and to an older one (which sorts first).
    Recorder& c = make("c", &a.gameObject());
    a.gameObject().addComponent<Late>().label = "a2";
    // A second Recorder on the same object. It stays behind when c is destroyed further down, so
    // removal must take out one component and not the whole object's entries.
    c.gameObject().addComponent<Recorder>();
    expectSameAsWalk<Recorder>("after adding");
    expectSameAsWalk<Late>("after adding");
    expectSameAsWalk<Behaviour>("after adding");

    a.gameObject().setActive(false);  // c goes off with its parent
    expectSameAsWalk<Recorder>("with a subtree off");

    destroy(&b.gameObject());  // still found until the frame's end
    expectSameAsWalk<Recorder>("destroy pending");
    runFrames(1);
    expectSameAsWalk<Recorder>("after the object went");

    // The cast picks the component and not its GameObject as the thing to destroy.
    destroy(static_cast<Component*>(&c));
    runFrames(1);
    expectSameAsWalk<Recorder>("after a component went");
    a.gameObject().setActive(true);
    expectSameAsWalk<Recorder>("back on");
    expectSameAsWalk<Late>("back on");

    // An object without any Recorder or Late, which the searches must pass over.
    GameObject::create("plain");
    make("d").gameObject().addComponent<Late>();
    expectSameAsWalk<Late>("at the end");
    // Three were added: b's went with its object, which leaves the ones on a and d.
    EXPECT_EQ(eng().findObjectsOfType<Late>(true).size(), 2u);
}

}  // namespace
