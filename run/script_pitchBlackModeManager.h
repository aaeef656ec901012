#pragma once
// The pitch-black mode's torch, battery bar and lightning, on the torch object made from the
// template "FlashlightMode". The battery drains while the torch is on and recharges while it is
// off; fire toggles the torch; lightning flashes at random gaps light the sky and the scene, and
// the flash brightness drives the world's fog and the death fade.
#include <vector>

#include "engine/Audio.h"
#include "engine/Math.h"
#include "run/script_restartable.h"

namespace engine {
class Light;
class Renderer;
}  // namespace engine

class script_pitchBlackModeManager : public script_restartable {
    HF_BEHAVIOUR(script_pitchBlackModeManager, script_restartable)
    HF_METHODS(HF_METHOD(ToggleSpotLights))

    // ---- set on the template
    engine::Ref<engine::GameObject> LightningEffect;      // the bolt
    engine::Ref<engine::GameObject> LightningEffectGlow;  // glow behind the bolt
    engine::Ref<engine::GameObject> torchObject;          // carries the torch animations
    engine::Ref<engine::GameObject> TorchGlowObject;      // shown while the torch is on
    engine::Ref<engine::Light> spotLightInner;            // the beam
    engine::Ref<engine::Light> LightningLight;            // on during a flash
    std::vector<engine::AudioClipRef> thunderSounds;
    engine::Ref<engine::AudioSource> thunderAudioSource;
    engine::Ref<engine::AudioSource> torchAudioSource;
    engine::Color barFullColour{1, 1, 0, 1};       // at a third of the battery or more
    engine::Color barEmptyColour{1, 0, 0, 1};      // at an empty battery
    float MaxTimeBetweenLightningTorchOn = 14.5f;  // seconds
    float MinTimeBetweenLightningTorchOn = 2.0f;
    float MaxTimeBetweenLightningTorchOff = 6.5f;
    float MinTimeBetweenLightningTorchOff = 0.25f;
    float DelayBeforeChargingStartsAgain = 1.2f;      // seconds after switching off
    float DelayBeforeTorchCanBeTurnedOnAgain = 0.5f;  // seconds after switching off
    float flashBrightnessScalar = 0.5f;               // sky brightness during a flash
    float flashDurationMin = 0.5f;                    // seconds
    float flashDurationMax = 1.25f;
    float lightningObjectHideTime = 0.4f;  // seconds the bolt is visible
    float lightningGlowHideTime = 0.6f;    // seconds the glow is visible; each flash's duration
    float TorchBattery = 10.0f;            // capacity, units
    float TorchRechargeRate = 0.5f;        // units per second while off
    float TorchDecayRate = 0.5f;           // units per second while on
    float torchLifeScalar = 1.2f;
    float brightnessScaler = 1.5f;
    float lightningRateScalar = 0.8f;
    float flashlightRangeScalar = 1.4f;
    float flashlightSpotAngleScalar = 1.2f;
    float torchLifeScalar_Boosted = 1.5f;
    float brightnessScaler_Boosted = 2.0f;
    float lightningRateScalar_Boosted = 0.6f;
    float flashlightRangeScalar_Boosted = 1.75f;
    float flashlightSpotAngleScalar_Boosted = 1.4f;
    float lensAlphaScalar = 0.8f;  // lens dirt blend while the torch is on
    engine::Color ambientLightColNight{0, 0, 0, 1};

    // ---- run state (scene objects found by name at first activation)
    engine::Ref<engine::GameObject> lensDirtObject;
    engine::Ref<engine::GameObject> batteryBar;
    engine::Ref<engine::Renderer> batteryBarRenderer;
    engine::Ref<engine::GameObject> batteryBarBG;
    engine::Ref<engine::Renderer> batteryBarBGRenderer;
    engine::Ref<engine::Light> ZombieLight1;
    engine::Ref<engine::Light> ZombieLight2;
    engine::Ref<engine::Light> WeaponLights;
    engine::Ref<engine::GameObject> skyBox;
    engine::Ref<engine::GameObject> smokePlume1;
    engine::Ref<engine::GameObject> smokePlume2;
    engine::Ref<engine::GameObject> treeLine;
    engine::Color smokeOriginalColour{1, 1, 1, 1};
    engine::Color originalGlowCol{1, 1, 1, 1};
    float flashTimer = 0.0f;
    float TorchBatteryMax = 10.0f;
    float flashDurationCurrent = 0.6f;
    float timeBetweenFlashes = 0.0f;
    float lightningGlowColourScaler = 1.0f;
    float timeBetweenFlashesTimer = 0.0f;
    float ambientLightIntensity = 1.0f;
    float ChargeDelayCounter = 0.0f;  // seconds since the torch went off
    float torchBatteryLeft = 10.0f;
    float fogScalar = 0.0f;  // 1 at the start of a flash, falling to 0 over it
    float flashIntensityScale = 1.0f;
    float originalFlashlightIntensity = 1.0f;
    float originalFlashlightRange = 10.0f;
    float originalFlashlightSpotAngle = 30.0f;
    float lightningFrequncyPerkScaler = 1.0f;
    engine::Vec3 lightningEffectPos{0.0f};
    engine::Quat iniLightningRot{1, 0, 0, 0};
    float incrementRed = 0.0f;  // bar colour per battery unit below a third
    float incrementGreen = 0.0f;
    float incrementBlue = 0.0f;
    bool hasPlayedOneTimeEvents = false;
    bool isTorchOn = false;
    bool isAlive = true;
    bool hasPlayedIntro = false;
    bool isLightningFlashing = false;
    bool hudOn = true;

    // ---- what the run reports (reset by Init)
    float batteryUsed = 0.0f;  // units drained in this run
    float torchOnTime = 0.0f;  // seconds the torch was on in this run
    int flashCount = 0;        // flashes started in this run

    // Perk factors: the boosted field when the perk is boosted for this run.
    float TorchLifeScalar() const;
    float BrightnessScaler() const;
    float FlashlightRangeScalar() const;
    float FlashlightSpotAngleScalar() const;
    float LightningRateScalar() const;

    // The flash brightness: fogScalar when above 0, else 0.
    float GetLightIntensity() const { return fogScalar > 0.0f ? fogScalar : 0.0f; }
    bool GetIsTorchOn() const { return isTorchOn; }
    // Switches the torch; on again only once it has been off for the re-on delay.
    void ToggleSpotLights();
    void OnPlayerDie();

    void start() override;
    void update() override;
    void lateUpdate() override;
    void Init() override;

  private:
    void switchOff(bool withFeedback);
    void switchOn();
    void endFlash();
    void stepLightning(float dt);
    void stepBattery(float dt);
    void showBar(bool on);
    void parkLightning();
    void setLensBlend(float v);
    float gapForTorchState() const;
    float drawFlashDuration() const;
};
