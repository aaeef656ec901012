#pragma once
// A repeating countdown. Not a behaviour: its owner calls Update with the delta of its choice.
#include <functional>

class GameTimer {
  public:
    // Period in seconds; the timer starts stopped with the full period left.
    explicit GameTimer(float period) : Time(period), m_timeLeft(period) {}

    float Time;  // period, seconds
    bool IsRunning = false;
    std::function<void()> OnTimerElapsed;

    void Start() { IsRunning = true; }
    void Stop() { IsRunning = false; }
    void Reset() { m_timeLeft = Time; }
    float TimeLeft() const { return m_timeLeft; }

    // Counts down while running. On reaching 0 it raises OnTimerElapsed once and starts the next
    // period in full: the overshoot is dropped, however large the delta.
    void Update(float deltaTime);

  private:
    float m_timeLeft;
};
