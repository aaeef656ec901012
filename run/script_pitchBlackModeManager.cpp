/*
 * Runs the torch, its battery and the lightning of the pitch-black mode; in other modes start,
 * Init and update return early. start looks up the scene objects and records original colours and
 * light values, then calls Init, which rebuilds the state of a run from them and applies the
 * perks. While the run is in GAME and not paused, update steps the lightning first and the battery
 * second. The two are joined through isTorchOn, which picks the range for the wait between flashes
 * and decides whether a flash lights the lens dirt. ToggleSpotLights is scheduled by name, at the
 * opening of a run and after shots.
 */
#include "run/script_pitchBlackModeManager.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/FlashlightModeGamePlay.h"  // keeps one definition of this class in the build
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"

namespace {
using PERK = script_perkManager::PERK;

const engine::Vec3 kParked{0.0f, 0.0f, -50.0f};

bool pitchBlackMode() {
    Hollowfield* root = Hollowfield::Instance();
    return root && root->GetMode() == Hollowfield::GAME_MODE::PITCHBLACK;
}

bool perkActive(PERK p) {
    script_perkManager* perks = script_perkManager::instance();
    return perks && perks->IsPerkActive(p);
}

// Without a root or a boost manager this is false, so the factors below fall back to their
// ordinary values.
bool boosted(PERK p) {
    Hollowfield* root = Hollowfield::Instance();
    PerkBoostManager* boosts = root ? root->GetPerkBoostManager() : nullptr;
    return boosts && boosts->IsPerkBoostedThisRun(p);
}

engine::Renderer* rendererOf(engine::GameObject* g) {
    return g ? g->getComponent<engine::Renderer>() : nullptr;
}

void setColour(engine::GameObject* g, const engine::Color& c) {
    if (engine::Renderer* r = rendererOf(g); r && r->sharedMaterial()) r->material()->setColor(c);
}

// The sky is coloured through its shared material in start, in flashes and on death; keep further
// sky writes on the same path.
void setSharedColour(engine::GameObject* g, const engine::Color& c) {
    if (engine::Renderer* r = rendererOf(g); r && r->sharedMaterial()) r->sharedMaterial()->setColor(c);
}

void enable(engine::Light* l, bool on) {
    if (l) l->setEnabled(on);
}

void crossFadeNow(engine::GameObject* g, std::string_view clip, float fade) {
    if (!g) return;
    if (auto* a = g->getComponent<engine::Animation>())
        a->crossFadeQueued(clip, fade, engine::QueueMode::PlayNow);
}

engine::Color scaled(const engine::Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

engine::Light* lightNamed(std::string_view name) {
    engine::GameObject* g = engine::GameObject::find(name);
    return g ? g->getComponent<engine::Light>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- perk factors

float script_pitchBlackModeManager::TorchLifeScalar() const {
    return boosted(PERK::BATTERYBOOST) ? torchLifeScalar_Boosted : torchLifeScalar;
}
float script_pitchBlackModeManager::BrightnessScaler() const {
    return boosted(PERK::BRIGHTERLIGHT) ? brightnessScaler_Boosted : brightnessScaler;
}
float script_pitchBlackModeManager::FlashlightRangeScalar() const {
    return boosted(PERK::BRIGHTERLIGHT) ? flashlightRangeScalar_Boosted : flashlightRangeScalar;
}
float script_pitchBlackModeManager::FlashlightSpotAngleScalar() const {
    return boosted(PERK::BRIGHTERLIGHT) ? flashlightSpotAngleScalar_Boosted : flashlightSpotAngleScalar;
}
float script_pitchBlackModeManager::LightningRateScalar() const {
    return boosted(PERK::MORELIGHTNING) ? lightningRateScalar_Boosted : lightningRateScalar;
}

// ---------------------------------------------------------------- set-up

void script_pitchBlackModeManager::start() {
    // Registered before the mode check, so the object joins the restart list in any mode; Init
    // therefore repeats the check itself.
    AddToRestartList();
    if (!pitchBlackMode()) return;

    skyBox = engine::GameObject::find("mesh_bg");
    smokePlume1 = engine::GameObject::find("pPlane1");
    smokePlume2 = engine::GameObject::find("pPlane3");
    treeLine = engine::GameObject::find("mesh_TreeLine");
    batteryBar = engine::GameObject::find("batteryBar");
    batteryBarRenderer = rendererOf(batteryBar.get());
    batteryBarBG = engine::GameObject::find("batteryBarBG");
    batteryBarBGRenderer = rendererOf(batteryBarBG.get());
    ZombieLight1 = lightNamed("zombie_directional_01");
    ZombieLight2 = lightNamed("zombie_directional_02");
    WeaponLights = lightNamed("weapon_directional");
    lensDirtObject =
        engine::GameObject::find(Hollowfield::isDeviceFast() ? "mesh_lensedirtHigh" : "mesh_lensedirtLow");

    // Init passes this flag to switchOff, so the first set-up switches the torch off with its
    // sound and clip.
    isTorchOn = true;
    torchBatteryLeft = TorchBattery;
    setLensBlend(lensAlphaScalar);
    hudOn = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::HUD_OFF) != 1;

    enable(LightningLight.get(), false);
    // Read before the plumes are made transparent below, which overwrites the colour. The first
    // plume's colour serves both.
    if (engine::Renderer* r = rendererOf(smokePlume1.get()); r && r->sharedMaterial())
        smokeOriginalColour = r->material()->color();
    flashTimer = 0.0f;
    flashDurationCurrent = lightningGlowHideTime = drawFlashDuration();
    timeBetweenFlashesTimer = 0.0f;
    timeBetweenFlashes =
        engine::Random::range(MinTimeBetweenLightningTorchOn, MaxTimeBetweenLightningTorchOn) *
            lightningFrequncyPerkScaler +
        5.0f;
    isLightningFlashing = false;
    ambientLightIntensity = 1.0f;
    lightningEffectPos = {engine::Random::range(-50.0f, 50.0f), 0.0f, 0.0f};
    parkLightning();
    // Brightness lost per second of flash: a duration of 0.5 s gives 2, so the flash is at half
    // brightness after 0.25 s.
    flashIntensityScale = 1.0f / flashDurationCurrent;

    setSharedColour(skyBox.get(), {0, 0, 0, 0});
    const engine::Color clearSmoke{smokeOriginalColour.r, smokeOriginalColour.g, smokeOriginalColour.b, 0.0f};
    setColour(smokePlume1.get(), clearSmoke);
    setColour(smokePlume2.get(), clearSmoke);

    enable(ZombieLight1.get(), false);
    enable(ZombieLight2.get(), false);
    showBar(false);

    // Colour change per unit of charge, not per share of the maximum: the ramp in update would
    // reach the full colour at a charge of 10.
    incrementRed = (barFullColour.r - barEmptyColour.r) / 10.0f;
    incrementGreen = (barFullColour.g - barEmptyColour.g) / 10.0f;
    incrementBlue = (barFullColour.b - barEmptyColour.b) / 10.0f;

    if (LightningEffect) iniLightningRot = LightningEffect->transform().rotation();
    if (engine::Renderer* r = rendererOf(LightningEffectGlow.get()); r && r->sharedMaterial())
        originalGlowCol = r->material()->color();
    // Must be taken before Init, which writes the light from these values; taken later, they would
    // already contain the perk factors.
    if (spotLightInner) {
        originalFlashlightIntensity = spotLightInner->intensity;
        originalFlashlightRange = spotLightInner->range;
        originalFlashlightSpotAngle = spotLightInner->spotAngle;
    }
    Init();
}

void script_pitchBlackModeManager::Init() {
    if (!pitchBlackMode()) return;
    isAlive = true;
    hasPlayedIntro = false;
    TorchBatteryMax = torchBatteryLeft = TorchBattery;
    batteryUsed = torchOnTime = 0.0f;
    flashCount = 0;
    // A restart always begins with the torch off: a torch left off by the last run stays off
    // (quietly) instead of being toggled on.
    cancelInvoke("ToggleSpotLights");
    // The argument is read before switchOff clears the flag. The call also zeroes
    // ChargeDelayCounter, so the wait before relighting starts anew with the run.
    switchOff(isTorchOn);

    lightningFrequncyPerkScaler = 1.0f;
    // Going back to the recorded values keeps the perk factors from piling up over restarts: a
    // range of 20 with a factor of 1.5 gives 30 in each run, not 30, then 45.
    if (spotLightInner) {
        spotLightInner->intensity = originalFlashlightIntensity;
        spotLightInner->range = originalFlashlightRange;
        spotLightInner->spotAngle = originalFlashlightSpotAngle;
    }
    // Maximum and charge are raised together, so the run starts with a full bar.
    if (perkActive(PERK::BATTERYBOOST)) TorchBatteryMax = torchBatteryLeft = TorchBattery * TorchLifeScalar();
    if (perkActive(PERK::BRIGHTERLIGHT) && spotLightInner) {
        spotLightInner->intensity *= BrightnessScaler();
        spotLightInner->range *= FlashlightRangeScalar();
        spotLightInner->spotAngle *= FlashlightSpotAngleScalar();
    }
    if (perkActive(PERK::MORELIGHTNING)) lightningFrequncyPerkScaler = LightningRateScalar();

    timeBetweenFlashesTimer = 0.0f;
    // Drawn after the perk scaler is set, replacing the gap switchOff drew with the old one. The 5
    // s are added after scaling, so the perk does not shorten them: a draw of 12 s with a scaler
    // of 0.5 gives 11 s.
    timeBetweenFlashes = gapForTorchState() + 5.0f;
    isLightningFlashing = false;
    engine::RenderSettings::current().ambientLight = ambientLightColNight;
}

// ---------------------------------------------------------------- torch

float script_pitchBlackModeManager::drawFlashDuration() const {
    // A flash of no length would never fade (its brightness is 1 - time / length).
    return std::max(0.01f, engine::Random::range(flashDurationMin, flashDurationMax));
}

// Reads isTorchOn, so a caller that changes the torch must set the flag first. The scaler
// multiplies a waiting time: below 1 it brings flashes closer together.
float script_pitchBlackModeManager::gapForTorchState() const {
    const float gap =
        isTorchOn ? engine::Random::range(MinTimeBetweenLightningTorchOn, MaxTimeBetweenLightningTorchOn)
                  : engine::Random::range(MinTimeBetweenLightningTorchOff, MaxTimeBetweenLightningTorchOff);
    return gap * lightningFrequncyPerkScaler;
}

// A request to relight before the delay has passed is dropped, not kept for later.
void script_pitchBlackModeManager::ToggleSpotLights() {
    if (isTorchOn)
        switchOff(true);
    else if (ChargeDelayCounter > DelayBeforeTorchCanBeTurnedOnAgain)
        switchOn();
}

void script_pitchBlackModeManager::switchOff(bool withFeedback) {
    enable(spotLightInner.get(), false);
    if (TorchGlowObject) TorchGlowObject->setActive(false);
    isTorchOn = false;
    // The new gap does not reset timeBetweenFlashesTimer, so time already waited counts: after 8 s
    // of waiting, a new gap of 6 s starts a flash at the next lightning step.
    timeBetweenFlashes = gapForTorchState();
    // Two waits are measured from here: ToggleSpotLights compares the counter with the relight
    // delay, stepBattery with the recharge delay.
    ChargeDelayCounter = 0.0f;
    setLensBlend(0.0f);
    enable(WeaponLights.get(), false);
    if (withFeedback) {
        if (torchAudioSource) torchAudioSource->play();
        crossFadeNow(torchObject.get(), "switch", 0.1f);
    }
    engine::RenderSettings::current().ambientLight = ambientLightColNight;
    enable(ZombieLight1.get(), false);
}

void script_pitchBlackModeManager::switchOn() {
    enable(spotLightInner.get(), true);
    if (TorchGlowObject) TorchGlowObject->setActive(true);
    isTorchOn = true;
    timeBetweenFlashes = gapForTorchState();
    setLensBlend(lensAlphaScalar);
    enable(WeaponLights.get(), true);
    if (torchAudioSource) torchAudioSource->play();
    crossFadeNow(torchObject.get(), "switch", 0.2f);
    // Ambient light is black while the torch is lit; switchOff brings the night colour back.
    engine::RenderSettings::current().ambientLight = {0, 0, 0, 0};
    enable(ZombieLight1.get(), false);
}

// Lights the torch directly instead of through switchOn, so the relight delay does not apply and
// no switch clip replaces the throw-away clip.
void script_pitchBlackModeManager::OnPlayerDie() {
    isAlive = false;
    crossFadeNow(torchObject.get(), "throwAway", 0.1f);
    enable(spotLightInner.get(), true);
    if (TorchGlowObject) TorchGlowObject->setActive(true);
    isTorchOn = true;
    setLensBlend(lensAlphaScalar);
    if (engine::Renderer* r = rendererOf(skyBox.get()); r && r->sharedMaterial()) {
        r->sharedMaterial()->setFloat("_Blend", 0.0f);
        r->sharedMaterial()->setColor({0, 0, 0, 1});
    }
    parkLightning();
    enable(LightningLight.get(), false);
    fogScalar = 0.0f;
    enable(WeaponLights.get(), true);
}

void script_pitchBlackModeManager::setLensBlend(float v) {
    if (engine::Renderer* r = rendererOf(lensDirtObject.get()); r && r->sharedMaterial())
        r->material()->setFloat("_Blend", v);
}

void script_pitchBlackModeManager::showBar(bool on) {
    if (batteryBarRenderer) batteryBarRenderer->setEnabled(on);
    if (batteryBarBGRenderer) batteryBarBGRenderer->setEnabled(on);
}

// ---------------------------------------------------------------- frame

void script_pitchBlackModeManager::update() {
    if (!pitchBlackMode()) return;
    // Returning here also freezes the battery, the relight delay and the flash timers, as they
    // advance in the steps below.
    if (script_gameGUI::gamePaused ||
        script_moveAction::CurrentState() != script_moveAction::GameState::GAME) {
        showBar(false);
        return;
    }
    const float dt = engine::Time::deltaTime();
    if (!hasPlayedIntro) {
        // ChargeDelayCounter starts at 0 in Init and grows in stepBattery, so this call lights the
        // torch only if the relight delay is shorter than about 1.1 s.
        invoke("ToggleSpotLights", 1.1f);
        crossFadeNow(torchObject.get(), "startUp", 0.5f);
        hasPlayedIntro = true;
    }
    stepLightning(dt);

    // A missing renderer counts as hidden. hudOn is read in start, so update does not notice a
    // later change of the setting.
    const bool barHidden = (!batteryBarRenderer || !batteryBarRenderer->enabled()) &&
                           (!batteryBarBGRenderer || !batteryBarBGRenderer->enabled());
    if (barHidden && hudOn) showBar(true);
    if (batteryBarRenderer && batteryBarRenderer->sharedMaterial()) {
        const engine::MaterialRef bar = batteryBarRenderer->material();
        if (torchBatteryLeft < 0.33f * TorchBatteryMax)
            bar->setColor({barEmptyColour.r + torchBatteryLeft * incrementRed,
                           barEmptyColour.g + torchBatteryLeft * incrementGreen,
                           barEmptyColour.b + torchBatteryLeft * incrementBlue, 1.0f});
        else
            bar->setColor(barFullColour);
        // A full battery gives an offset of 0.01, half 0.26 and empty 0.51; dividing by the
        // maximum keeps this span the same for a battery enlarged by the perk.
        bar->setTextureOffset("_MaskTex", {0.51f - torchBatteryLeft / (2.0f * TorchBatteryMax), 0.0f});
    }

    if (auto* anim = torchObject ? torchObject->getComponent<engine::Animation>() : nullptr) {
        // Fading to idle would cut off a one-shot clip, so it waits until none of these is
        // playing; after death it stays off until Init sets isAlive.
        bool busy = !isAlive;
        for (const char* clip : {"throwAway", "switch", "startUp", "stumbleRight", "stumbleLeft"})
            busy = busy || anim->isPlaying(clip);
        if (!busy && anim->hasClip("idle")) anim->crossFade("idle");
    }
    stepBattery(dt);
}

void script_pitchBlackModeManager::stepBattery(float dt) {
    // Scheduled by name, so the cancelInvoke in Init can drop a toggle still pending at a restart.
    if (TouchControls2* controls = TouchControls2::GetInstance(); controls && controls->HasShot())
        invoke("ToggleSpotLights", 0.08f);
    if (isTorchOn) {
        const float before = torchBatteryLeft;
        torchBatteryLeft -= dt * TorchDecayRate;
        // Counts just the charge that was there: with 0.1 left and a drain of 0.3, the charge
        // falls to -0.2 but 0.1 is added.
        batteryUsed += before - std::max(0.0f, torchBatteryLeft);
        torchOnTime += dt;
    } else {
        if (ChargeDelayCounter > DelayBeforeChargingStartsAgain) torchBatteryLeft += dt * TorchRechargeRate;
        ChargeDelayCounter += dt;
    }
    // Draining is what takes the charge below 0, so the torch is lit here and the toggle switches
    // it off. The charge is then set to 0, so recharging starts from there.
    if (torchBatteryLeft < 0.0f) {
        ToggleSpotLights();
        torchBatteryLeft = 0.0f;
    }
    if (torchBatteryLeft > TorchBatteryMax) torchBatteryLeft = TorchBatteryMax;
}

void script_pitchBlackModeManager::parkLightning() {
    if (LightningEffect) LightningEffect->transform().setPosition(kParked);
    if (LightningEffectGlow) LightningEffectGlow->transform().setPosition(kParked);
}

void script_pitchBlackModeManager::endFlash() {
    // One draw sets both the flash length and the glow's hide time, so the glow fades out together
    // with the flash.
    flashDurationCurrent = lightningGlowHideTime = drawFlashDuration();
    flashTimer = 0.0f;
    timeBetweenFlashesTimer = 0.0f;
    timeBetweenFlashes = gapForTorchState();
    ambientLightIntensity = 1.0f;
    lightningEffectPos = {engine::Random::range(-50.0f, 50.0f), 0.0f, 0.0f};
    parkLightning();
    flashIntensityScale = 1.0f / flashDurationCurrent;
    enable(LightningLight.get(), false);
    // Lets the next flash play its thunder again.
    hasPlayedOneTimeEvents = false;
    isLightningFlashing = false;
}

void script_pitchBlackModeManager::stepLightning(float dt) {
    if (!isLightningFlashing) {
        timeBetweenFlashesTimer += dt;
        if (timeBetweenFlashesTimer >= timeBetweenFlashes) {
            // This step only arms the flash; thunder and fading begin at the next one, with
            // flashTimer still at 0.
            isLightningFlashing = true;
            ++flashCount;
        }
        return;
    }
    if (!hasPlayedOneTimeEvents) {
        if (thunderAudioSource && !thunderSounds.empty()) {
            // The index relies on the integer range leaving out its upper bound.
            thunderAudioSource->setClip(
                thunderSounds[std::size_t(engine::Random::range(0, int(thunderSounds.size())))]);
            thunderAudioSource->play();
        }
        hasPlayedOneTimeEvents = true;
    }
    flashTimer += dt;
    ambientLightIntensity = fogScalar = 1.0f - flashTimer * flashIntensityScale;

    // Read at each step of the flash, so bolt and glow keep their distance from the tree line when
    // it moves.
    const float treeZ = treeLine ? treeLine->transform().position().z : 0.0f;
    if (LightningEffect)
        LightningEffect->transform().setPosition(
            flashTimer <= lightningObjectHideTime
                ? engine::Vec3(lightningEffectPos.x, lightningEffectPos.y, treeZ + 232.0f)
                : kParked);
    if (LightningEffectGlow) {
        if (flashTimer <= lightningGlowHideTime) {
            LightningEffectGlow->transform().setPosition(
                {lightningEffectPos.x, lightningEffectPos.y, treeZ + 232.5f});
            setColour(LightningEffectGlow.get(),
                      scaled(originalGlowCol, 1.0f - flashTimer / lightningGlowHideTime));
        } else {
            LightningEffectGlow->transform().setPosition(kParked);
        }
    }
    if (LightningLight) {
        LightningLight->setEnabled(true);
        LightningLight->intensity = fogScalar * 1.8f;
    }
    const float i = ambientLightIntensity * flashBrightnessScalar;
    setSharedColour(skyBox.get(), {i, i, i, i});
    // A lit torch holds the lens at lensAlphaScalar; the flash drives the lens dirt only in the
    // dark.
    if (!isTorchOn) setLensBlend(fogScalar * 0.6f);
    // Must come last: endFlash zeroes flashTimer and parks the bolt, and the code above would then
    // put it back in view and enable the light again.
    if (flashTimer >= flashDurationCurrent) endFlash();
}

void script_pitchBlackModeManager::lateUpdate() {
    // Set again after each update, so bolt and glow keep the bolt's starting rotation even if a
    // parent object turns.
    if (LightningEffect) LightningEffect->transform().setRotation(iniLightningRot);
    if (LightningEffectGlow) LightningEffectGlow->transform().setRotation(iniLightningRot);
}
