#pragma once
// Leaves the scene "boot" for the front end once a few frames have passed.
#include <string>

#include "engine/Object.h"

class BootHandOff : public engine::Behaviour {
    HF_BEHAVIOUR(BootHandOff, engine::Behaviour)

    int minimumFrames = 3;
    std::string nextScene = "UI";

    void update() override;

    int framesSeen() const { return frames_; }

  private:
    int frames_ = 0;
    bool asked_ = false;
};
