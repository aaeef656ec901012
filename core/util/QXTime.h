#pragma once
// A real-time clock that ignores pause and time scale. Its per-frame delta is clamped to 0..1 s,
// so the frame after a long stall (a return from the background) reports 1 second.
#include "engine/Object.h"

class QXTime : public engine::Behaviour {
    HF_BEHAVIOUR(QXTime, engine::Behaviour)

    // Real seconds since start-up, as of the last frame the clock saw.
    static float time();
    // Real seconds between the last two frames, 0 to 1.
    static float deltaTime();
    // The engine's fixed physics step, seconds.
    static float fixedDeltaTime();

    // The clock, or null before the first read (or after it was destroyed).
    static QXTime* Instance();
    // Creates the clock object "_QXRealTime", kept across scene loads, and makes it the instance.
    static QXTime& SpawnClock();

    void update() override;

    float m_realTime = 0.0f;
    float m_realTimeDelta = 0.0f;

    static constexpr float kMaxDelta = 1.0f;  // seconds
};
