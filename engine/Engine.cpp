/*
 * Runs a single-threaded frame loop over owned game objects, their components, services,
 * coroutines, delayed calls and scenes. A step moves the clocks, then takes input, pending starts,
 * fixed steps, updates, coroutines, timed calls, animation, late updates and rendering in a fixed
 * order, and ends with destruction and scene switches. Objects belong to ownedObjects_; the other
 * lists hold raw pointers that forgetComponent and reallyDestroy take out before the memory goes.
 * Hooks may add, disable or destroy things in the middle of a walk, so most changes are flagged or
 * queued and applied at a known point of the frame. While a BuildScope is open nothing wakes, and
 * the outermost one wakes what was built when it closes.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <random>

#include "engine/FileSystem.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/StaticRegistry.h"

namespace engine {

// The switch has no default label, so a compiler that checks enum switches can point at an
// enumerator left out. A value outside the enum falls through to the empty string, never to null.
const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::WindowsEditor:
            return "WindowsEditor";
        case RuntimePlatform::OSXEditor:
            return "OSXEditor";
    }
    return "";
}
namespace {
// The engine that current() returns and that the Time functions read. The constructor sets it and
// the destructor puts back previous_.
Engine* g_current = nullptr;
// Shared by all engines and not reset with them, so an id is not handed out again when a second
// engine follows the first. Counting starts at 1, so 0 stays free.
std::uint64_t g_nextInstanceId = 1;
// Frame deltas are floats summed into the clocks; a wait of 0.1 s after 0.02 s frames must
// end on the fifth frame, not miss it by a rounding error.
constexpr double kTimeSlack = 1e-6;

// create_directories returns true only when it made the folder itself. A name that is already
// taken therefore gives false and leads to another draw, and two engines never end up sharing a
// folder.
std::filesystem::path freshTempFolder() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("hf-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directories(p, ec)) return p;
    }
}
}  // namespace

// ---------------------------------------------------------------- Object

Object::Object() : life_(std::make_shared<const int>(0)), id_(g_nextInstanceId++) {}
// Defaulting it is enough, since releasing life_ is all there is to do at the end of an object's
// life.
Object::~Object() = default;

// ---------------------------------------------------------------- routines

struct Engine::RoutineEntry {
    RoutineId id;
    // Tells whether the behaviour is still there; routinePhase stops the routine once this Ref is
    // empty.
    Ref<Behaviour> owner;
    // Compared only as an address and never followed, so entries can be matched to their owner
    // without resolving the Ref.
    const Behaviour* ownerKey;
    Routine::Handle handle;
    std::string name;
    // Frame of the last resume. A plain next-frame or timed wait is not due again until frameCount
    // has passed it.
    std::int64_t waitFrame = 0;
    // Due time on the scaled or the realtime clock, depending on the kind of wait; the other kinds
    // do not read it.
    double waitUntil = 0;
    // True while the coroutine body is executing. Its frame must not be destroyed then, so the
    // sweeps leave such an entry alone.
    bool running = false;
    bool stopRequested = false;
    // Shared so that a parent waiting for this routine can still read the flag after the entry has
    // been erased.
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);
};

// Rethrows the active exception to sort it by type, then swallows it. After this returns the
// coroutine goes to its final suspend point, so a failed routine counts as done and is swept like
// one that ended normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::exception(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::exception("routine failed: unknown exception");
    }
}

// ---------------------------------------------------------------- Engine

Engine::Engine(EngineConfig config) : config_(std::move(config)), rng_(config_.seed) {
    assert(g_current == nullptr && "only one engine at a time");
    StaticRegistry::resetAll();
    previous_ = g_current;
    g_current = this;
    // An inspecting engine without a folder has none: it neither reads nor makes one.
    if (config_.persistentDataPath.empty() && !config_.readOnlyData) {
        config_.persistentDataPath = freshTempFolder();
        tempPersistent_ = true;
    }
    if (!config_.fileSystem) config_.fileSystem = DefaultFileSystem();
    if (!config_.readOnlyData) {
        // A failure is logged and construction goes on, so an engine can exist although its folder
        // could not be made.
        if (IoResult r = MakeOwnerOnlyFolders(config_.persistentDataPath.string()); !r)
            Log::error("Engine: " + r.message);
    }
    if (config_.dataPath.empty()) config_.dataPath = config_.persistentDataPath / "data";
    if (config_.temporaryCachePath.empty()) config_.temporaryCachePath = config_.persistentDataPath / "cache";
    if (config_.resourcesPath.empty()) config_.resourcesPath = Paths::shippedResourcesPath();
    time_.fixedDeltaTime = config_.fixedDelta;
    time_.utcSeconds = double(config_.utcStartSeconds);
}

// Services are shut down while objects and routines still exist, so shutdown() may use them. The
// engine stays the current one until the last line, because destructors run from here may still
// call current().
Engine::~Engine() {
    // A service made during shutdown is shut down too.
    for (std::size_t i = serviceOrder_.size(); i-- > 0;) serviceOrder_[i]->shutdown();
    // Tear down without hooks: routines first (their frames may hold Refs), then objects.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    timedCalls_.clear();
    behaviours_.clear();
    newBehaviours_.clear();
    objectOrder_.clear();
    typeIndexes_.clear();
    typeIndexSlots_.clear();
    ownedObjects_.clear();
    services_.clear();
    serviceOrder_.clear();
    serviceSlots_.clear();
    for (auto& list : phaseServices_) list.clear();
    // Only a folder the constructor made up is deleted; one given in the config is left with its
    // contents. Errors go into ec, as a destructor must not throw.
    if (tempPersistent_) {
        std::error_code ec;
        std::filesystem::remove_all(config_.persistentDataPath, ec);
    }
    g_current = previous_;
}

// There must be a live engine. Code that may run without one asks hasCurrent() first.
Engine& Engine::current() {
    assert(g_current && "no engine");
    return *g_current;
}
bool Engine::hasCurrent() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------- stepping

void Engine::runFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) step();
}

// Rounds to the nearest whole number of frames. With a frameDelta of 0.3, one second gives 3.33 +
// 0.5, cut to 3 frames.
void Engine::runSeconds(double s) {
    int frames = int(s / double(config_.frameDelta) + 0.5);
    runFrames(frames);
}

// The predicate is asked before each step and once more after the last, so maxFrames of 0 still
// tests it once and a condition met by the final frame counts.
bool Engine::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        step();
    }
    return pred();
}

// Lets wall time pass without a frame. Waits on RealSeconds come nearer, while scaled time,
// frameCount and timed calls stay where they are.
void Engine::stall(double seconds) {
    time_.realtimeSinceStartup += seconds;
    time_.utcSeconds += seconds;
}

// By index: a hook may make a service, which joins the walk.
template <typename F>
void Engine::servicePhase(int phase, F&& call) {
    auto& list = phaseServices_[phase];
    const auto bit = std::uint8_t(1u << phase);
    bool lacking = false;
    // A service may trigger the same phase again from inside its call. Only the outermost walk
    // erases, since erasing in an inner one would shift the entries under the outer index.
    ++phaseDepth_[phase];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Service& s = *list[i];
        call(s);
        lacking |= (s.lacks_ & bit) != 0;
    }
    if (--phaseDepth_[phase] == 0 && lacking)
        std::erase_if(list, [bit](const Service* s) { return (s->lacks_ & bit) != 0; });
}

// The order is a contract for game code: starts come before the first update, fixed steps before
// update, coroutines and timed calls between update and lateUpdate, and destroyed objects stay in
// memory until endPhase.
void Engine::step(float dt) {
    stepping_ = true;
    // Clears the flag on every way out, including an exception that escapes a phase.
    struct EndOfStep {
        bool& stepping;
        ~EndOfStep() { stepping = false; }
    } endOfStep{stepping_};
    clocksPhase(dt);
    platformPhase();
    servicePhase(Service::kInputPhase, [](Service& s) { s.inputPhase(); });
    startPhase();
    fixedPhase();
    runningPhase<0>();
    routinePhase(RoutineWait::Kind::NextFrame);
    timedCallPhase();
    animationPhase();
    runningPhase<1>();
    renderPhase();
    endPhase();
}

// Scaled clocks advance by dt times timeScale, the unscaled, realtime and UTC ones by dt itself.
// This must come first, since later phases compare due times and frame numbers with these values.
void Engine::clocksPhase(float dt) {
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.realtimeSinceStartup += dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.timeSinceLevelLoad += time_.deltaTime;
    // A running average that takes one fifth of the new delta: from 0.02 with a new delta of 0.03
    // it becomes 0.016 + 0.006 = 0.022. The first frame, or a value of zero, takes the delta as it
    // is.
    time_.smoothDeltaTime =
        time_.smoothDeltaTime == 0 ? time_.deltaTime : time_.smoothDeltaTime * 0.8f + time_.deltaTime * 0.2f;
    time_.utcSeconds += dt;
}

// Delivers what came from outside between frames: pauses first, then focus changes, then messages,
// before any service or behaviour runs in this frame.
void Engine::platformPhase() {
    // What arrives while these are told waits for the next frame.
    if (!pendingPause_.empty()) {
        auto pauses = std::move(pendingPause_);
        // A moved-from vector holds an unspecified value, so the clear is what makes it surely
        // empty for new arrivals.
        pendingPause_.clear();
        for (bool p : pauses) deliverPause(p);
    }
    if (!pendingFocus_.empty()) {
        auto focus = std::move(pendingFocus_);
        pendingFocus_.clear();
        for (bool f : focus) deliverFocus(f);
    }
    if (!messages_.empty()) deliverMessages();
    servicePhase(Service::kPlatformPhase, [](Service& s) { s.platformPhase(); });

    // Async scene loads: the first frame after the request shows progress, the scene
    // switches at the end of the next.
    for (auto& [name, op] : asyncLoads_) {
        if (op->progress_ < 0.9f)
            op->progress_ = 0.9f;
        else if (op->allowSceneActivation && pendingScene_.empty())
            pendingScene_ = name;
    }
}

// Finds the receiver by name at delivery time, not when the message was posted. Among objects of
// equal name the one created first wins, because objectOrder_ is in creation order; inactive and
// dying ones are passed over.
void Engine::deliverMessages() {
    auto msgs = std::move(messages_);
    messages_.clear();
    for (auto& m : msgs) {
        GameObject* target = nullptr;
        for (GameObject* g : objectOrder_)
            if (!g->destroyPending_ && g->activeInHierarchy() && g->name() == m.object) {
                target = g;
                break;
            }
        if (!target) {
            Log::warning("message " + m.method + " dropped: no object named " + m.object);
            continue;
        }
        target->sendMessage(m.method, m.arg);
    }
}

// Calls a behaviour's hook; what it throws is logged as "Type.hook: what" and goes no further.
template <typename F>
void Engine::guarded(Behaviour& b, const char* hookName, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::exception(std::string(b.typeName()) + "." + hookName + ": " + e.what());
    } catch (...) {
        Log::exception(std::string(b.typeName()) + "." + hookName + ": unknown exception");
    }
}

void Engine::deliverPause(bool paused) {
    // Brings in behaviours added since the last merge so they are told too. Those that a hook adds
    // go to newBehaviours_ and not into the list being walked.
    mergeNewBehaviours();
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->destroyPending_ || !b->isActiveAndEnabled()) continue;
        guarded(*b, "onApplicationPause", [&] { b->onApplicationPause(paused); });
    }
}

void Engine::deliverFocus(bool focused) {
    mergeNewBehaviours();
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->destroyPending_ || !b->isActiveAndEnabled()) continue;
        guarded(*b, "onApplicationFocus", [&] { b->onApplicationFocus(focused); });
    }
}

// Member-pointer form of guarded for the hooks without arguments. It tests neither state nor
// destroyPending_, so callers decide whether the hook is due.
void Engine::callHook(Behaviour& b, void (Behaviour::*hook)(), const char* hookName) {
    guarded(b, hookName, [&] { (b.*hook)(); });
}

// Walks the waiting behaviours by startSeq_, the order in which they were queued. Each is taken
// out before its start() runs, so a start that disables or destroys its own behaviour finds the
// bookkeeping already settled.
void Engine::startPhase() {
    // Starts queued by these starts wait for the next frame; a waiting one whose object comes on
    // during the walk starts in it when it was queued after the one starting.
    inStartPhase_ = true;
    startable_.walk([&](Behaviour& b) {
        b.startWaiting_ = false;
        startable_.erase(b.startSeq_, &b);
        if (b.destroyPending_ || b.started_) return;
        b.started_ = true;
        b.startQueued_ = false;
        // Joining before start() means the first update comes in this same frame, unless start()
        // disables the behaviour.
        joinRunning(b);
        callHook(b, &Behaviour::start, "start");
    });
    inStartPhase_ = false;
    // Only now do the starts queued during the walk become eligible; refreshStartable skips them
    // while startDeferred_ is set.
    for (std::size_t i = 0; i < startsQueuedInPhase_.size(); ++i) {
        Behaviour& b = *startsQueuedInPhase_[i];
        b.startDeferred_ = false;
        refreshStartable(b);
    }
    startsQueuedInPhase_.clear();
}

// Keeps membership of startable_ equal to "queued, not started, alive, active and enabled". It may
// be called after any change to these, as it does nothing when the answer is the same. startSeq_
// is kept, so a behaviour switched off and on returns to its old place.
void Engine::refreshStartable(Behaviour& b) {
    if (!b.startQueued_ || b.started_ || b.startDeferred_) return;
    const bool can = !b.destroyPending_ && b.isActiveAndEnabled();
    if (can == b.startWaiting_) return;
    b.startWaiting_ = can;
    if (can)
        startable_.insert(b.startSeq_, &b);
    else
        startable_.erase(b.startSeq_, &b);
}

// Saves up scaled time and spends it in steps of fixedDeltaTime. With a step of 0.02 and a frame
// of 0.05, two steps run and 0.01 is carried over. At time scale 0 nothing runs and the saved time
// is kept.
void Engine::fixedPhase() {
    if (time_.timeScale <= 0.0f) return;
    double& acc = fixedAccumulator_;
    acc += time_.deltaTime;
    int steps = 0;
    // A small tolerance keeps float deltas that equal the step from slipping a frame.
    while (acc + 1e-7 >= time_.fixedDeltaTime && steps < config_.maxFixedStepsPerFrame) {
        time_.inFixedStep = true;
        runningPhase<2>();
        routinePhase(RoutineWait::Kind::FixedStep);
        servicePhase(Service::kFixedPhase, [](Service& s) { s.fixedStep(); });
        time_.inFixedStep = false;
        acc -= time_.fixedDeltaTime;
        ++steps;
    }
    // When the cap is hit the remaining time is dropped, so one long frame doesn't burden the
    // following ones. With a cap of 5 and a step of 0.02, a frame of 0.3 runs 5 steps and discards
    // the other 0.2.
    if (steps == config_.maxFixedStepsPerFrame && acc > time_.fixedDeltaTime) acc = 0;
}

// Puts behaviours_ in the order used for delivery: priority, then age of the object, then age of
// the component. Sorting happens only after additions or a priority change, so most calls cost two
// tests.
void Engine::mergeNewBehaviours() {
    if (!newBehaviours_.empty()) {
        behaviours_.insert(behaviours_.end(), newBehaviours_.begin(), newBehaviours_.end());
        newBehaviours_.clear();
        behavioursDirty_ = true;
    }
    if (behavioursDirty_) {
        std::stable_sort(behaviours_.begin(), behaviours_.end(), [](const Behaviour* a, const Behaviour* b) {
            if (a->priority_ != b->priority_) return a->priority_ < b->priority_;
            auto sa = a->gameObject().creationSeq(), sb = b->gameObject().creationSeq();
            if (sa != sb) return sa < sb;
            return a->componentSeq() < b->componentSeq();
        });
        behavioursDirty_ = false;
    }
}

template <int Hook>
void Engine::runningPhase() {
    mergeNewBehaviours();
    // After a priority change the lists are sorted again under new keys, but not while one is
    // being walked, since that would move entries under the walk. The flag then stays set for a
    // later phase.
    if (runningRekey_ &&
        std::none_of(std::begin(running_), std::end(running_), [](const auto& l) { return l.walking(); })) {
        for (auto& list : running_)
            list.rekey([](Behaviour& b) {
                b.runningKey_ = {b.priority_, b.gameObject().creationSeq(), b.componentSeq()};
                return b.runningKey_;
            });
        runningRekey_ = false;
    }
    static constexpr const char* kNames[kRunningHooks] = {"update", "lateUpdate", "fixedUpdate"};
    constexpr std::uint8_t lacks = std::uint8_t(1u << Hook);  // the kLacks... bit of this hook
    auto& list = running_[Hook];
    // Only started behaviours whose onEnable ran are in the list (they leave when onDisable runs);
    // one that comes back during the walk runs in it when it sorts after the one running.
    list.walk([&](Behaviour& b) {
        assert(b.started_ && b.enableCalled_);
        if (b.destroyPending_) return;
        // Called straight, not through a member pointer: this walk is the hottest loop.
        guarded(b, kNames[Hook], [&] {
            if constexpr (Hook == 0)
                b.update();
            else if constexpr (Hook == 1)
                b.lateUpdate();
            else
                b.fixedUpdate();
        });
        // runningHooks_ is tested as well because the hook may have disabled its own behaviour, in
        // which case leaveRunning has already taken it out of the list.
        if ((b.lacks_ & lacks) && (b.runningHooks_ & lacks)) {  // the base hook ran: nothing to call
            list.erase(b.runningKey_, &b);
            b.runningHooks_ = std::uint8_t(b.runningHooks_ & ~lacks);
        }
    });
}

// Enters the hook lists once the behaviour is both started and enabled. Either can come last, so
// startPhase and setEnableCalled both call this and the call that completes the pair does the
// work.
void Engine::joinRunning(Behaviour& b) {
    if (b.inRunning_ || !b.started_ || !b.enableCalled_) return;
    b.inRunning_ = true;
    // The key is stored because erasing needs the one used for inserting. A later change of
    // priority_ does not touch it until the lists are rekeyed.
    b.runningKey_ = {b.priority_, b.gameObject().creationSeq(), b.componentSeq()};
    for (int i = 0; i < kRunningHooks; ++i) {
        const auto bit = std::uint8_t(1u << i);
        if (b.lacks_ & bit) continue;
        running_[i].insert(b.runningKey_, &b);
        b.runningHooks_ |= bit;
    }
}

// runningHooks_ tells which lists really hold the behaviour; it may be in fewer than three, since
// hooks found to be lacking are left out.
void Engine::leaveRunning(Behaviour& b) {
    if (!b.inRunning_) return;
    b.inRunning_ = false;
    for (int i = 0; i < kRunningHooks; ++i)
        if (b.runningHooks_ & (1u << i)) running_[i].erase(b.runningKey_, &b);
    b.runningHooks_ = 0;
}

// The one place that changes enableCalled_, so that the hook lists follow it. Callers use it
// before onEnable or onDisable, so a behaviour is out of the lists by the time its onDisable runs.
void Engine::setEnableCalled(Behaviour& b, bool on) {
    b.enableCalled_ = on;
    if (on)
        joinRunning(b);
    else
        leaveRunning(b);
}

// tracked_ records the wish to be in a list; actual membership also needs an active object. A
// component not yet attached has no go_ and only gets the bit, and onComponentAdded inserts it
// later. Repeated calls change nothing.
void Engine::track(Component& c, ActiveListId list) {
    const auto bit = std::uint8_t(1u << list);
    if (c.tracked_ & bit) return;
    c.tracked_ |= bit;
    if (c.go_ && c.go_->activeInHierarchy()) {
        activeLists_[list].insert(c.instanceId(), &c);
        listChanged(c, list);
    }
}

void Engine::untrack(Component& c, ActiveListId list) {
    const auto bit = std::uint8_t(1u << list);
    if (!(c.tracked_ & bit)) return;
    c.tracked_ = std::uint8_t(c.tracked_ & ~bit);
    // Members are the tracked components of active objects.
    if (c.go_ && c.go_->activeInHierarchy()) {
        activeLists_[list].erase(c.instanceId(), &c);
        listChanged(c, list);
    }
}

// Only the renderer list has someone to tell. The cast relies on nothing but Renderers being
// tracked in kRendererList.
void Engine::listChanged(Component& c, int list) {
    if (list != kRendererList) return;
    if (auto* rs = findService<RenderSystem>()) rs->noteChange(static_cast<Renderer&>(c));
}

// Moves the object's tracked components in or out of the active lists and updates its waiting
// starts. No behaviour hook is called from here; onActivationChanged takes care of those.
void Engine::onObjectActiveChanged(GameObject& g) {
    const bool on = g.activeInHierarchy();
    for (const auto& up : g.components_) {
        Component& c = *up;
        if (auto* b = asBehaviour(&c); b && b->startQueued_) refreshStartable(*b);
        for (int l = 0; l < kActiveListCount; ++l) {
            if (!(c.tracked_ & (1u << l))) continue;
            if (on)
                activeLists_[l].insert(c.instanceId(), &c);
            else
                activeLists_[l].erase(c.instanceId(), &c);
            listChanged(c, l);
        }
    }
}

void Engine::resumeRoutine(RoutineEntry& r) {
    r.running = true;
    // Cleared first so that an old wait cannot be taken for a new one. A routine that suspends
    // without setting a wait is left with None, which is due in the next frame.
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    const auto& w = r.handle.promise().wait;
    r.waitFrame = time_.frameCount;
    if (w.kind == RoutineWait::Kind::ScaledSeconds) r.waitUntil = time_.time + w.seconds;
    if (w.kind == RoutineWait::Kind::RealSeconds) r.waitUntil = time_.realtimeSinceStartup + w.seconds;
}

// Resumes the routines whose wait fits the phase. FixedStep and EndOfFrame waits ignore waitFrame,
// so a routine that begins such a wait during update can go on in the same frame.
void Engine::routinePhase(RoutineWait::Kind phase) {
    using K = RoutineWait::Kind;
    // Index walk: routines started while resuming are appended and wait their turn.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.stopRequested || !r.handle || r.handle.done()) continue;
        // The owner is gone, so the routine is only marked here and the sweep below destroys its
        // frame.
        if (!r.owner) {
            r.stopRequested = true;
            continue;
        }
        const auto& w = r.handle.promise().wait;
        bool due = false;
        switch (phase) {
            case K::FixedStep:
                due = w.kind == K::FixedStep;
                break;
            case K::EndOfFrame:
                due = w.kind == K::EndOfFrame;
                break;
            default:
                // Already resumed in this frame. Without this test a routine started during update
                // would be resumed a second time in the routine phase that follows it.
                if (r.waitFrame >= time_.frameCount) break;
                switch (w.kind) {
                    case K::NextFrame:
                    case K::None:
                        due = true;
                        break;
                    case K::ScaledSeconds:
                        due = time_.time + kTimeSlack >= r.waitUntil;
                        break;
                    case K::RealSeconds:
                        due = time_.realtimeSinceStartup + kTimeSlack >= r.waitUntil;
                        break;
                    case K::Predicate:
                        // An empty predicate counts as fulfilled.
                        due = !w.until || w.until();
                        break;
                    default:
                        break;
                }
        }
        if (due) resumeRoutine(*routines_[i]);
    }
    // Drop what finished or was stopped.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) {
        if (r->running) return false;
        if (!r->handle || r->handle.done() || r->stopRequested) {
            if (r->handle) r->handle.destroy();
            *r->finished = true;
            return true;
        }
        return false;
    });
}

// Starts a coroutine owned by b and runs it up to its first wait before returning. The result is 0
// when the object is inactive or the routine has no handle. A disabled behaviour on an active
// object may still start one.
RoutineId Engine::startRoutine(Behaviour& b, Routine routine, std::string_view name) {
    if (!b.gameObject().activeInHierarchy()) {
        Log::error("Coroutine couldn't be started because the game object '" + b.gameObject().name() +
                   "' is inactive!");
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = Ref<Behaviour>(&b);
    entry->ownerKey = &b;
    entry->handle = routine.release();
    entry->name = std::string(name);
    if (!entry->handle) return 0;
    RoutineId id = entry->id;
    Behaviour* owner = &b;
    // Lets the coroutine start a child under the same owner and get the child's finished flag.
    // Keeping a raw owner pointer works because forgetComponent stops the owner's routines before
    // the owner is freed.
    entry->handle.promise().startChild = [this, owner](Routine&& child) -> std::shared_ptr<bool> {
        RoutineId cid = startRoutine(*owner, std::move(child), "child");
        for (auto& r : routines_)
            if (r->id == cid) return r->finished;
        return nullptr;  // finished at once
    };
    // Refers to the entry itself on the heap, so it survives the push_back below and any growth of
    // the vector during the first run.
    RoutineEntry& ref = *entry;
    routines_.push_back(std::move(entry));
    // Runs at once up to its first wait, like the original engine.
    resumeRoutine(ref);
    // resumeRoutine may have appended routines; find ours again by id.
    for (auto it = routines_.begin(); it != routines_.end(); ++it) {
        if ((*it)->id != id) continue;
        // A routine that ended or stopped itself in its first run is removed now. Its id is still
        // returned, and later calls with that id simply match nothing.
        if ((*it)->handle.done() || (*it)->stopRequested) {
            (*it)->handle.destroy();
            (*it)->handle = {};
            *(*it)->finished = true;
            routines_.erase(it);
            return id;
        }
        break;
    }
    return id;
}

// A routine may stop itself, but destroying a coroutine frame while it executes is undefined. So a
// running entry is only marked, and is destroyed once control is back in the scheduler. An unknown
// id has no effect.
void Engine::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id) r->stopRequested = true;
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) {
        if (!r->stopRequested || r->running) return false;
        if (r->handle) r->handle.destroy();
        *r->finished = true;
        return true;
    });
}

// Same two steps as stopRoutine, for everything b owns. It is used when the object is switched off
// or the behaviour is destroyed; merely disabling the behaviour leaves its routines running.
void Engine::stopRoutines(const Behaviour& b) {
    for (auto& r : routines_)
        if (r->ownerKey == &b) r->stopRequested = true;
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) {
        if (!r->stopRequested || r->running) return false;
        if (r->handle) r->handle.destroy();
        *r->finished = true;
        return true;
    });
}

// Leaves out routines that are marked to stop but still running, so the count agrees with what the
// caller has asked for.
std::size_t Engine::routineCount(const Behaviour& b) const {
    std::size_t n = 0;
    for (auto& r : routines_)
        if (r->ownerKey == &b && !r->stopRequested) ++n;
    return n;
}

// Timed calls sit in a min-heap by (due time, scheduling order).
bool Engine::TimedCallLater::operator()(const TimedCall& a, const TimedCall& b) const {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

// Looks the method up once and stores the found invoker. A negative delay counts as 0, a repeat of
// 0 or less means a single call, and even a delay of 0 waits for the next frame.
void Engine::scheduleInvoke(Behaviour& b, std::string_view method, float delay, float repeat) {
    const MethodInvoker* m = b.findMethod(method);
    if (!m) {
        Log::error("Trying to Invoke method: " + std::string(b.typeName()) + "." + std::string(method) +
                   " couldn't be called.");
        return;
    }
    timedCalls_.push_back({Ref<Behaviour>(&b), &b, m, time_.time + double(std::max(0.0f, delay)), repeat,
                           time_.frameCount, nextTimedSeq_++});
    std::push_heap(timedCalls_.begin(), timedCalls_.end(), TimedCallLater{});
}

// An empty method name matches all calls of b. The heap is rebuilt after erasing because holes
// break its order. timedDeferred_ is searched as well, so a repeating method can cancel itself
// from within its own call.
void Engine::cancelInvoke(const Behaviour& b, std::string_view method) {
    auto match = [&](const TimedCall& t) {
        return t.owner == &b && (method.empty() || t.method->name == method);
    };
    if (std::erase_if(timedCalls_, match) > 0)
        std::make_heap(timedCalls_.begin(), timedCalls_.end(), TimedCallLater{});
    std::erase_if(timedDeferred_, match);
}

bool Engine::isInvoking(const Behaviour& b, std::string_view method) const {
    auto match = [&](const TimedCall& t) {
        return t.owner == &b && (method.empty() || t.method->name == method);
    };
    return std::any_of(timedCalls_.begin(), timedCalls_.end(), match) ||
           std::any_of(timedDeferred_.begin(), timedDeferred_.end(), match);
}

// Runs the calls that have come due, earliest first, at most once per frame for each entry.
void Engine::timedCallPhase() {
    if (timedCalls_.empty()) return;
    // Calls scheduled (or repeated) in this frame wait for the next one: they are set aside
    // while the heap is drained and go back at the end.
    timedDeferred_.clear();
    const double now = time_.time + kTimeSlack;
    while (!timedCalls_.empty()) {
        TimedCall& top = timedCalls_.front();
        if (top.due > now) break;
        std::pop_heap(timedCalls_.begin(), timedCalls_.end(), TimedCallLater{});
        TimedCall call = std::move(timedCalls_.back());
        timedCalls_.pop_back();
        if (call.frameScheduled >= time_.frameCount) {
            timedDeferred_.push_back(std::move(call));
            continue;
        }
        // Copied out because call may be moved away just below.
        Ref<Behaviour> target = call.target;
        const MethodInvoker* method = call.method;
        // The next time is counted from the old due time and not from now, so repeats don't drift:
        // due 1.0 with repeat 0.5 gives 1.5 even if the call ran at 1.02. The repeat is queued
        // before the call is made, so the method can cancel it.
        if (call.repeat > 0) {
            call.due += call.repeat;
            call.frameScheduled = time_.frameCount;
            timedDeferred_.push_back(std::move(call));
        }
        // The behaviour may have been destroyed since scheduling, or by a call made earlier in
        // this loop.
        if (Behaviour* b = target.get(); b && !b->destroyPending_) {
            try {
                method->call(*b, MethodArg{});
            } catch (const std::exception& e) {
                Log::exception(std::string(b->typeName()) + "." + std::string(method->name) + ": " +
                               e.what());
            }
        }
    }
    for (auto& t : timedDeferred_) {
        timedCalls_.push_back(std::move(t));
        std::push_heap(timedCalls_.begin(), timedCalls_.end(), TimedCallLater{});
    }
    timedDeferred_.clear();
}

// Services animate before components, and both get the scaled and the unscaled delta. An exception
// in one component is logged and the walk goes on to the next.
void Engine::animationPhase() {
    servicePhase(Service::kAnimationPhase,
                 [&](Service& s) { s.animationPhase(time_.deltaTime, time_.unscaledDeltaTime); });
    activeLists_[kAnimatedList].walk([&](Component& c) {
        // Members are on active objects (they leave when theirs goes off).
        if (c.destroyPending_) return;
        try {
            c.engineAnimate(time_.deltaTime, time_.unscaledDeltaTime);
        } catch (const std::exception& e) {
            Log::exception(std::string(c.typeName()) + ".animate: " + e.what());
        }
    });
}

// Routines waiting for the end of the frame resume after the render services have run, while
// objects destroyed in this frame still exist.
void Engine::renderPhase() {
    servicePhase(Service::kRenderPhase, [](Service& s) { s.renderPhase(); });
    routinePhase(RoutineWait::Kind::EndOfFrame);
}

// Destroys requested during the frame are carried out before a pending scene replaces the current
// one, and services see the end of the frame with the new scene in place.
void Engine::endPhase() {
    inEndPhase_ = true;
    applyDestroys();
    if (!pendingScene_.empty()) applySceneLoad();
    servicePhase(Service::kEndPhase, [](Service& s) { s.endOfFrame(); });
    inEndPhase_ = false;
}

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name) {
    auto obj = std::unique_ptr<GameObject>(new GameObject());
    GameObject& g = *obj;
    g.name_ = std::move(name);
    g.seq_ = nextObjectSeq_++;
    g.sceneGen_ = sceneGen_;
    ownedObjects_.push_back(std::move(obj));
    objectOrder_.push_back(&g);
    auto tr = std::make_unique<Transform>();
    tr->typeId_ = detail::componentTypeId<Transform>();
    g.transform_ = tr.get();
    g.attach(std::move(tr));
    if (buildDepth_ > 0) builtObjects_.push_back(Ref<GameObject>(&g));
    return g;
}

// Opens a build. Scopes may nest; the depth counter makes them act as one.
Engine::BuildScope::BuildScope(Engine& e) : e_(e) {
    ++e_.buildDepth_;
}

// Closing an inner scope does nothing more than lower the depth. The outermost one wakes the built
// objects, which lets an awake() see the whole structure and not just the part built before it.
Engine::BuildScope::~BuildScope() {
    if (--e_.buildDepth_ > 0) return;
    // Taken out of the engine first, because a hook called below may open a build of its own and
    // fill builtObjects_ again.
    auto built = std::move(e_.builtObjects_);
    e_.builtObjects_.clear();
    // Wake-ups in declaration order, once the whole thing is built.
    for (auto& r : built) {
        GameObject* g = r.get();
        if (!g || g->destroyPending_ || !g->activeInHierarchy()) continue;
        // By index, since an awake() may add components to this object. An object can also be
        // listed more than once; wake() skips the steps it has already done.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            auto* b = asBehaviour(g->components_[i].get());
            if (!b || b->destroyPending_) continue;
            e_.wake(*b);
        }
    }
}

// Room in each list for every component that may join it, made as components are added (at
// load time): a pooled object that starts playing for the first time mid-run joins without
// growing the list.
void Engine::makeListRoom(const Component& c, bool added) {
    // These are the lists the component could ever join, as opposed to tracked_, the ones it has
    // asked for.
    const std::uint8_t lists = c.engineLists();
    for (int l = 0; l < kActiveListCount; ++l) {
        if (!(lists & (1u << l))) continue;
        if (!added) {
            if (possibleMembers_[l]) --possibleMembers_[l];
            continue;
        }
        ComponentList& members = activeLists_[l];
        // Grows to at least double, so adding many components costs few moves: with a capacity of
        // 8, the ninth possible member reserves 16.
        if (++possibleMembers_[l] > members.capacity())
            members.reserve(std::max(possibleMembers_[l], 2 * members.capacity()));
    }
}

namespace {
// Orders components by age of their object, then by their own age. makeTypeIndex collects members
// in this order, and the binary searches below depend on it.
bool indexedBefore(const Component* a, const Component* b) {
    const auto oa = a->gameObject().creationSeq(), ob = b->gameObject().creationSeq();
    return oa != ob ? oa < ob : a->componentSeq() < b->componentSeq();
}
}  // namespace

// Builds the list of all components of one type by a full scan; indexComponent and
// unindexComponent keep it current from then on. Each index is on the heap, so the pointers in
// typeIndexSlots_ stay good when typeIndexes_ grows.
const Engine::TypeIndex& Engine::makeTypeIndex(std::size_t slot, bool (*matches)(const Component&)) const {
    auto index = std::make_unique<TypeIndex>();
    index->matches = matches;
    for (GameObject* g : objectOrder_)
        for (const auto& c : g->components_)
            if (matches(*c)) index->members.push_back(c.get());
    // Slots may be asked for in any order. Slot 5 with a table of 2 grows it to 6 and leaves the
    // ones between null.
    if (typeIndexSlots_.size() <= slot) typeIndexSlots_.resize(slot + 1, nullptr);
    typeIndexSlots_[slot] = index.get();
    typeIndexes_.push_back(std::move(index));
    return *typeIndexes_.back();
}

// A component added to an older object is put in by binary search: with members on objects 1 and
// 4, one on object 2 lands between them.
void Engine::indexComponent(Component& c) {
    for (auto& index : typeIndexes_) {
        if (!index->matches(c)) continue;
        auto& m = index->members;
        // Usually the newest object's: it goes last.
        if (m.empty() || indexedBefore(m.back(), &c))
            m.push_back(&c);
        else
            m.insert(std::upper_bound(m.begin(), m.end(), &c, indexedBefore), &c);
    }
}

// The search reads the component's object and sequence numbers, so this has to run before the
// component leaves its object.
void Engine::unindexComponent(const Component& c) {
    for (auto& index : typeIndexes_) {
        auto& m = index->members;
        auto it = std::lower_bound(m.begin(), m.end(), &c, indexedBefore);
        if (it != m.end() && *it == &c) m.erase(it);
    }
}

// Enters a newly attached component into the engine's lists. Its sequence number comes first
// because the type indexes and the sort orders compare it.
void Engine::onComponentAdded(Component& c) {
    c.seq_ = nextComponentSeq_++;
    makeListRoom(c, true);
    if (!typeIndexes_.empty()) indexComponent(c);
    // Tracking asked for before the component had an object only set the bits; this is where such
    // a component joins the lists.
    if (c.tracked_ && c.gameObject().activeInHierarchy())
        for (int l = 0; l < kActiveListCount; ++l)
            if (c.tracked_ & (1u << l)) {
                activeLists_[l].insert(c.instanceId(), &c);
                listChanged(c, l);
            }
    auto* b = asBehaviour(&c);
    if (!b) return;
    // Its class's table of methods called by name is made now, with its first component, rather
    // than at the first call (an animation event mid-run).
    (void)b->findMethod({});
    // Set before the behaviour can join any sorted list, as the priority is the first part of the
    // sort keys.
    b->priority_ = executionOrder(b->typeName());
    newBehaviours_.push_back(b);
    if (buildDepth_ > 0) {
        // An object made before the build still wakes its new components when the build ends.
        builtObjects_.push_back(Ref<GameObject>(&c.gameObject()));
        return;
    }
    if (c.gameObject().activeInHierarchy()) wake(*b);
}

// Brings a behaviour as far as its state allows: awake once, even when disabled, then onEnable,
// then a place in the start queue. Each step has its own flag, set before the hook, so repeated or
// nested calls don't run a step twice.
void Engine::wake(Behaviour& b) {
    if (!b.awoken_) {
        b.awoken_ = true;
        callHook(b, &Behaviour::awake, "awake");
        if (b.destroyPending_) return;
    }
    if (b.enabled_ && !b.enableCalled_ && b.gameObject().activeInHierarchy()) {
        setEnableCalled(b, true);
        callHook(b, &Behaviour::onEnable, "onEnable");
    }
    // Tested again after onEnable, which may have disabled the behaviour. One that has already
    // started is only enabled again and never gets a second start().
    if (b.enableCalled_ && !b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        b.startSeq_ = nextStartSeq_++;
        if (inStartPhase_) {
            b.startDeferred_ = true;
            startsQueuedInPhase_.push_back(&b);
        } else {
            refreshStartable(b);
        }
    }
}

// Wakes an object and those below it, parents before children. A child that is switched off itself
// keeps its whole branch asleep, and nothing happens when a parent of g is inactive.
void Engine::activate(GameObject& g) {
    if (!g.activeInHierarchy()) return;
    for (std::size_t i = 0; i < g.components_.size(); ++i) {
        auto* b = asBehaviour(g.components_[i].get());
        if (b && !b->destroyPending_) wake(*b);
    }
    // By index: a hook may reparent, and copying the list would allocate on every switch.
    for (std::size_t i = 0; i < g.transform_->children_.size(); ++i) {
        GameObject& cg = g.transform_->children_[i]->gameObject();
        if (cg.activeSelf_) activate(cg);
    }
}

// Mirrors activate, with one addition: the routines of each behaviour are stopped, even if the
// behaviour was disabled. They do not resume when the object comes back.
void Engine::deactivate(GameObject& g) {
    for (std::size_t i = 0; i < g.components_.size(); ++i) {
        auto* b = asBehaviour(g.components_[i].get());
        if (!b) continue;
        if (b->enableCalled_) {
            setEnableCalled(*b, false);
            callHook(*b, &Behaviour::onDisable, "onDisable");
        }
        stopRoutines(*b);
    }
    for (std::size_t i = 0; i < g.transform_->children_.size(); ++i) {
        GameObject& cg = g.transform_->children_[i]->gameObject();
        if (cg.activeSelf_) deactivate(cg);
    }
}

void Engine::onActivationChanged(GameObject& g, bool nowActive) {
    // During a build no hooks run. The end of the BuildScope looks at the activity each object has
    // by then.
    if (buildDepth_ > 0) return;
    if (nowActive)
        activate(g);
    else
        deactivate(g);
}

// Waiting starts are updated even during a build or on an inactive object; only the hooks depend
// on those.
void Engine::onBehaviourEnabledChanged(Behaviour& b) {
    refreshStartable(b);
    if (buildDepth_ > 0 || !b.gameObject().activeInHierarchy()) return;
    if (b.enabled_) {
        wake(b);
    } else if (b.enableCalled_) {
        setEnableCalled(b, false);
        callHook(b, &Behaviour::onDisable, "onDisable");
    }
}

// Marks the object now and leaves the removal to applyDestroys, so pointers held by code still
// running stay usable until then. Null and repeated requests are ignored.
void Engine::destroy(Object* o, float delay) {
    if (!o || o->destroyPending_) return;
    if (dynamic_cast<Transform*>(o)) {
        Log::error("Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    if (delay > 0) {
        // A delayed object stays unmarked and fully alive until its time: a delay of 2 requested
        // at time 3 is carried out by the first pass with time at 5 or later.
        pendingDestroys_.push_back({o, time_.time + delay});
        return;
    }
    o->destroyPending_ = true;
    auto* c = dynamic_cast<Component*>(o);
    if (!c) ++detail::g_destroyMarks;
    if (c && (c->tracked_ & (1u << kRendererList))) listChanged(*c, kRendererList);
    // A due time of 0 means the next pass, whatever the clock shows.
    pendingDestroys_.push_back({o, 0});
}

// Each round takes the requests that are due and leaves the delayed ones queued. The round limit
// keeps onDestroy handlers that go on requesting destroys from holding the frame forever; what is
// left waits for the next pass.
void Engine::applyDestroys() {
    // Destroys requested by onDestroy handlers are applied in the same pass.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<Object*> now;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroys_) {
            if (p.due > 0 && p.due > time_.time) {
                later.push_back(p);
                continue;
            }
            now.push_back(p.obj);
        }
        pendingDestroys_ = std::move(later);
        if (now.empty()) return;
        // Delayed destroys may refer to objects that went away meanwhile: check liveness by
        // walking the owned objects.
        for (Object* o : now) {
            bool found = false;
            for (GameObject* g : objectOrder_) {
                if (g == o) {
                    found = true;
                    break;
                }
                for (auto& c : g->components_)
                    if (c.get() == o) {
                        found = true;
                        break;
                    }
                if (found) break;
            }
            if (!found) continue;
            o->destroyPending_ = true;
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                ++detail::g_destroyMarks;
                reallyDestroy(*g);
            } else {
                reallyDestroy(*static_cast<Component*>(o));
            }
        }
    }
}

// Removes the raw pointers the engine holds to a component. It must run while the component is
// still attached and its keys are unchanged, because the sorted lists find their entries by those
// keys.
void Engine::forgetComponent(Component& c) {
    if (auto* b = asBehaviour(&c)) {
        stopRoutines(*b);
        cancelInvoke(*b, {});
        std::erase(behaviours_, b);
        std::erase(newBehaviours_, b);
    }
    if (auto* b = asBehaviour(&c)) {
        leaveRunning(*b);
        if (b->startWaiting_) startable_.erase(b->startSeq_, b);
        b->startWaiting_ = false;
        if (b->startDeferred_) std::erase(startsQueuedInPhase_, b);
        b->startDeferred_ = false;
        b->startQueued_ = false;
    }
    for (int l = 0; l < kActiveListCount; ++l)
        if (c.tracked_ & (1u << l)) activeLists_[l].erase(c.instanceId(), &c);
    // Cleared after the erasing so that a later change of activity cannot put the dying component
    // back into a list.
    c.tracked_ = 0;
    makeListRoom(c, false);
    if (!typeIndexes_.empty()) unindexComponent(c);
}

// Destroys a single component: onDisable if it was enabled, then onDestroy if it ever woke, then
// removal from the engine's lists. Erasing the unique_ptr frees it, so c must not be used after
// that.
void Engine::reallyDestroy(Component& c) {
    GameObject& g = c.gameObject();
    if (auto* b = asBehaviour(&c)) {
        if (b->enableCalled_) {
            setEnableCalled(*b, false);
            callHook(*b, &Behaviour::onDisable, "onDisable");
        }
        if (b->awoken_) callHook(*b, &Behaviour::onDestroy, "onDestroy");
    }
    forgetComponent(c);
    if (c.engineMarksBody()) {
        --g.bodyMarkers_;
        ++detail::g_bodyLinkVersion;
    }
    auto it = std::find_if(g.components_.begin(), g.components_.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != g.components_.end()) g.components_.erase(it);
    ++detail::g_componentVersion;
}

// Destroys a whole tree in passes, each finished for all objects before the next begins. During
// onDisable and onDestroy every object of the tree therefore still exists, and memory is freed
// only in the last loop.
void Engine::reallyDestroy(GameObject& root) {
    // Children first in the hooks' order? The original calls disable on the whole tree,
    // then destroy; we do the same, parent before children.
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        tree.push_back(&g);
        for (Transform* ch : g.transform_->children_) collect(ch->gameObject());
    };
    collect(root);
    ++detail::g_destroyMarks;
    for (GameObject* g : tree) {
        g->destroyPending_ = true;
        for (auto& c : g->components_) {
            c->destroyPending_ = true;
            auto* b = asBehaviour(c.get());
            if (b && b->enableCalled_) {
                setEnableCalled(*b, false);
                callHook(*b, &Behaviour::onDisable, "onDisable");
            }
        }
    }
    for (GameObject* g : tree)
        for (auto& c : g->components_) {
            auto* b = asBehaviour(c.get());
            if (b && b->awoken_) callHook(*b, &Behaviour::onDestroy, "onDestroy");
        }
    for (GameObject* g : tree)
        for (auto& c : g->components_) forgetComponent(*c);
    // The parent survives, so its child list must drop this root before the Transform is freed.
    if (Transform* p = root.transform_->parent_) {
        std::erase(p->children_, root.transform_);
        p->childrenChanged();
    }
    root.transform_->parent_ = nullptr;
    root.transform_->invalidate();
    root.refreshActive();
    ++detail::g_bodyLinkVersion;
    ++detail::g_componentVersion;
    for (GameObject* g : tree) {
        std::erase(objectOrder_, g);
        auto it = std::find_if(ownedObjects_.begin(), ownedObjects_.end(),
                               [&](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
        if (it != ownedObjects_.end()) {
            // Ownership is taken out of the vector before anything is freed, so destructors that
            // reach the engine find ownedObjects_ consistent. Components go before the object they
            // belong to.
            auto keep = std::move(*it);
            ownedObjects_.erase(it);
            keep->components_.clear();
        }
    }
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(std::string name, int buildIndex, SceneBuilder builder) {
    scenes_.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool Engine::hasScene(std::string_view name) const {
    return sceneByName(name) != nullptr;
}

// Sorted by build index; scenes with the same index keep the order of their registration.
std::vector<std::string> Engine::sceneNames() const {
    std::vector<const SceneEntry*> sorted;
    for (auto& s : scenes_) sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->index < b->index; });
    std::vector<std::string> names;
    for (auto* s : sorted) names.push_back(s->name);
    return names;
}

// Names and indexes are not checked for duplicates on registration. With two equal ones, the
// lookups return the scene registered first.
const Engine::SceneEntry* Engine::sceneByName(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}
const Engine::SceneEntry* Engine::sceneByIndex(int index) const {
    for (auto& s : scenes_)
        if (s.index == index) return &s;
    return nullptr;
}

// Only notes the request; the switch happens in endPhase, when no hook of the old scene is
// running. A second request before then replaces the first.
void Engine::loadScene(std::string_view name) {
    if (!sceneByName(name)) {
        Log::error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    pendingScene_ = std::string(name);
}

void Engine::loadScene(int buildIndex) {
    if (const auto* s = sceneByIndex(buildIndex))
        loadScene(s->name);
    else
        Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
}

// Returns an operation to poll. For an unknown scene it comes back already done, so a caller
// waiting for it is not stuck. Otherwise platformPhase advances it and applySceneLoad completes
// it.
std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!sceneByName(name)) {
        Log::error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the build settings");
        op->done_ = true;
        op->progress_ = 1;
        return op;
    }
    asyncLoads_.emplace_back(std::string(name), op);
    return op;
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int buildIndex) {
    if (const auto* s = sceneByIndex(buildIndex)) return loadSceneAsync(s->name);
    auto op = std::make_shared<AsyncOperation>();
    op->done_ = true;
    Log::error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return op;
}

// Switches at once instead of at the end of the frame, so objects of the old scene are gone when
// this returns, unless they are persistent.
void Engine::loadSceneNow(std::string_view name) {
    pendingScene_ = std::string(name);
    applySceneLoad();
}

// Replaces the active scene: tells the watcher, destroys the old objects, builds the new ones and
// completes the async operations that asked for it.
void Engine::applySceneLoad() {
    const SceneEntry* entry = sceneByName(pendingScene_);
    // Cleared before any hook or builder runs, so a load that one of them requests is kept for
    // later and not wiped out here.
    pendingScene_.clear();
    if (!entry) return;
    if (sceneWatcher_) sceneWatcher_(activeScene_, entry->name);
    // Everything that is not persistent goes, with its hooks.
    std::vector<GameObject*> doomed;
    // Only roots are listed, as their children go with them. The persistent_ flag therefore counts
    // on a root and does not save a child of a doomed parent.
    for (GameObject* g : objectOrder_)
        if (!g->transform_->parent_ && !g->persistent_ && !g->destroyPending_) doomed.push_back(g);
    for (GameObject* g : doomed) destroy(g, 0);
    // Applied here and not at the end of the frame, so that the old scene's onDestroy hooks finish
    // before the builder makes new objects.
    applyDestroys();
    // Raised before the build, because createObject stamps each new object with this number.
    ++sceneGen_;
    activeScene_ = entry->name;
    activeSceneIndex_ = entry->index;
    time_.timeSinceLevelLoad = 0;
    {
        BuildScope scope(*this);
        entry->builder();
    }
    std::vector<std::pair<std::string, std::shared_ptr<AsyncOperation>>> rest;
    for (auto& [name, op] : asyncLoads_) {
        // An operation still below 0.9 has not had its first frame yet, so it stays queued even if
        // it names this scene.
        if (name == entry->name && op->progress_ >= 0.9f) {
            op->progress_ = 1;
            op->done_ = true;
        } else {
            rest.emplace_back(name, op);
        }
    }
    asyncLoads_ = std::move(rest);
}

void Engine::registerTemplate(std::string path, TemplateBuilder builder) {
    if (templates_.find(path) != templates_.end()) {
        Log::error("template \"" + path + "\" is registered already; the first registration stays");
        return;
    }
    templates_.emplace(std::move(path), std::move(builder));
}

bool Engine::hasTemplate(std::string_view path) const {
    return templates_.find(path) != templates_.end();
}

// The copy is named after the last part of the path: "ui/Button" gives "Button(Clone)", and a path
// without a slash is used whole. Without an outer build, its awake and onEnable hooks have run by
// the time this returns. A missing template gives null.
GameObject* Engine::instantiate(std::string_view path, Transform* parent) {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        Log::error("template '" + std::string(path) + "' is missing or not an object template");
        return nullptr;
    }
    auto slash = path.rfind('/');
    std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
    GameObject* root;
    {
        BuildScope scope(*this);
        root = &createObject(base + "(Clone)");
        if (parent) root->transform().setParent(parent, false);
        it->second(*root);
    }
    return root;
}

GameObject* Engine::instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    // The outer scope keeps the build asleep until it stands in its place.
    BuildScope scope(*this);
    GameObject* root = instantiate(path, parent);
    if (root) {
        root->transform().setPosition(position);
        root->transform().setRotation(rotation);
    }
    return root;
}

// Applies to live behaviours of the type as well as to later ones, which look it up in
// onComponentAdded. The lists are only flagged here and sorted by the next phase that needs them,
// so this may be called from a hook.
void Engine::setExecutionOrder(std::string_view typeName, int priority) {
    executionOrder_[std::string(typeName)] = priority;
    for (auto* list : {&behaviours_, &newBehaviours_})
        for (Behaviour* b : *list)
            if (b->typeName() == typeName) b->priority_ = priority;
    behavioursDirty_ = true;
    runningRekey_ = true;
}

int Engine::executionOrder(std::string_view typeName) const {
    auto it = executionOrder_.find(typeName);
    return it == executionOrder_.end() ? 0 : it->second;
}

// Queues the message for the next platformPhase; whether the object exists is not looked at until
// then.
void Engine::postMessage(std::string objectName, std::string method, std::string arg) {
    messages_.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

// ---------------------------------------------------------------- Time facade

namespace Time {
float deltaTime() {
    return Engine::current().time().deltaTime;
}
float unscaledDeltaTime() {
    return Engine::current().time().unscaledDeltaTime;
}
float smoothDeltaTime() {
    return Engine::current().time().smoothDeltaTime;
}
// The clocks are kept as doubles and narrowed to float only on the way out, so the sums don't lose
// precision over a long run.
float time() {
    return float(Engine::current().time().time);
}
float unscaledTime() {
    return float(Engine::current().time().unscaledTime);
}
float realtimeSinceStartup() {
    return float(Engine::current().time().realtimeSinceStartup);
}
float timeSinceLevelLoad() {
    return float(Engine::current().time().timeSinceLevelLoad);
}
float timeScale() {
    return Engine::current().time().timeScale;
}
// Negative scales become 0, so scaled time never runs backwards. At 0 scaled clocks stand still
// and fixedPhase is skipped, while update goes on. The new scale applies from the next clocksPhase
// on.
void setTimeScale(float s) {
    Engine::current().time().timeScale = s < 0 ? 0 : s;
}
float fixedDeltaTime() {
    return Engine::current().time().fixedDeltaTime;
}
std::int64_t frameCount() {
    return Engine::current().time().frameCount;
}
// Stores the wish only; a step advances by the dt it is given, whatever this value is.
void setTargetFrameRate(int fps) {
    Engine::current().time().targetFrameRate = fps;
}
int targetFrameRate() {
    return Engine::current().time().targetFrameRate;
}
}  // namespace Time

}  // namespace engine
