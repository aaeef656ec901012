#pragma once
// The pitch-black torch on the player: in that mode only, creates the torch object from the
// template "FlashlightMode" under the weapon holder and forwards the run's calls to its
// script_pitchBlackModeManager (battery, bar and lightning).
#include "engine/Object.h"
#include "run/script_pitchBlackModeManager.h"

class FlashlightModeGamePlay : public engine::Behaviour {
    HF_BEHAVIOUR(FlashlightModeGamePlay, engine::Behaviour)

    // Creates the torch once, keeping the template's local pose under the weapon holder.
    void LoadFlashLightModeObject();
    // The torch plays "stumbleRight" or "stumbleLeft" (0.3 s cross-fade that starts at once).
    void StumbleRight();
    void StumbleLeft();
    // "stumbleRight" when right, else "stumbleLeft".
    void PlayStumble(bool right) { right ? StumbleRight() : StumbleLeft(); }
    void FlashLightModeEffectOnDeath();
    engine::GameObject* GetFlashlightModeObject() const { return flashLightMode.get(); }
    script_pitchBlackModeManager* Manager() const;

    void onDestroy() override;

    engine::Ref<engine::GameObject> flashLightMode;
    engine::Ref<engine::GameObject> TorchObj;  // child "mesh_torch", with the torch animations
    int deathEffects = 0;
};
