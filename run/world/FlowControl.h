#pragma once
// Scrolls the sky material's flow-map offset ("_FlowMapOffset"): x, y and z each grow by
// Speed units per second and wrap to 0 past Strech.
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Object.h"

class FlowControl : public engine::Behaviour {
    HF_BEHAVIOUR(FlowControl, engine::Behaviour)

    void start() override;
    void update() override;

    float Speed = 0.02f;  // offset units per second
    float Strech = 0.3f;  // the offset at which each component wraps
    engine::MaterialRef SkyMat;
    engine::Vec4 m_FlowMapOffset{0.0f};

  private:
    void write();
};
