/*
 * Advances three components of a sky offset by the same step each frame and hands the vector to
 * the material.
 */
#include "run/world/FlowControl.h"

#include "core/Hollowfield.h"
#include "engine/Engine.h"

namespace {
int flowMapOffsetId() {
    static const int id = engine::Shader::propertyToID("_FlowMapOffset");
    return id;
}
}  // namespace

void FlowControl::start() {
    const Hollowfield* root = Hollowfield::Instance();
    if (root && root->GetMode() == Hollowfield::GAME_MODE::PITCHBLACK) Speed = 0.1f;
    m_FlowMapOffset = {0.2049213f, 0.05492133f, 0.2049213f, m_FlowMapOffset.w};
    write();
}

void FlowControl::update() {
    const float d = engine::Time::deltaTime() * Speed;
    for (int i = 0; i < 3; ++i) {
        const float v = m_FlowMapOffset[i] + d;
        // The overshoot is dropped, not carried over: with Strech 0.3, 0.299 plus 0.002 gives 0.
        m_FlowMapOffset[i] = v <= Strech ? v : 0.0f;
    }
    write();
}

void FlowControl::write() {
    if (SkyMat) SkyMat->setVector(flowMapOffsetId(), m_FlowMapOffset);
}
