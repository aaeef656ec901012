#pragma once
// Particle systems (recorded state): playing, paused or stopped, the emission time within
// the duration, how often the particles were cleared and how far ahead they were simulated.
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Rendering.h"

namespace engine {

class ParticleSystem : public Behaviour {
    HF_COMPONENT(ParticleSystem, Behaviour)
    ParticleSystem();

    float duration = 5.0f;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;  // starts over whenever it becomes enabled
    bool useUnscaledTime = false;

    // With children: also every particle system below this object, inactive ones included.
    // Play resumes a paused system and starts a stopped one from time 0.
    void play(bool withChildren = true);
    void stop(bool withChildren = true, bool clearParticles = false);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Runs t seconds ahead (from time 0 when restart) and leaves the system paused.
    void simulate(float t, bool withChildren = true, bool restart = true);

    // False once a non-looping system has run its duration.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    float time() const { return float(time_); }
    int playCount() const { return playCount_; }
    int clearCount() const { return clearCount_; }
    double simulatedTime() const { return simulated_; }  // seconds, summed over every simulate

    // The object's renderer (added when it has none).
    Renderer& renderer();

    void onEnable() override;
    std::uint8_t engineLists() const override;
    void engineAnimate(float scaledDt, float unscaledDt) override;

  private:
    enum class State { Stopped, Playing, Paused };
    template <typename F>
    void each(bool withChildren, F&& f);
    void run(double dt);  // advances the emission time

    State state_ = State::Stopped;
    void setState(State s);
    double time_ = 0;
    int playCount_ = 0;
    int clearCount_ = 0;
    double simulated_ = 0;
};

}  // namespace engine
