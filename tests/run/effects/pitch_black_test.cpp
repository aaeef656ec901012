/*
 * Checks the pitch-black mode: the torch with its battery, the lightning and what the two do to
 * light, fog, lens and status bar. A test starts a run, waits if needed for the torch to switch
 * itself on, then sets the manager's timers directly so that a flash or a drain happens at a known
 * frame. Torch and lightning are linked, since switching the torch picks a new gap until the next
 * flash, and the perks scale both when a run starts. The remaining tests cover restart, pause,
 * death, scene change and the world's fog.
 */
#include <gtest/gtest.h>

#include "../RunFixture.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "progression/perks/PerkBoostManager.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/script_gameGUI.h"
#include "run/script_pitchBlackModeManager.h"

namespace hftest {
namespace {

using GAME_MODE = Hollowfield::GAME_MODE;
using PERK = script_perkManager::PERK;
using engine::GameObject;

class PitchBlackTest : public RunFixture {
  protected:
    // A pitch-black run in GAME with the torch manager first activated (torch still off).
    void play() {
        // The order matters: the run must be started before the component is looked up, and one
        // frame has to pass before the manager is asked for and found started.
        startPlaying(GAME_MODE::PITCHBLACK);
        torch = move->getComponent<FlashlightModeGamePlay>();
        ASSERT_NE(torch, nullptr);
        runFrames(1);
        m = torch->Manager();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->started());
    }
    void untilTorchOn() {
        // Two hundred frames are 4 s, well beyond the roughly 1.2 s the torch takes to come on.
        ASSERT_TRUE(runUntil([&] { return m->isTorchOn; }, 200));
    }
    void restartWith(std::initializer_list<PERK> active, bool boosted = false) {
        // Perks are cleared before the wanted ones are set, so nothing carries over from the
        // previous case. StartRun comes last because the manager takes the perks and their boosts
        // into account when the run begins.
        perks().Reset();
        for (PERK p : active) perks().SetPerkActive(p, true);
        perks().perksFree = true;  // the effects, not the charge
        PerkBoostManager* boosts = root->GetPerkBoostManager();
        // The boost table is optional, so it has to be created before it can be filled. The one
        // flag is then given to all its entries, which does not matter for perks that are not
        // active.
        boosts->perksBoostedThisRun.emplace();
        boosts->perksBoostedThisRun->fill(boosted);
        ASSERT_TRUE(RunStarter::StartRun());
    }
    engine::Renderer& bar() { return *m->batteryBarRenderer; }
    float maskOffset() { return bar().material()->getTextureOffset("_MaskTex").x; }
    float lensBlend() {
        return m->lensDirtObject->getComponent<engine::Renderer>()->material()->getFloat("_Blend");
    }
    // No flash until the test asks for one.
    void holdLightning() {
        // A gap of a million seconds with the count at 0 keeps flashes out of any test, until
        // switching the torch draws a new gap.
        m->timeBetweenFlashes = 1e6f;
        m->timeBetweenFlashesTimer = 0.0f;
    }

    FlashlightModeGamePlay* torch = nullptr;
    script_pitchBlackModeManager* m = nullptr;
};

TEST_F(PitchBlackTest, TorchHangsUnderTheWeaponHolderAndSwitchesItselfOnAfterTheStart) {
    play();
    GameObject* obj = torch->GetFlashlightModeObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->transform().parent(), &attr->weaponObject->transform());
    EXPECT_NEAR(glm::length(obj->transform().localPosition() - engine::Vec3(0.15f, -0.25f, 0.35f)), 0.0f,
                1e-6f);
    ASSERT_TRUE(torch->TorchObj);
    EXPECT_EQ(torch->TorchObj->name(), "mesh_torch");
    EXPECT_TRUE(torch->TorchObj->getComponent<engine::Animation>()->isPlaying("startUp"));

    EXPECT_FALSE(m->isTorchOn);
    EXPECT_EQ(engine::RenderSettings::current().ambientLight, m->ambientLightColNight);
    // The torch comes on somewhere between 1.0 and 1.2 s after the start. Until then the night
    // ambient light applies, and with the beam on it drops to black.
    runSeconds(1.0);
    EXPECT_FALSE(m->isTorchOn);
    runSeconds(0.2);
    EXPECT_TRUE(m->isTorchOn);
    EXPECT_TRUE(m->spotLightInner->enabled());
    EXPECT_TRUE(m->TorchGlowObject->activeSelf());
    EXPECT_EQ(lensBlend(), m->lensAlphaScalar);
    EXPECT_EQ(engine::RenderSettings::current().ambientLight, (engine::Color{0, 0, 0, 0}));
    EXPECT_TRUE(bar().enabled());

    torch->StumbleLeft();
    EXPECT_TRUE(torch->TorchObj->getComponent<engine::Animation>()->isPlaying("stumbleLeft"));
}

TEST_F(PitchBlackTest, HeldOnTheBatteryLastsTwentySecondsAndEndsAtExactlyZero) {
    play();
    untilTorchOn();
    holdLightning();
    // The mask slides from 0.01 for a full battery to 0.51 for an empty one. With the plain
    // maximum of 10, half charge gives 0.51 - 5 / 20 = 0.26.
    EXPECT_EQ(maskOffset(), 0.51f - m->torchBatteryLeft / (2.0f * 10.0f));
    int frames = 0;
    // The frame cap of 40 s ends the loop if the battery never runs out, and the checks below then
    // fail instead of the test hanging.
    while (m->isTorchOn && frames < 2000) {
        runFrames(1);
        ++frames;
    }
    EXPECT_FALSE(m->isTorchOn);
    EXPECT_EQ(m->torchBatteryLeft, 0.0f);
    // Ten units in 20 s means half a unit a second, or 0.01 a frame. The tolerance allows for two
    // frames either way.
    EXPECT_NEAR(frames * 0.02f, 20.0f, 0.05f);
    EXPECT_NEAR(m->batteryUsed, 10.0f, 1e-3f);
    runFrames(1);                          // the bar shows the battery of the frame before
    EXPECT_EQ(m->torchBatteryLeft, 0.0f);  // no recharge yet
    EXPECT_EQ(maskOffset(), 0.51f);
    EXPECT_EQ(bar().material()->color(), (engine::Color{1, 0, 0, 1}));  // empty: the empty colour
}

TEST_F(PitchBlackTest, RechargeWaitsItsDelayAndTheTorchWaitsItsReOnDelay) {
    play();
    untilTorchOn();
    holdLightning();
    runSeconds(4.0);
    m->ToggleSpotLights();
    ASSERT_FALSE(m->isTorchOn);
    const float low = m->torchBatteryLeft;

    runSeconds(0.4);
    m->ToggleSpotLights();  // within 0.5 s of switching off: refused
    EXPECT_FALSE(m->isTorchOn);
    // Together with the 0.4 s above this is 1.18 s, just inside the delay of 1.2 s, so the battery
    // must not have moved at all. The refused switch in between must not restart that delay.
    runSeconds(0.78);
    EXPECT_EQ(m->torchBatteryLeft, low);  // no recharge in the first 1.2 s
    runSeconds(2.0);
    // The delay uses up the first 0.02 s of these two seconds. The remaining 1.98 s at half a unit
    // a second add 0.99.
    EXPECT_NEAR(m->torchBatteryLeft, low + (2.0f - 0.02f) * 0.5f, 0.02f);

    m->ToggleSpotLights();  // long enough off: on, whatever the battery
    EXPECT_TRUE(m->isTorchOn);
}

TEST_F(PitchBlackTest, FirePressTogglesTheTorchAfterItsShortDelay) {
    play();
    untilTorchOn();
    controls().SetShoot(true);
    // The press is seen in this frame but acts a little later, so the torch is still on right
    // after it.
    runFrames(1);
    controls().SetShoot(false);
    EXPECT_TRUE(m->isTorchOn);
    runSeconds(0.1);
    EXPECT_FALSE(m->isTorchOn);
    EXPECT_TRUE(m->torchAudioSource->isPlaying());

    controls().SetShoot(true);  // a second press inside 0.5 s does not switch it on
    runFrames(1);
    controls().SetShoot(false);
    runSeconds(0.2);
    EXPECT_FALSE(m->isTorchOn);
}

TEST_F(PitchBlackTest, PerksScaleTheBatteryBeamAndLightningByTheirPlainOrBoostedFactors) {
    play();
    // The unscaled values are kept aside because the factors apply to these and not to what the
    // last run left. The same manager goes through all the cases, so a factor that piled up from
    // run to run would show.
    const float intensity = m->originalFlashlightIntensity, range = m->originalFlashlightRange,
                angle = m->originalFlashlightSpotAngle;
    struct Case {
        std::initializer_list<PERK> perks;
        bool boosted;
        float battery, light, lightRange, spot, lightning;
    };
    const Case cases[] = {
        {{}, false, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {{PERK::BATTERYBOOST}, false, 12.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {{PERK::BATTERYBOOST}, true, 15.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {{PERK::BRIGHTERLIGHT}, false, 10.0f, 1.5f, 1.4f, 1.2f, 1.0f},
        {{PERK::BRIGHTERLIGHT}, true, 10.0f, 2.0f, 1.75f, 1.4f, 1.0f},
        {{PERK::MORELIGHTNING}, false, 10.0f, 1.0f, 1.0f, 1.0f, 0.8f},
        {{PERK::MORELIGHTNING}, true, 10.0f, 1.0f, 1.0f, 1.0f, 0.6f},
    };
    for (const Case& c : cases) {
        restartWith(c.perks, c.boosted);
        EXPECT_EQ(m->TorchBatteryMax, c.battery);
        EXPECT_EQ(m->torchBatteryLeft, c.battery);
        EXPECT_EQ(m->spotLightInner->intensity, intensity * c.light);
        EXPECT_EQ(m->spotLightInner->range, range * c.lightRange);
        EXPECT_EQ(m->spotLightInner->spotAngle, angle * c.spot);
        EXPECT_EQ(m->lightningFrequncyPerkScaler, c.lightning);
        // The first gap of a run: the torch-off range, scaled, plus 5 s.
        EXPECT_GE(m->timeBetweenFlashes, 0.25f * c.lightning + 5.0f);
        // Without the perk the first gap lies between 5.25 and 11.5 s. With the boosted factor 0.6
        // it lies between 5.15 and 8.9, as the extra 5 s are not scaled.
        EXPECT_LE(m->timeBetweenFlashes, 6.5f * c.lightning + 5.0f);
    }
}

TEST_F(PitchBlackTest, BoostedBatteryBarStillSpansItsWholeMask) {
    play();
    restartWith({PERK::BATTERYBOOST}, true);
    runFrames(1);
    // The bar has to divide by the boosted maximum: 0.51 - 15 / 30 = 0.01. Dividing by the plain
    // 10 would push the mask to -0.24.
    EXPECT_NEAR(maskOffset(), 0.01f, 1e-6f);
    m->torchBatteryLeft = 0.0f;
    runFrames(1);
    EXPECT_EQ(maskOffset(), 0.51f);
    m->torchBatteryLeft = 0.3f * 15.0f;  // below a third: from the empty colour up
    runFrames(1);
    const engine::Color c = bar().material()->color();
    // 0.3 * 15 = 4.5 units are left, so green stands at 0.45 on its way up from the empty colour.
    EXPECT_FLOAT_EQ(c.g, 0.0f + m->torchBatteryLeft * 0.1f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST_F(PitchBlackTest, RestartAlwaysBeginsWithTheTorchOff) {
    play();
    untilTorchOn();
    restartWith({});
    EXPECT_FALSE(m->isTorchOn);
    // A torch already off, long enough to be switchable: the restart leaves it off.
    m->ChargeDelayCounter = 5.0f;
    const int clicks = m->torchAudioSource->playCount();
    restartWith({});
    EXPECT_FALSE(m->isTorchOn);
    EXPECT_EQ(m->torchAudioSource->playCount(), clicks);  // quietly
    EXPECT_FALSE(m->spotLightInner->enabled());
}

TEST_F(PitchBlackTest, SeededGapsRepeatAndFollowTheTorchState) {
    play();
    std::vector<float> first, second;
    for (auto* out : {&first, &second}) {
        // The same seed before both rounds makes the five gaps repeat, provided that Init draws
        // the same number of random values each time.
        engine::Random::initState(77);
        for (int i = 0; i < 5; ++i) {
            m->Init();
            out->push_back(m->timeBetweenFlashes);
        }
    }
    EXPECT_EQ(first, second);
    untilTorchOn();
    // Switching on replaced the gap (no extra 5 s) and kept the count going.
    EXPECT_GE(m->timeBetweenFlashes, 2.0f);
    EXPECT_LE(m->timeBetweenFlashes, 14.5f);
    EXPECT_GT(m->timeBetweenFlashesTimer, 1.0f);
}

TEST_F(PitchBlackTest, SwitchingKeepsTheCountSoAFlashCanStartOnTheNextFrame) {
    play();
    untilTorchOn();
    holdLightning();
    runSeconds(2.0);
    const float counted = m->timeBetweenFlashesTimer;
    // Equal ends make the torch-off gap exactly 0.25 s. About 2 s have been counted by then, so
    // the new gap is already over and the flash begins on the next frame.
    m->MinTimeBetweenLightningTorchOff = m->MaxTimeBetweenLightningTorchOff = 0.25f;
    m->ToggleSpotLights();
    EXPECT_EQ(m->timeBetweenFlashesTimer, counted);
    EXPECT_EQ(m->timeBetweenFlashes, 0.25f);
    runFrames(1);
    EXPECT_TRUE(m->isLightningFlashing);
}

TEST_F(PitchBlackTest, FlashFadesOverItsDurationAndEndsWithANewGap) {
    play();
    untilTorchOn();
    m->ToggleSpotLights();  // torch off: the lens dirt follows the flash
    // Setting the gap to the time already counted makes the flash due on the next frame.
    m->timeBetweenFlashes = m->timeBetweenFlashesTimer;
    const int thunders = m->thunderAudioSource->playCount();
    runFrames(1);
    ASSERT_TRUE(m->isLightningFlashing);
    // The frame that starts a flash does not light anything yet; the brightness appears from the
    // following frame on.
    EXPECT_EQ(m->GetLightIntensity(), 0.0f);

    const float duration = m->flashDurationCurrent;
    ASSERT_GE(duration, 0.5f);
    ASSERT_LE(duration, 1.25f);
    const float treeZ = GameObject::find("mesh_TreeLine")->transform().position().z;
    auto* sky = GameObject::find("mesh_bg")->getComponent<engine::Renderer>();
    float previous = 1.0f;
    while (m->isLightningFlashing) {
        runFrames(1);
        // The frame that ends the flash has already reset the timer and brightness, so the checks
        // for a running flash no longer apply to it.
        if (!m->isLightningFlashing) break;
        const float f = m->GetLightIntensity();
        // Brightness falls in a straight line. For a flash of 1 s at 0.2 s it is 0.8, which makes
        // the light 1.44, the sky 0.4 and the lens dirt 0.48.
        EXPECT_FLOAT_EQ(f, 1.0f - m->flashTimer * (1.0f / duration));
        EXPECT_LT(f, previous);
        previous = f;
        EXPECT_TRUE(m->LightningLight->enabled());
        EXPECT_FLOAT_EQ(m->LightningLight->intensity, f * 1.8f);
        EXPECT_FLOAT_EQ(sky->sharedMaterial()->color().r, f * 0.5f);
        EXPECT_FLOAT_EQ(lensBlend(), f * 0.6f);
        const float boltZ = m->LightningEffect->transform().position().z;
        // The bolt stands behind the tree line for the first 0.4 s and is then parked at z = -50,
        // although the light goes on fading.
        EXPECT_FLOAT_EQ(boltZ, m->flashTimer <= 0.4f ? treeZ + 232.0f : -50.0f);
    }
    EXPECT_EQ(m->thunderAudioSource->playCount(), thunders + 1);
    EXPECT_EQ(m->GetLightIntensity(), 0.0f);
    EXPECT_LE(m->fogScalar, 0.0f);
    EXPECT_FALSE(m->LightningLight->enabled());
    EXPECT_EQ(m->flashTimer, 0.0f);
    EXPECT_EQ(m->timeBetweenFlashesTimer, 0.0f);
    EXPECT_GE(m->timeBetweenFlashes, 0.25f);
    EXPECT_LE(m->timeBetweenFlashes, 6.5f);
    EXPECT_EQ(m->flashIntensityScale, 1.0f / m->flashDurationCurrent);
    EXPECT_NEAR(glm::length(m->LightningEffect->transform().position() - engine::Vec3(0.0f, 0.0f, -50.0f)),
                0.0f, 1e-4f);
}

TEST_F(PitchBlackTest, BarHidesWhilePausedAndStaysHiddenWithTheHudOff) {
    play();
    untilTorchOn();
    script_gameGUI::gamePaused = true;
    const float left = m->torchBatteryLeft;
    runFrames(10);
    EXPECT_FALSE(bar().enabled());
    EXPECT_EQ(m->torchBatteryLeft, left);
    script_gameGUI::gamePaused = false;
    runFrames(1);
    EXPECT_TRUE(bar().enabled());

    // Pausing and resuming is what brings the bar back above, so the same round trip must leave it
    // hidden once hudOn is false.
    m->hudOn = false;  // what the local key HUD_OFF = 1 gives at first activation
    script_gameGUI::gamePaused = true;
    runFrames(1);
    script_gameGUI::gamePaused = false;
    runFrames(10);
    EXPECT_FALSE(bar().enabled());
}

TEST_F(PitchBlackTest, HudOffKeyIsReadAtFirstActivation) {
    // Has to be stored before the run starts, since the manager takes it over at its first
    // activation.
    PlayerProfile::SetLocalInt(PlayerProfile::LocalId::HUD_OFF, 1);
    play();
    EXPECT_FALSE(m->hudOn);
    // Long enough for the torch to come on, the moment at which the bar would otherwise be
    // showing.
    runSeconds(2.0);
    EXPECT_FALSE(bar().enabled());
}

TEST_F(PitchBlackTest, DeathThrowsTheTorchAwayWithTheBeamOn) {
    play();
    untilTorchOn();
    // The torch is switched off first, so a beam that is on afterwards must come from the death
    // effect. It comes on at once, without the 0.5 s wait that a normal switch has to respect.
    m->ToggleSpotLights();
    torch->FlashLightModeEffectOnDeath();
    EXPECT_FALSE(m->isAlive);
    EXPECT_TRUE(m->isTorchOn);
    EXPECT_TRUE(m->spotLightInner->enabled());
    EXPECT_EQ(m->GetLightIntensity(), 0.0f);
    EXPECT_TRUE(torch->TorchObj->getComponent<engine::Animation>()->isPlaying("throwAway"));
    EXPECT_EQ(GameObject::find("mesh_bg")->getComponent<engine::Renderer>()->sharedMaterial()->color(),
              (engine::Color{0, 0, 0, 1}));
}

TEST_F(PitchBlackTest, TorchGoesWithThePlayerAndComesBackWithTheNextScene) {
    play();
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<GameObject> first = torch->GetFlashlightModeObject();
    engine::destroy(&move->gameObject());
    runFrames(1);
    EXPECT_FALSE(first);
    loadRunScene(GAME_MODE::PITCHBLACK);
    auto* again = move->getComponent<FlashlightModeGamePlay>();
    ASSERT_NE(again->GetFlashlightModeObject(), nullptr);
    // Inactive objects are included in the search, so a manager left over from the first scene
    // would be counted as well.
    EXPECT_EQ(engine::Engine::current().findObjectsOfType<script_pitchBlackModeManager>(true).size(), 1u);
}

TEST_F(PitchBlackTest, OtherModesMakeNoTorch) {
    startPlaying(GAME_MODE::CLASSIC);
    runFrames(2);
    EXPECT_EQ(move->getComponent<FlashlightModeGamePlay>()->GetFlashlightModeObject(), nullptr);
}

TEST_F(PitchBlackTest, WorldFogFollowsTheFlashBrightness) {
    play();
    untilTorchOn();
    m->timeBetweenFlashes = m->timeBetweenFlashesTimer;
    runFrames(3);  // the flash has started and is fading
    ASSERT_TRUE(m->isLightningFlashing);
    // The fog is the night colour scaled by the flash brightness and the world's own factor, with
    // alpha kept at 1. At brightness 0 it is therefore plain black, as checked at the end.
    const float k = m->GetLightIntensity() * world->FogBrightnessScalar;
    ASSERT_GT(k, 0.0f);
    const engine::Color& night = world->NightTimeFogColour;
    EXPECT_EQ(engine::RenderSettings::current().fogColor,
              (engine::Color{k * night.r, k * night.g, k * night.b, 1}));
    EXPECT_TRUE(world->ShouldStopSpawningTreesDuringLightning);
    runUntil([&] { return !m->isLightningFlashing; }, 200);
    // Gives the world a frame to take over the end of the flash before its fog and tree spawning
    // are checked.
    runFrames(1);
    EXPECT_EQ(engine::RenderSettings::current().fogColor, (engine::Color{0, 0, 0, 1}));
    EXPECT_FALSE(world->ShouldStopSpawningTreesDuringLightning);
}

}  // namespace
}  // namespace hftest
