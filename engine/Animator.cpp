/*
 * Runs layered state machines for game objects: AnimatorController holds the shared definition,
 * and Animator holds one object's values, clocks and behaviour instances. An update() moves a
 * layer's clock, sends the events it passed, runs onStateUpdate, then lets takeTransition() change
 * state through exit() and enter(). Callbacks may call back into the animator, so rebind(), play()
 * and setController() change epoch_, and loops that see a new epoch_ stop. Build the controller
 * fully before setController(), because values and behaviour lists are sized from it and later
 * indexed by its positions.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/Log.h"

namespace engine {

using Mode = AnimatorController::Condition::Mode;

// ---------------------------------------------------------------- AnimatorController

AnimatorController::State& AnimatorController::State::withEvent(float time, std::string method,
                                                                MethodArg arg) {
    AnimationEvent e{time, std::move(method), std::move(arg)};
    // upper_bound puts a new event after those with the same time, so equal times keep the order
    // of the calls. With events at 0.2 and 0.5, another at 0.5 goes to the end.
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
    return *this;
}

int AnimatorController::Layer::stateIndex(std::string_view n) const {
    // The first match wins. Transitions and defaultState store this index, so states may be
    // appended but not reordered or removed.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {
    layers_.push_back(Layer{"Base Layer", {}, {}, 0});
}

void AnimatorController::addBool(std::string name, bool value) {
    parameters_.push_back({std::move(name), AnimatorParameterType::Bool, 0, 0, value});
}
void AnimatorController::addTrigger(std::string name) {
    parameters_.push_back({std::move(name), AnimatorParameterType::Trigger, 0, 0, false});
}
void AnimatorController::addInt(std::string name, int value) {
    parameters_.push_back({std::move(name), AnimatorParameterType::Int, float(value), value, false});
}
void AnimatorController::addFloat(std::string name, float value) {
    // Numbers are kept as both float and int, so either getter can read them: 2.7 also stores the
    // integer 2.
    parameters_.push_back({std::move(name), AnimatorParameterType::Float, value, int(value), false});
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

int AnimatorController::addLayer(std::string name) {
    layers_.push_back(Layer{std::move(name), {}, {}, 0});
    return int(layers_.size()) - 1;
}

AnimatorController::Layer& AnimatorController::layerAt(int i) {
    assert(i >= 0 && std::size_t(i) < layers_.size() && "no such animator layer");
    // With asserts off, a bad index falls to the nearest layer: with two layers, 5 becomes 1 and
    // -3 becomes 0. This needs at least one layer, which the constructor adds.
    return layers_[std::size_t(std::clamp(i, 0, int(layers_.size()) - 1))];
}

AnimatorController::State& AnimatorController::addState(std::string name, float length, bool loop,
                                                        int layer) {
    Layer& l = layerAt(layer);
    assert(l.stateIndex(name) < 0 && "animator state declared twice");
    State s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    l.states.push_back(std::move(s));
    return l.states.back();
}

void AnimatorController::setDefaultState(std::string_view name, int layer) {
    Layer& l = layerAt(layer);
    int i = l.stateIndex(name);
    assert(i >= 0 && "no such animator state");
    // An unknown name leaves the earlier default in place, so the index stays usable.
    if (i >= 0) l.defaultState = i;
}

AnimatorController::Transition& AnimatorController::addTransition(std::string_view from, std::string_view to,
                                                                  int layer) {
    Layer& l = layerAt(layer);
    Transition t;
    t.from = l.stateIndex(from);
    t.to = l.stateIndex(to);
    assert(t.from >= 0 && t.to >= 0 && "transition between unknown animator states");
    // Both ends are overwritten when either lookup fails. A failed from alone would be -1, which
    // means any state, so -2 is used: it matches neither that marker nor a real index.
    if (t.from < 0 || t.to < 0) t.from = -2, t.to = -1;  // never taken
    l.transitions.push_back(std::move(t));
    return l.transitions.back();
}

AnimatorController::Transition& AnimatorController::addAnyStateTransition(std::string_view to, int layer) {
    Layer& l = layerAt(layer);
    Transition t;
    t.from = -1;
    // An unknown target leaves -1 here, which ready() in takeTransition() rejects.
    t.to = l.stateIndex(to);
    assert(t.to >= 0 && "transition to an unknown animator state");
    l.transitions.push_back(std::move(t));
    return l.transitions.back();
}

// ---------------------------------------------------------------- Animator

namespace {

// Bools and triggers share Value::b, while ints and floats are stored as a pair, so param() only
// checks which of the two groups a type is in.
bool isBoolKind(AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

// Stops exceptions from a behaviour callback here, so the state's other behaviours still run and
// update() and play() reach the line that lowers updating_.
template <typename F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::exception(std::string("StateMachineBehaviour.") + what + ": " + e.what());
    } catch (...) {
        Log::exception(std::string("StateMachineBehaviour.") + what + ": unknown exception");
    }
}

}  // namespace

Animator::Animator() {
    registerAnimated();
}
Animator::~Animator() = default;

// Moving layers_ into retired_ hands over its buffer, so references to runs and behaviours held
// further up the stack stay valid until updating_ is back at 0. A null controller leaves the
// animator idle.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    // A state behaviour may swap the controller from its own callback: keep it alive.
    if (updating_ > 0) retired_.push_back(std::move(layers_));
    layers_.clear();
    controller_ = std::move(c);
    // Raised here as well as in rebind(), so that the null path also stops running loops.
    ++epoch_;
    if (!controller_) {
        values_.clear();
        return;
    }
    layers_.resize(std::size_t(controller_->layerCount()));
    for (int l = 0; l < controller_->layerCount(); ++l) {
        const auto& def = controller_->layer(l);
        auto& run = layers_[std::size_t(l)];
        // Each state gets a list, even an empty one, because enter() and exit() index by state
        // number.
        run.behaviours.resize(def.states.size());
        for (std::size_t s = 0; s < def.states.size(); ++s)
            for (const auto& make : def.states[s].behaviours) run.behaviours[s].push_back(make());
    }
    rebind();
}

// Behaviour instances are kept, along with whatever they store. With current at -1, the next
// update enters the default state and calls onStateEnter again.
void Animator::rebind() {
    ++epoch_;
    values_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->parameters())
        values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    for (auto& run : layers_) {
        run.current = -1;
        run.time = 0;
        run.inclusive = true;
    }
}

// Lookup for the setters: an unknown name or a type from the other group logs a warning and gives
// null, so the caller writes nothing.
Animator::Value* Animator::param(std::string_view name, AnimatorParameterType want, const char* op) {
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0) {
        Log::warning(std::string(op) + ": Parameter '" + std::string(name) + "' does not exist. (" +
                     gameObject().name() + ")");
        return nullptr;
    }
    AnimatorParameterType have = controller_->parameters()[std::size_t(i)].type;
    if (isBoolKind(have) != isBoolKind(want)) {
        Log::warning(std::string(op) + ": Parameter '" + std::string(name) + "' is a " + engine::name(have) +
                     ". (" + gameObject().name() + ")");
        return nullptr;
    }
    return &values_[std::size_t(i)];
}

// Lookup for the getters: it neither warns nor checks the type, and an unknown name reads as false
// or 0.
const Animator::Value* Animator::param(std::string_view name) const {
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    return i < 0 ? nullptr : &values_[std::size_t(i)];
}

void Animator::setTrigger(std::string_view name) {
    if (Value* v = param(name, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Value* v = param(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->b = false;
}
void Animator::setBool(std::string_view name, bool b) {
    if (Value* v = param(name, AnimatorParameterType::Bool, "SetBool")) v->b = b;
}
bool Animator::getBool(std::string_view name) const {
    const Value* v = param(name);
    return v && v->b;
}
void Animator::setInteger(std::string_view name, int i) {
    if (Value* v = param(name, AnimatorParameterType::Int, "SetInteger")) v->i = i, v->f = float(i);
}
int Animator::getInteger(std::string_view name) const {
    const Value* v = param(name);
    return v ? v->i : 0;
}
void Animator::setFloat(std::string_view name, float f) {
    if (Value* v = param(name, AnimatorParameterType::Float, "SetFloat")) v->f = f, v->i = int(f);
}
float Animator::getFloat(std::string_view name) const {
    const Value* v = param(name);
    return v ? v->f : 0.0f;
}
bool Animator::hasParameter(std::string_view name) const {
    return controller_ && controller_->parameterIndex(name) >= 0;
}

int Animator::layerCount() const {
    return controller_ ? controller_->layerCount() : 0;
}

// The result holds copies of the strings, so it outlives a controller swap. A bad layer or one
// without states gives an empty info.
AnimatorStateInfo Animator::info(int layer) const {
    if (!controller_ || layer < 0 || layer >= controller_->layerCount()) return {};
    const auto& def = controller_->layer(layer);
    if (def.states.empty()) return {};
    const LayerRun& run = layers_[std::size_t(layer)];
    const int idx = run.current < 0 ? def.defaultState : run.current;
    const auto& st = def.states[std::size_t(idx)];
    AnimatorStateInfo out{st.name, st.tag, 0.0f, st.length, st.loop};
    // 0.75 s into a 0.5 s state gives 1.5. A state without length counts as finished, which also
    // avoids dividing by zero.
    if (run.current >= 0) out.normalizedTime = st.length > 0 ? float(run.time / double(st.length)) : 1.0f;
    return out;
}

AnimatorStateInfo Animator::currentState(int layer) const {
    return info(layer);
}

// The run is set before the callbacks, so a behaviour that asks for currentState() sees the new
// state.
void Animator::enter(int layer, int state, double time) {
    LayerRun& run = layers_[std::size_t(layer)];
    run.current = state;
    run.time = time;
    run.inclusive = true;
    const std::uint64_t epoch = epoch_;
    const AnimatorStateInfo si = info(layer);
    auto& list = run.behaviours[std::size_t(state)];
    // Once a callback has restarted or redirected the machine, the remaining behaviours are
    // skipped, as this state may no longer be current.
    for (std::size_t i = 0; i < list.size() && epoch_ == epoch; ++i)
        guarded("onStateEnter", [&] { list[i]->onStateEnter(*this, si, layer); });
}

// run.current is left as it is, so callbacks still see the state being left; enter() replaces it
// afterwards. Before the first state is entered there is nothing to exit.
void Animator::exit(int layer) {
    LayerRun& run = layers_[std::size_t(layer)];
    if (run.current < 0) return;
    const std::uint64_t epoch = epoch_;
    const AnimatorStateInfo si = info(layer);
    auto& list = run.behaviours[std::size_t(run.current)];
    for (std::size_t i = 0; i < list.size() && epoch_ == epoch; ++i)
        guarded("onStateExit", [&] { list[i]->onStateExit(*this, si, layer); });
}

// All conditions must hold, so an empty list passes. An unknown parameter blocks the transition,
// even for IfNot.
bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        int i = controller_->parameterIndex(c.parameter);
        if (i < 0) return false;
        const Value& v = values_[std::size_t(i)];
        // An Int parameter is compared by its integer: after setFloat() with 2.7 it counts as 2,
        // so Equals 2 holds.
        const bool isInt = controller_->parameters()[std::size_t(i)].type == AnimatorParameterType::Int;
        const float num = isInt ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case Mode::If:
                ok = v.b;
                break;
            case Mode::IfNot:
                ok = !v.b;
                break;
            case Mode::Greater:
                ok = num > c.threshold;
                break;
            case Mode::Less:
                ok = num < c.threshold;
                break;
            case Mode::Equals:
                ok = num == c.threshold;
                break;
            case Mode::NotEqual:
                ok = num != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Needs an entered state, because run.current is used as an index.
bool Animator::takeTransition(int layer) {
    const auto& def = controller_->layer(layer);
    LayerRun& run = layers_[std::size_t(layer)];
    const auto& st = def.states[std::size_t(run.current)];
    auto ready = [&](const AnimatorController::Transition& t) {
        if (t.to < 0 || !conditionsHold(t)) return false;
        if (!t.hasExitTime) return true;
        // Exit time is compared in seconds: exitTime 1.5 on a 2 s state is ready from 3 s, less a
        // small slack for rounding. The clock is not wrapped for looping states, so an exit time
        // once reached stays reached.
        return st.length <= 0 || run.time + detail::kTimeSlack >= double(t.exitTime) * double(st.length);
    };
    const AnimatorController::Transition* chosen = nullptr;
    // The current state is skipped as a target unless allowed; otherwise a condition that stays
    // true would restart it on every update.
    for (const auto& t : def.transitions)
        if (t.from == -1 && (t.to != run.current || t.canTransitionToSelf) && ready(t)) {
            chosen = &t;
            break;
        }
    if (!chosen)
        for (const auto& t : def.transitions)
            if (t.from == run.current && ready(t)) {
                chosen = &t;
                break;
            }
    if (!chosen) return false;
    // Triggers are cleared before the callbacks, so one set again in onStateExit or onStateEnter
    // survives for the next check. Triggers of transitions that were not chosen stay set, and Bool
    // parameters keep their value.
    for (const auto& c : chosen->conditions) {
        int i = controller_->parameterIndex(c.parameter);
        if (i >= 0 && controller_->parameters()[std::size_t(i)].type == AnimatorParameterType::Trigger)
            values_[std::size_t(i)].b = false;
    }
    const int to = chosen->to;
    const std::uint64_t epoch = epoch_;
    exit(layer);
    // If an exit callback called play() or rebind(), its choice stands and the planned state is
    // not entered.
    if (epoch_ == epoch) enter(layer, to, 0);
    return true;
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    if (!controller_ || layer < 0 || layer >= controller_->layerCount()) {
        Log::warning("Animator.Play: no controller or no layer " + std::to_string(layer) + " (" +
                     gameObject().name() + ")");
        return false;
    }
    const auto& def = controller_->layer(layer);
    int idx = def.stateIndex(state);
    if (idx < 0) {
        Log::warning("Animator.Play: State could not be found: " + std::string(state) + " (" +
                     gameObject().name() + ")");
        return false;
    }
    // def points into the controller, and a callback may drop the last other reference to it.
    auto keep = controller_;
    ++updating_;
    // Raised before the local copy is taken, so loops already running further up the stack stop
    // while this call's own loops go on.
    ++epoch_;
    const std::uint64_t epoch = epoch_;
    exit(layer);
    if (epoch_ == epoch)
        enter(layer, idx, double(normalizedTime) * double(def.states[std::size_t(idx)].length));
    // Only the outermost call frees retired layers, since outer calls may still hold references
    // into them.
    if (--updating_ == 0) retired_.clear();
    return true;
}

void Animator::update(float dt) {
    if (!controller_) return;
    auto keep = controller_;
    ++updating_;
    const std::uint64_t epoch = epoch_;
    for (int l = 0; l < keep->layerCount() && epoch_ == epoch; ++l) {
        const auto& def = keep->layer(l);
        if (def.states.empty()) continue;
        LayerRun& run = layers_[std::size_t(l)];
        // The first update enters the default state without advancing it, but may already take a
        // transition out of it below.
        if (run.current < 0) {
            enter(l, def.defaultState, 0);
        } else {
            const auto& st = def.states[std::size_t(run.current)];
            const double from = run.time;
            // The speeds multiply: dt 0.1, animator speed 2 and state speed 0.5 give a step of 0.1
            // s. A zero or negative step sends no events.
            const double step = double(dt) * double(speed) * double(st.speed);
            run.time = from + step;
            // Copied and cleared before events go out, because a handler that calls play() sets it
            // again through enter(), and that value must last.
            const bool inclusive = run.inclusive;
            run.inclusive = false;
            if (step > 0)
                detail::passEvents(st.events, st.length, st.loop, from, run.time, inclusive,
                                   [&](const AnimationEvent& e) {
                                       gameObject().sendMessage(e.functionName, e.arg);
                                       return epoch_ == epoch && !destroyPending();
                                   });
            // Must come before run.current is used as an index: a handler that called rebind() has
            // set it to -1.
            if (epoch_ != epoch) break;
            auto& list = run.behaviours[std::size_t(run.current)];
            if (!list.empty()) {
                const AnimatorStateInfo si = info(l);
                for (std::size_t i = 0; i < list.size() && epoch_ == epoch; ++i)
                    guarded("onStateUpdate", [&] { list[i]->onStateUpdate(*this, si, l); });
            }
        }
        if (epoch_ == epoch) takeTransition(l);
    }
    if (--updating_ == 0) retired_.clear();
}

void Animator::onDisable() {
    if (!keepStateOnDisable) rebind();
}

void Animator::engineAnimate(float scaledDt, float unscaledDt) {
    if (!controller_ || destroyPending() || !isActiveAndEnabled()) return;
    // While scaled time stands still, an animator in Normal mode does not advance, but one in
    // UnscaledTime does.
    const float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : scaledDt;
    if (dt > 0) update(dt);
}

std::uint8_t Animator::engineLists() const { return std::uint8_t(1u << Engine::kAnimatedList); }

}  // namespace engine
