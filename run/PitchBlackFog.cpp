/*
 * Scales night fog and sky blend by one factor taken from the torch manager's light intensity.
 * Step finds the manager when it can, gets the values from LookFor, writes them to the sky, shader
 * global and render settings, and returns them so the caller can read stopTrees.
 */
#include "run/PitchBlackFog.h"

#include "engine/Material.h"
#include "engine/Rendering.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/script_pitchBlackModeManager.h"

PitchBlackFog::Look PitchBlackFog::LookFor(float intensity, float fogBrightnessScalar,
                                           const engine::Color& nightFog) {
    // Intensity 0.5 with scalar 0.4 gives k = 0.2, so a night fog red of 0.5 comes out as 0.1.
    const float k = intensity * fogBrightnessScalar;
    Look look;
    look.skyBlend = k;
    look.fogGlobal = {k * nightFog.r, k * nightFog.g, k * nightFog.b, k};
    look.fog = {k * nightFog.r, k * nightFog.g, k * nightFog.b, 1.0f};
    // Tests the raw intensity, so a scalar of 0 still stops the trees.
    look.stopTrees = intensity > 0.0f;
    return look;
}

PitchBlackFog::Look PitchBlackFog::Step(engine::GameObject* cameraMove, engine::Material* skyMat,
                                        float fogBrightnessScalar, const engine::Color& nightFog) {
    if (!manager_ && cameraMove) {
        if (!pitchBlackObj_)
            if (auto* torch = cameraMove->getComponent<FlashlightModeGamePlay>())
                pitchBlackObj_ = torch->flashLightMode;
        if (pitchBlackObj_)
            manager_ = pitchBlackObj_->getComponentInChildren<script_pitchBlackModeManager>(true);
    }
    const Look look = LookFor(manager_ ? manager_->GetLightIntensity() : 0.0f, fogBrightnessScalar, nightFog);
    if (skyMat) skyMat->setFloat("_Blend", look.skyBlend);
    engine::ShaderGlobals::current().setColor("_FogColor", look.fogGlobal);
    engine::RenderSettings::current().fogColor = look.fog;
    return look;
}
