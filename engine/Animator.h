#pragma once
// A small animation state machine. A controller, declared in code, holds parameters and,
// per layer, states and transitions; an Animator runs one controller on its object.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->addTrigger("popup");
//   c->addState("Initial", 1.0f, true).withTag("Initial");
//   c->addState("In", 0.5f).withBehaviour<MyStateBehaviour>();
//   c->addTransition("Initial", "In").onTrigger("popup");
//   c->addTransition("In", "Initial").afterExitTime(1.0f);
//   animator.setController(c);
//
// Transitions take no time. In one update a layer advances its state (firing the state's
// events and onStateUpdate), then takes at most one transition: any-state transitions first,
// then the current state's, each in declaration order. A state entered in an update starts
// advancing in the next one.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Enum.h"

namespace engine {

class Animator;

HF_ENUM(AnimatorParameterType, int, Float = 1, Int = 3, Bool = 4, Trigger = 9)
HF_ENUM(AnimatorUpdateMode, int, Normal, UnscaledTime)

struct AnimatorStateInfo {
    std::string name;
    std::string tag;
    float normalizedTime = 0;  // 1 per pass through the state; keeps growing
    float length = 0;          // seconds
    bool loop = false;
    bool isName(std::string_view n) const { return name == n; }
    bool isTag(std::string_view t) const { return tag == t; }
};

// Code attached to a state; each Animator makes its own instances.
class StateMachineBehaviour {
  public:
    virtual ~StateMachineBehaviour() = default;
    virtual void onStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    virtual void onStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    virtual void onStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
};

class AnimatorController {
  public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };

    using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

    struct State {
        std::string name;
        std::string tag;
        float length = 1.0f;  // seconds
        bool loop = false;
        float speed = 1.0f;
        std::vector<AnimationEvent> events;  // in time order
        std::vector<BehaviourFactory> behaviours;

        State& withTag(std::string t) {
            tag = std::move(t);
            return *this;
        }
        State& withSpeed(float s) {
            speed = s;
            return *this;
        }
        State& withEvent(float time, std::string method, MethodArg arg = {});
        template <typename T>
        State& withBehaviour(std::function<void(T&)> configure = {}) {
            behaviours.push_back([configure]() -> std::unique_ptr<StateMachineBehaviour> {
                auto b = std::make_unique<T>();
                if (configure) configure(*b);
                return b;
            });
            return *this;
        }
    };

    struct Condition {
        enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
        Mode mode;
        std::string parameter;
        float threshold = 0;
    };

    struct Transition {
        int from = -1;  // state index in the layer; -1: from any state
        int to = -1;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;             // normalized time of the source state
        bool canTransitionToSelf = false;  // any-state transitions only

        // A trigger is used up when the transition is taken.
        Transition& onTrigger(std::string p) { return add(Condition::Mode::If, std::move(p), 0); }
        Transition& ifTrue(std::string p) { return add(Condition::Mode::If, std::move(p), 0); }
        Transition& ifFalse(std::string p) { return add(Condition::Mode::IfNot, std::move(p), 0); }
        Transition& ifGreater(std::string p, float v) {
            return add(Condition::Mode::Greater, std::move(p), v);
        }
        Transition& ifLess(std::string p, float v) { return add(Condition::Mode::Less, std::move(p), v); }
        Transition& ifEquals(std::string p, int v) {
            return add(Condition::Mode::Equals, std::move(p), float(v));
        }
        Transition& ifNotEqual(std::string p, int v) {
            return add(Condition::Mode::NotEqual, std::move(p), float(v));
        }
        Transition& afterExitTime(float normalized = 1.0f) {
            hasExitTime = true;
            exitTime = normalized;
            return *this;
        }
        Transition& toSelf(bool allowed = true) {
            canTransitionToSelf = allowed;
            return *this;
        }

      private:
        Transition& add(Condition::Mode m, std::string p, float v) {
            conditions.push_back({m, std::move(p), v});
            return *this;
        }
    };

    struct Layer {
        std::string name;
        std::deque<State> states;  // deque: references handed out stay valid
        std::deque<Transition> transitions;
        int defaultState = 0;
        int stateIndex(std::string_view n) const;
    };

    explicit AnimatorController(std::string name = {});

    const std::string& name() const { return name_; }

    void addBool(std::string name, bool value = false);
    void addTrigger(std::string name);
    void addInt(std::string name, int value = 0);
    void addFloat(std::string name, float value = 0);
    const std::vector<Parameter>& parameters() const { return parameters_; }
    int parameterIndex(std::string_view name) const;

    // Layer 0 ("Base Layer") always exists.
    int addLayer(std::string name);
    int layerCount() const { return int(layers_.size()); }
    const Layer& layer(int i) const { return layers_[std::size_t(i)]; }

    // The first state of a layer is its default state.
    State& addState(std::string name, float length = 1.0f, bool loop = false, int layer = 0);
    void setDefaultState(std::string_view name, int layer = 0);
    // Unknown state names are programmer errors: asserted, and the transition never fires.
    Transition& addTransition(std::string_view from, std::string_view to, int layer = 0);
    Transition& addAnyStateTransition(std::string_view to, int layer = 0);

  private:
    Layer& layerAt(int i);

    std::string name_;
    std::vector<Parameter> parameters_;
    std::deque<Layer> layers_;
};

class Animator : public Behaviour {
    HF_COMPONENT(Animator, Behaviour)
    Animator();
    ~Animator() override;

    // Makes this animator's own behaviour instances and starts over in the default states.
    void setController(std::shared_ptr<const AnimatorController> c);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;
    // Switching off starts the machine over (states and parameters) unless this is set.
    bool keepStateOnDisable = false;

    // Unknown parameters log a warning and change nothing.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int v);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Before the first update: the default state at time 0.
    AnimatorStateInfo currentState(int layer = 0) const;
    int layerCount() const;

    // Forces a state at once (exit and enter callbacks run); false when there is none.
    bool play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    // Advances by dt seconds now, whatever the update mode and enabled flag. The frame hook
    // update() stays visible beside it.
    using Behaviour::update;
    void update(float dt);
    // Back to the default states and parameter values, without callbacks.
    void rebind();

    template <typename T>
    T* getBehaviour() const {
        for (const auto& l : layers_)
            for (const auto& perState : l.behaviours)
                for (const auto& b : perState)
                    if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getBehaviours() const {
        std::vector<T*> out;
        for (const auto& l : layers_)
            for (const auto& perState : l.behaviours)
                for (const auto& b : perState)
                    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    void onDisable() override;
    std::uint8_t engineLists() const override;
    void engineAnimate(float scaledDt, float unscaledDt) override;

  private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int current = -1;  // -1: not entered yet
        double time = 0;
        bool inclusive = true;
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
    };
    Value* param(std::string_view name, AnimatorParameterType want, const char* op);
    const Value* param(std::string_view name) const;
    AnimatorStateInfo info(int layer) const;
    void enter(int layer, int state, double time);
    void exit(int layer);
    bool conditionsHold(const AnimatorController::Transition& t) const;
    bool takeTransition(int layer);
    void resetRuns();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<LayerRun> layers_;
    std::uint64_t epoch_ = 0;  // changes when the machine is restarted or forced
    int updating_ = 0;
    std::vector<std::vector<LayerRun>> retired_;  // swapped out during a callback
};

}  // namespace engine
