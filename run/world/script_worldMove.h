#pragma once
// Moves its object backwards (towards -z) while a run is going, at a speed read from a table of
// speeds by seconds since the scene was loaded, blended linearly between the rows. A debug label
// shows the speed twice a second.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class TextMesh;
}

class script_worldMove : public engine::Behaviour {
    HF_BEHAVIOUR(script_worldMove, engine::Behaviour)

    void update() override;

    engine::Ref<engine::GameObject> debugSpeedObject;  // carries a text label
    // x: seconds since the scene was loaded, y: units per second; ascending x.
    std::vector<engine::Vec2> timeXPerSpeedY = std::vector<engine::Vec2>(10, engine::Vec2(0.0f));
    int arrayCount = 0;  // the current row
    int nextCount = 0;   // the row being approached
    float duration = 0;  // s between the two rows
    float initialZSpeed = 0, finalZSpeed = 0;
    float accelerationTimer = 0;  // fraction of the segment run
    float forwardSpeed = 0;       // units per second
    float speedTimer = 0;         // scene time of the last label update
};
