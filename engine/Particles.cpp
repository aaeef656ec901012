/*
 * Keeps the playback clock and counters of particle systems; no particles are computed here. The
 * public calls go through each(), which applies one action to this system alone or to those found
 * below its object too. State changes pass through setState(), so that the engine's animated list
 * holds a system just while it plays. The frame pass and simulate() both move the clock through
 * run(), which wraps or ends it.
 */
#include "engine/Particles.h"

#include <cmath>

#include "engine/Animation.h"

namespace engine {

ParticleSystem::ParticleSystem() = default;

// Only a playing system is walked by the frame's animation pass.
void ParticleSystem::setState(State s) {
    const bool was = state_ == State::Playing;
    state_ = s;
    const bool now = s == State::Playing;
    // Going between Paused and Stopped leaves the list alone.
    if (was == now || !Engine::hasCurrent()) return;
    if (now)
        Engine::current().track(*this, Engine::kAnimatedList);
    else
        Engine::current().untrack(*this, Engine::kAnimatedList);
}

template <typename F>
void ParticleSystem::each(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::play(bool withChildren) {
    each(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing) return;
        if (p.state_ == State::Stopped) p.time_ = 0;
        p.setState(State::Playing);
        ++p.playCount_;
    });
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    each(withChildren, [clearParticles](ParticleSystem& p) {
        p.setState(State::Stopped);
        p.time_ = 0;
        if (clearParticles) ++p.clearCount_;
    });
}

void ParticleSystem::pause(bool withChildren) {
    each(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing) p.setState(State::Paused);
    });
}

void ParticleSystem::clear(bool withChildren) {
    each(withChildren, [](ParticleSystem& p) { ++p.clearCount_; });
}

void ParticleSystem::simulate(float t, bool withChildren, bool restart) {
    each(withChildren, [t, restart](ParticleSystem& p) {
        if (restart) p.time_ = 0;
        // Paused is set before run(), since run() may end in Stopped and a later pause would
        // overwrite that.
        p.setState(State::Paused);
        p.simulated_ += double(t);
        if (t > 0) p.run(double(t));
        // Running past the end of a non-looping system leaves it stopped.
    });
}

void ParticleSystem::run(double dt) {
    time_ += dt;
    const double d = duration;
    if (time_ + detail::kTimeSlack < d) return;
    // A looping system of zero duration falls through and stops, as fmod by 0 gives NaN.
    if (loop && d > 0) {
        // With d = 5, a time of 12 wraps to 2.
        time_ = std::fmod(time_, d);
        if (d - time_ <= detail::kTimeSlack) time_ = 0;
        return;
    }
    time_ = d;
    setState(State::Stopped);
}

Renderer& ParticleSystem::renderer() {
    if (Renderer* r = getComponent<Renderer>()) return *r;
    return gameObject().addComponent<Renderer>();
}

void ParticleSystem::onEnable() {
    if (!playOnAwake) return;
    // Without this, play() would return early if playing, or resume a paused system mid-cycle.
    setState(State::Stopped);
    play(false);
}

void ParticleSystem::engineAnimate(float scaledDt, float unscaledDt) {
    if (state_ != State::Playing || destroyPending() || !isActiveAndEnabled()) return;
    const double dt = useUnscaledTime ? unscaledDt : scaledDt;
    if (dt > 0) run(dt);
}

std::uint8_t ParticleSystem::engineLists() const { return std::uint8_t(1u << Engine::kAnimatedList); }

}  // namespace engine
