/*
 * Keeps real time in one component, created by the first time or delta read. Its update stores
 * both values, so reads between two updates agree.
 */
#include "core/util/QXTime.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/StaticRegistry.h"

namespace {
engine::Ref<QXTime> s_clock;

QXTime& theClock() {
    if (QXTime* c = s_clock.get()) return *c;
    return QXTime::SpawnClock();
}
}  // namespace

HF_STATIC_RESET(qxTimeClock) {
    s_clock.reset();
}

float QXTime::time() {
    return theClock().m_realTime;
}

float QXTime::deltaTime() {
    return theClock().m_realTimeDelta;
}

float QXTime::fixedDeltaTime() {
    return engine::Time::fixedDeltaTime();
}

QXTime* QXTime::Instance() {
    return s_clock.get();
}

QXTime& QXTime::SpawnClock() {
    engine::GameObject& go = engine::GameObject::create("_QXRealTime");
    go.dontDestroyOnLoad();
    QXTime& c = go.addComponent<QXTime>();
    s_clock = &c;
    // Starting from the current time makes the first delta count from the spawn, not from engine
    // start-up.
    c.m_realTime = engine::Time::realtimeSinceStartup();
    c.m_realTimeDelta = 0.0f;
    return c;
}

void QXTime::update() {
    const float now = engine::Time::realtimeSinceStartup();
    // Must run before m_realTime is overwritten, or the delta would be zero.
    m_realTimeDelta = std::clamp(now - m_realTime, 0.0f, kMaxDelta);
    m_realTime = now;
}
