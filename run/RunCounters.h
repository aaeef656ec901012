#pragma once
// The run's three counters on screen: distance and kills as rolling-digit odometers (one mesh
// per digit, each showing a vertical strip of the ten digits), and the run time as four text
// digits. They only read the run controller and the statistics.
#include <array>
#include <cmath>
#include <vector>

#include "engine/Object.h"

namespace engine {
class Renderer;
}
class script_moveAction;
class script_trackables;

namespace hf::run {
// Shows v on the digit meshes, units first: the units digit moves with the fraction of v, and
// each higher digit rolls by the part of a step the digit below has passed 9. A digit with
// nothing to show hides, and so do all after it; the units digit shows anyway when
// alwaysShowUnits is set. The separator shows above 1000. With drawn (one entry per digit: what
// the digit was last given, NaN when not known; nothing else may change the digits) a digit that
// already shows its offset, or is already hidden, is left alone.
void renderOdometer(const std::vector<engine::Ref<engine::Renderer>>& digits, float v, bool alwaysShowUnits,
                    engine::GameObject* comma, std::vector<float>* drawn = nullptr);
// The strip offset that shows digit value d.
inline float digitOffset(float d) {
    return 0.9f - 0.1f * d;
}
}  // namespace hf::run

class script_distanceCounter : public engine::Behaviour {
    HF_BEHAVIOUR(script_distanceCounter, engine::Behaviour)

    void start() override;
    void update() override;

    engine::Ref<engine::GameObject> trackingObject;  // the player object
    std::vector<engine::Ref<engine::Renderer>> digits;
    float distanceDivision = 1.0f;  // units of distance per shown unit
    engine::Ref<engine::GameObject> comma;
    engine::Ref<script_moveAction> moveActionScript;

  private:
    // The value on the digits and each digit's offset; only this counter changes them.
    float drawn_ = NAN;
    std::vector<float> digitsDrawn_;
};

class script_killCounter : public engine::Behaviour {
    HF_BEHAVIOUR(script_killCounter, engine::Behaviour)

    void start() override;
    void update() override;

    engine::Ref<script_trackables> tracker;
    std::vector<engine::Ref<engine::Renderer>> digits;
    engine::Ref<engine::GameObject> comma;
    float counterSpeed = 10.0f;  // kills per second the display may climb
    float lastCount = 0.0f;      // the value shown

  private:
    // The value on the digits and each digit's offset; only this counter changes them.
    float drawn_ = NAN;
    std::vector<float> digitsDrawn_;
};

class script_timeCount : public engine::Behaviour {
    HF_BEHAVIOUR(script_timeCount, engine::Behaviour)

    void awake() override;
    void update() override;

    // Entries 1..4: seconds units, seconds tens, minutes units, minutes tens; 0 is not used.
    std::array<engine::Ref<engine::GameObject>, 5> timeCounters{};
    engine::Ref<engine::GameObject> debugTimeCounter;
    engine::Ref<engine::GameObject> trackables;
    float timeCounter = 0.0f;  // the reading last taken
    engine::Ref<script_trackables> trackerScript;
};
