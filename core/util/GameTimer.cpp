/*
 * While running, counts down and refills from Time after the callback.
 */
#include "core/util/GameTimer.h"

void GameTimer::Update(float deltaTime) {
    if (!IsRunning) return;
    m_timeLeft -= deltaTime;
    if (m_timeLeft <= 0.0f) {
        if (OnTimerElapsed) OnTimerElapsed();
        m_timeLeft = Time;
    }
}
