/*
 * Each update settles the table segment first, then takes the speed from it, moves the object, and
 * only then advances the blend. The first frame of a segment therefore runs at exactly the speed
 * of the row just reached.
 */
#include "run/world/script_worldMove.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Rendering.h"
#include "run/script_moveAction.h"

void script_worldMove::update() {
    if (!script_moveAction::gameGoing() || timeXPerSpeedY.empty()) return;
    const int last = int(timeXPerSpeedY.size()) - 1;
    arrayCount = std::clamp(arrayCount, 0, last);
    const float t = engine::Time::timeSinceLevelLoad();
    // With rows (0, 5) and (10, 8), passing 0 s starts a 10 s blend from 5 to 8, so 4 s later the
    // speed is about 6.2. Past the last row both ends are that row, so its speed holds.
    if (t > timeXPerSpeedY[std::size_t(arrayCount)].x) {
        nextCount = std::min(arrayCount + 1, last);
        duration = timeXPerSpeedY[std::size_t(nextCount)].x - timeXPerSpeedY[std::size_t(arrayCount)].x;
        initialZSpeed = timeXPerSpeedY[std::size_t(arrayCount)].y;
        finalZSpeed = timeXPerSpeedY[std::size_t(nextCount)].y;
        accelerationTimer = 0.0f;
        arrayCount = std::min(arrayCount + 1, last);
    }
    forwardSpeed = engine::math::lerp(initialZSpeed, finalZSpeed, accelerationTimer);
    const float dt = engine::Time::deltaTime();
    transform().translate({0.0f, 0.0f, -forwardSpeed * dt});
    // A segment without length (the last row) is run through at once.
    accelerationTimer = duration > 0.0f ? accelerationTimer + dt / duration : 1.0f;
    if (speedTimer + 0.5f < t) {
        if (debugSpeedObject)
            if (auto* label = debugSpeedObject->getComponent<engine::TextMesh>()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.1fm/s", double(forwardSpeed));
                label->text = buf;
            }
        speedTimer = t;
    }
}
