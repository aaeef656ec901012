#pragma once
// Small developer readouts for debug builds; built only with the developer menu option.
// DebugOnlyObject keeps its object shown exactly in a debug build; script_fps shows the average
// frame rate of each interval in a colour by speed; script_debugTilt shows the device's
// acceleration.
#ifdef HF_DEVELOPER_MENU
#include <string>

#include "engine/Object.h"
#include "engine/Rendering.h"

class DebugOnlyObject : public engine::Behaviour {
    HF_BEHAVIOUR(DebugOnlyObject, engine::Behaviour)

    void start() override;
    void update() override;
};

class script_fps : public engine::Behaviour {
    HF_BEHAVIOUR(script_fps, engine::Behaviour)

    float updateInterval = 0.5f;  // s between two readouts
    float accum = 0.0f;           // frame rates summed over the interval
    int frames = 0;
    float timeleft = 0.0f;  // s left of the interval

    // The readout's colour for an average frame rate: red below 10, yellow below 30, else green.
    static engine::Color ColourFor(float fps);

    void start() override;
    void update() override;

  private:
    engine::Ref<engine::TextMesh> text_;
};

class script_debugTilt : public engine::Behaviour {
    HF_BEHAVIOUR(script_debugTilt, engine::Behaviour)

    void update() override;
};
#endif
