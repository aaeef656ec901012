#pragma once
// The engine: owns every object, the simulated clocks and the services, and runs the
// frame in fixed phases (see docs/architecture.md).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/ActiveList.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"

namespace engine {

class IFileSystem;

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
    WindowsEditor,
    OSXEditor
};

// The platform's name as the stores and services spell it ("Android", "LinuxPlayer", ...).
const char* RuntimePlatformName(RuntimePlatform platform);

struct EngineConfig {
    float frameDelta = 0.02f;  // seconds per frame for runFrames/runSeconds
    float fixedDelta = 0.02f;  // seconds per physics step
    int maxFixedStepsPerFrame = 8;
    std::uint64_t seed = 1;
    std::int64_t utcStartSeconds = 1767225600;  // 2026-01-01T00:00:00Z
    int timeZoneOffsetMinutes = 0;
    std::filesystem::path persistentDataPath;  // empty: a fresh temporary folder
    std::filesystem::path dataPath;
    std::filesystem::path temporaryCachePath;
    std::filesystem::path resourcesPath;  // empty: the shipped resources beside the program
    int screenWidth = 1920;
    int screenHeight = 1080;
    float screenDpi = 320.0f;
    RuntimePlatform platform = RuntimePlatform::Android;
    bool debugBuild = false;
    std::shared_ptr<IFileSystem> fileSystem;  // empty: the operating system's files
    // Inspection: the data folders are neither created nor written to.
    bool readOnlyData = false;
};

// A service of the engine, created on first use; the engine calls its phase hooks in
// creation order. The phase hooks left as they are here tell the engine, on their first call,
// that this service has none, and are not called again.
class Service {
  public:
    virtual ~Service() = default;
    virtual void platformPhase() { lacks_ |= 1u << kPlatformPhase; }
    virtual void inputPhase() { lacks_ |= 1u << kInputPhase; }
    virtual void fixedStep() { lacks_ |= 1u << kFixedPhase; }
    virtual void animationPhase(float scaledDt, float unscaledDt) {
        (void)scaledDt;
        (void)unscaledDt;
        lacks_ |= 1u << kAnimationPhase;
    }
    virtual void renderPhase() { lacks_ |= 1u << kRenderPhase; }
    virtual void endOfFrame() { lacks_ |= 1u << kEndPhase; }
    virtual void shutdown() {}

  private:
    friend class Engine;
    enum Phase {
        kPlatformPhase,
        kInputPhase,
        kFixedPhase,
        kAnimationPhase,
        kRenderPhase,
        kEndPhase,
        kPhaseCount
    };
    std::uint8_t lacks_ = 0;  // a bit per phase
};

using SceneBuilder = std::function<void()>;
using TemplateBuilder = std::function<void(GameObject& root)>;

class AsyncOperation {
  public:
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    bool allowSceneActivation = true;

  private:
    friend class Engine;
    bool done_ = false;
    float progress_ = 0.0f;
};

struct TimeState {
    float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 0;
    double time = 0, unscaledTime = 0, realtimeSinceStartup = 0, timeSinceLevelLoad = 0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    std::int64_t frameCount = 0;
    int targetFrameRate = -1;
    double utcSeconds = 0;
    bool inFixedStep = false;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool hasCurrent();

    const EngineConfig& config() const { return config_; }
    // The files the engine's stores read and write.
    IFileSystem& fileSystem() const { return *config_.fileSystem; }

    // ---- stepping
    void step(float dt);
    void step() { step(config_.frameDelta); }
    // Inside step(): what a frame's hooks do ends with its end-of-frame phase.
    bool stepping() const { return stepping_; }
    void runFrames(int n);
    void runSeconds(double s);
    bool runUntil(const std::function<bool()>& pred, int maxFrames);
    // Application pause and focus reports, delivered in the next platform phase.
    void pauseApp() { pendingPause_.push_back(true); }
    void resumeApp() { pendingPause_.push_back(false); }
    void setFocus(bool focused) { pendingFocus_.push_back(focused); }
    // Real time and UTC jump without a frame (the app was in the background).
    void stall(double seconds);
    void advanceUtc(double seconds) { time_.utcSeconds += seconds; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Rng& rng() { return rng_; }

    // ---- services
    // Looked up by a slot number per service type (no type-name compare on the way).
    template <typename S>
    S& service() {
        const std::size_t slot = serviceSlot<S>();
        if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<S&>(*serviceSlots_[slot]);
        auto s = std::make_unique<S>();
        S& ref = *s;
        services_.emplace(std::type_index(typeid(S)), std::move(s));
        serviceOrder_.push_back(&ref);
        for (auto& list : phaseServices_) list.push_back(&ref);
        if (serviceSlots_.size() <= slot) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = &ref;
        return ref;
    }
    template <typename S>
    S* findService() {
        const std::size_t slot = serviceSlot<S>();
        return slot < serviceSlots_.size() ? static_cast<S*>(serviceSlots_[slot]) : nullptr;
    }

    // ---- scenes and templates
    void registerScene(std::string name, int buildIndex, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // The registered scenes' names, in build order.
    std::vector<std::string> sceneNames() const;
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeSceneIndex_; }
    std::uint64_t sceneGeneration() const { return sceneGen_; }
    // Loads the scene at once (start-up and tests); the frame's end does the same.
    void loadSceneNow(std::string_view name);
    // Told as each scene load is applied, before the old scene goes: (old name, new name).
    using SceneChangeWatcher = std::function<void(const std::string& from, const std::string& to)>;
    void setSceneChangeWatcher(SceneChangeWatcher watcher) { sceneWatcher_ = std::move(watcher); }

    // A name is taken once: a second registration is refused with an error and the first stays.
    void registerTemplate(std::string path, TemplateBuilder builder);
    bool hasTemplate(std::string_view path) const;
    // Builds the template under the parent; the root is named "<last segment>(Clone)".
    GameObject* instantiate(std::string_view path, Transform* parent = nullptr);
    GameObject* instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // Hooks of a type run after lower numbers (default 0).
    void setExecutionOrder(std::string_view typeName, int priority);
    int executionOrder(std::string_view typeName) const;

    // While building, wake-ups wait until the whole scene or template is made.
    class BuildScope {
      public:
        explicit BuildScope(Engine& e);
        ~BuildScope();

      private:
        Engine& e_;
    };

    // ---- objects
    GameObject& createObject(std::string name);
    const std::vector<GameObject*>& objects() const { return objectOrder_; }
    // Component types are answered from a list of that type's components kept by the engine
    // (made at the first search, in the order a walk over the objects finds them).
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const {
        if constexpr (std::is_base_of_v<Component, T>) {
            for (Component* c : typeIndex<T>().members)
                if (includeInactive || c->gameObject().activeInHierarchy()) return static_cast<T*>(c);
        } else {
            for (GameObject* g : objectOrder_) {
                if ((!includeInactive && !g->activeInHierarchy())) continue;
                if (T* t = g->getComponent<T>()) return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        if constexpr (std::is_base_of_v<Component, T>) {
            for (Component* c : typeIndex<T>().members)
                if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(static_cast<T*>(c));
        } else {
            for (GameObject* g : objectOrder_) {
                if ((!includeInactive && !g->activeInHierarchy())) continue;
                for (T* t : g->getComponents<T>()) out.push_back(t);
            }
        }
        return out;
    }
    void destroy(Object* o, float delay);

    // ---- named messages to receiver objects found by object name (plug-in answers)
    void postMessage(std::string objectName, std::string method, std::string arg);

    // ---- calls by name and routines (used by Behaviour)
    void scheduleInvoke(Behaviour& b, std::string_view method, float delay, float repeat);
    void cancelInvoke(const Behaviour& b, std::string_view method);  // empty: all
    bool isInvoking(const Behaviour& b, std::string_view method) const;
    RoutineId startRoutine(Behaviour& b, Routine r, std::string_view name);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Behaviour& b);
    std::size_t routineCount(const Behaviour& b) const;
    std::size_t routineCount() const { return routines_.size(); }

    // ---- lifecycle (used by GameObject and Behaviour)
    void onComponentAdded(Component& c);
    void onActivationChanged(GameObject& g, bool nowActive);
    void onBehaviourEnabledChanged(Behaviour& b);
    void callHook(Behaviour& b, void (Behaviour::*hook)(), const char* hookName);

    // ---- components on active objects, by creation (used by the engine's own walks)
    enum ActiveListId { kAnimatedList, kRendererList, kColliderList, kActiveListCount };
    using ComponentList = ActiveList<std::uint64_t, Component>;
    // The component joins the list while its object is active in the hierarchy.
    void track(Component& c, ActiveListId list);
    // Out of the list until tracked again (a source that stopped playing has nothing to animate).
    void untrack(Component& c, ActiveListId list);
    ComponentList& activeList(ActiveListId list) { return activeLists_[list]; }
    void onObjectActiveChanged(GameObject& g);
    // A component joined or left one of the lists (the render system hears of its renderers).
    void listChanged(Component& c, int list);

  private:
    // The live components of one type and its subtypes, by object creation then component order.
    struct TypeIndex {
        bool (*matches)(const Component&);
        std::vector<Component*> members;
    };
    template <typename T>
    const TypeIndex& typeIndex() const {
        static const std::size_t slot = nextTypeIndexSlot_++;
        if (slot < typeIndexSlots_.size() && typeIndexSlots_[slot]) return *typeIndexSlots_[slot];
        return makeTypeIndex(slot, [](const Component& c) { return c.is<T>(); });
    }
    const TypeIndex& makeTypeIndex(std::size_t slot, bool (*matches)(const Component&)) const;
    void indexComponent(Component& c);
    void unindexComponent(const Component& c);
    static inline std::size_t nextTypeIndexSlot_ = 0;
    mutable std::vector<std::unique_ptr<TypeIndex>> typeIndexes_;  // in the order made
    mutable std::vector<TypeIndex*> typeIndexSlots_;               // by slot; null: none made

    struct RoutineEntry;
    struct TimedCall {
        Ref<Behaviour> target;
        const Behaviour* owner;
        const MethodInvoker* method;  // from the type's method table: the name is kept once
        double due;
        float repeat;
        std::int64_t frameScheduled;
        std::uint64_t seq;
    };
    struct TimedCallLater {
        bool operator()(const TimedCall& a, const TimedCall& b) const;
    };
    struct PendingDestroy {
        Object* obj;
        double due;
    };
    struct SceneEntry {
        std::string name;
        int index;
        SceneBuilder builder;
    };

    void clocksPhase(float dt);
    void platformPhase();
    void startPhase();
    void fixedPhase();
    // The update (0), lateUpdate (1) or fixedUpdate (2) walk.
    template <int Hook>
    void runningPhase();
    void routinePhase(RoutineWait::Kind kind);
    void timedCallPhase();
    void animationPhase();
    void renderPhase();
    void endPhase();
    void applyDestroys();
    void applySceneLoad();
    void mergeNewBehaviours();
    void activate(GameObject& g);
    void deactivate(GameObject& g);
    void wake(Behaviour& b);
    void reallyDestroy(GameObject& g);
    void reallyDestroy(Component& c);
    void forgetComponent(Component& c);
    void resumeRoutine(RoutineEntry& r);
    const SceneEntry* sceneByName(std::string_view name) const;
    const SceneEntry* sceneByIndex(int index) const;
    void deliverPause(bool paused);
    void deliverFocus(bool focused);
    void deliverMessages();
    template <typename F>
    static void guarded(Behaviour& b, const char* hookName, F&& call);
    void joinRunning(Behaviour& b);
    void leaveRunning(Behaviour& b);
    void setEnableCalled(Behaviour& b, bool on);
    void refreshStartable(Behaviour& b);

    EngineConfig config_;
    TimeState time_;
    Rng rng_;
    Engine* previous_ = nullptr;
    bool tempPersistent_ = false;

    std::map<std::type_index, std::unique_ptr<Service>> services_;
    std::vector<Service*> serviceOrder_;
    std::vector<Service*> serviceSlots_;  // by serviceSlot<S>(); null: none made
    // Per phase, the services in creation order less those found to lack that phase's hook.
    std::vector<Service*> phaseServices_[Service::kPhaseCount];
    int phaseDepth_[Service::kPhaseCount] = {};
    template <typename F>
    void servicePhase(int phase, F&& call);
    static inline std::size_t nextServiceSlot_ = 0;
    template <typename S>
    static std::size_t serviceSlot() {
        static const std::size_t slot = nextServiceSlot_++;
        return slot;
    }

    std::vector<std::unique_ptr<GameObject>> ownedObjects_;
    std::vector<GameObject*> objectOrder_;
    std::uint64_t nextObjectSeq_ = 1;
    std::uint64_t nextComponentSeq_ = 1;

    std::vector<Behaviour*> behaviours_;  // execution order
    std::vector<Behaviour*> newBehaviours_;
    bool behavioursDirty_ = false;
    // Behaviours waiting for their first start whose object is active and that are enabled, in
    // queueing order; one switched off leaves and comes back at its place when switched on.
    ActiveList<std::uint64_t, Behaviour> startable_;
    std::vector<Behaviour*> startsQueuedInPhase_;  // they start from the next frame on
    std::uint64_t nextStartSeq_ = 1;
    bool inStartPhase_ = false;
    ComponentList activeLists_[kActiveListCount];
    std::size_t possibleMembers_[kActiveListCount] = {};  // live components of the kinds that join each
    void makeListRoom(const Component& c, bool added);
    // Started behaviours whose onEnable ran, in execution order: what the frame hooks walk. One
    // list per hook (update, lateUpdate, fixedUpdate); a behaviour found to lack a hook leaves
    // that hook's list, so a walk touches only behaviours that do something in it.
    static constexpr int kRunningHooks = 3;
    ActiveList<ExecKey, Behaviour> running_[kRunningHooks];
    bool runningRekey_ = false;
    std::map<std::string, int, std::less<>> executionOrder_;

    int buildDepth_ = 0;
    std::vector<Ref<GameObject>> builtObjects_;

    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<SceneEntry> scenes_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::string activeScene_;
    int activeSceneIndex_ = -1;
    std::uint64_t sceneGen_ = 0;
    std::string pendingScene_;
    SceneChangeWatcher sceneWatcher_;
    std::vector<std::pair<std::string, std::shared_ptr<AsyncOperation>>> asyncLoads_;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId nextRoutineId_ = 1;
    std::vector<TimedCall> timedCalls_;     // a heap, earliest on top
    std::vector<TimedCall> timedDeferred_;  // drained calls waiting for the next frame
    std::uint64_t nextTimedSeq_ = 1;

    struct Message {
        std::string object, method, arg;
    };
    std::vector<Message> messages_;
    std::vector<bool> pendingPause_;
    std::vector<bool> pendingFocus_;
    bool quitRequested_ = false;
    bool inEndPhase_ = false;
    bool stepping_ = false;
    double fixedAccumulator_ = 0;
};

// Engine-style facades over the current engine.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float smoothDeltaTime();
float time();
float unscaledTime();
float realtimeSinceStartup();
float timeSinceLevelLoad();
float timeScale();
void setTimeScale(float s);
float fixedDeltaTime();
std::int64_t frameCount();
void setTargetFrameRate(int fps);
int targetFrameRate();
}  // namespace Time

}  // namespace engine
