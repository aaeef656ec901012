#pragma once
// The world's look in the pitch-black mode: sky blend and fog follow the torch manager's flash
// brightness instead of the zones. The world calls Step once per frame step in that mode.
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Material;
}
class script_pitchBlackModeManager;

class PitchBlackFog {
  public:
    // k = the flash brightness x fogBrightnessScalar; night fog (r, g, b).
    struct Look {
        float skyBlend = 0.0f;                // sky "_Blend" = k
        engine::Color fogGlobal{0, 0, 0, 0};  // shader global "_FogColor" = (k r, k g, k b, k)
        engine::Color fog{0, 0, 0, 1};        // fog colour = (k r, k g, k b, 1)
        bool stopTrees = false;               // a flash lights the scene: no trees spawn
    };
    static Look LookFor(float intensity, float fogBrightnessScalar, const engine::Color& nightFog);

    // Finds the torch manager through the player's FlashlightModeGamePlay until it is known, then
    // applies the look for its light intensity (0 while there is none) to the sky material, the
    // shader global and the fog colour.
    Look Step(engine::GameObject* cameraMove, engine::Material* skyMat, float fogBrightnessScalar,
              const engine::Color& nightFog);

    script_pitchBlackModeManager* Manager() const { return manager_.get(); }

  private:
    engine::Ref<engine::GameObject> pitchBlackObj_;
    engine::Ref<script_pitchBlackModeManager> manager_;
};
