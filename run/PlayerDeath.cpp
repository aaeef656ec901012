/*
 * Runs the player's death from the first frame to the results screen. LoadDeathZombies prepares
 * the attackers beforehand; ProcessDeath is then called repeatedly, and its first call runs
 * playerDeath, which stops play, starts the death clips, saves and reports the run. Later calls
 * advance two clocks: the killer's clip time drives blood, splat and hit sounds, while fadeTimer
 * drives the fade of picture and sound. When fadeTimer reaches 0.9 the camera goes off, the
 * weapons are unloaded and LaunchResults opens the results flow, after which further calls do
 * nothing.
 */
#include "run/PlayerDeath.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "engagement/AnalyticsHelper.h"
#include "engagement/BrandIntegrationManager.h"
#include "engagement/InterstitialManager.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsManager.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunUtil.h"
#include "run/effects/script_flipbookTexture.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_pitchBlackModeManager.h"
#include "run/script_trackables.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_worldEverything.h"
#include "run/world/script_zombiePack.h"
#include "store/Money.h"
#include "store/RewardsData.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/dog/CompanionManager.h"
#include "weapons/script_weaponAction.h"

using GAME_MODE = Hollowfield::GAME_MODE;

namespace {
// A missing screen or a frame list that is too short leaves the current texture in place.
void setDeathTexture(engine::GameObject* screen, const std::vector<engine::TextureRef>& frames,
                     std::size_t i) {
    if (!screen || i >= frames.size()) return;
    if (auto* r = screen->getComponent<engine::Renderer>()) r->material()->setMainTexture(frames[i]);
}

void playHit(const char* name) {
    if (engine::GameObject* g = engine::GameObject::find(name))
        if (auto* s = g->getComponent<engine::AudioSource>()) {
            s->setVolume(0.2f);
            s->play();
        }
}

// Switches only the direct children; the parent object keeps its own state.
void showChildren(engine::GameObject* g, bool on) {
    if (!g) return;
    for (engine::Transform* c : g->transform().children()) c->gameObject().setActive(on);
}
}  // namespace

void PlayerDeath::awake() {
    if (deathSplat) flipbookScript = deathSplat->getComponent<script_flipbookTexture>();
}

// Clearing splatShown_ along with the overlays lets the next death show its splat again.
void PlayerDeath::hideDeathScreen() {
    hf::run::showOverlay(deathscreen.get(), false);
    hf::run::showOverlay(deathSplat.get(), false);
    if (flipbookScript) flipbookScript->flipOn = false;
    splatShown_ = false;
}

void PlayerDeath::Init() {
    hideDeathScreen();
    fadeTimer = 0.0f;
}

// Resets the death visuals and fetches the two attackers from the zombie pack. It may be called
// again: once both attackers are set it only does the reset part.
void PlayerDeath::LoadDeathZombies() {
    hideDeathScreen();
    attr = getComponent<PlayerInGameAttributes>();
    if (deathArms) hf::run::setActiveRecursively(*deathArms, false);
    fadeTimer = 0.0f;
    // playerDeath hides these children, so they are brought back here for the next run.
    showChildren(deathStopDandies.get(), true);
    if (!attr || (attr->deathZombieLeft && attr->deathZombieRight)) return;
    script_zombiePack* pack = script_zombiePack::GetInstance();
    if (!pack) {
        engine::Log::info("Failed to find zombie pack");
        engine::Log::info("Zombie pack selected is: " + (Hollowfield::Instance()
                                                             ? Hollowfield::Instance()->GetZombiePack()
                                                             : std::string()));
        return;
    }
    engine::Transform* cameraAction = transform().find("Camera_Action");
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* z = pack->GetDeathZombie(i);
        // An empty slot is skipped and leaves that side unset, so a later call tries the pack
        // again.
        if (!z) continue;
        hf::run::setActiveRecursively(*z, true);
        // Under Camera_Action the attackers move with the view; without that node they keep their
        // present parent.
        if (cameraAction) z->transform().setParent(cameraAction);
        (i == 0 ? attr->deathZombieLeft : attr->deathZombieRight) = z;
    }
}

void PlayerDeath::ProcessDeath() {
    if (!attr) attr = getComponent<PlayerInGameAttributes>();
    if (!attr) return;
    // playerDeath sets isPlayerDead, so it runs only on the first call.
    if (!attr->isPlayerDead) playerDeath();
    engine::AudioSource* eating = attr->zombieEatingAudio.get();
    // The eating sound starts a quarter of the way into the fade and is restarted if it ends
    // before 0.8.
    if (fadeTimer >= 0.25f && fadeTimer < 0.8f && eating && !eating->isPlaying()) {
        eating->setVolume(0.5f);
        eating->play();
    }
    // Past 0.9 the results have already been launched, and this return keeps that from happening
    // twice.
    if (fadeTimer >= 0.9f) return;
    ProcessFadeOut();

    const float dt = engine::Time::deltaTime();
    const float t = hf::run::clipTime(playerKillerActual.get(), "playerDeath");
    // A negative clip time skips all the timed effects, while the fade below goes on regardless.
    if (playerKillerActual && t >= 0.0f) {
        if (t > 0.5f) hf::run::showOverlay(deathscreen.get(), true);
        if (t > 0.7f) setDeathTexture(deathscreen.get(), bloodFrames, 1);
        if (t > 1.5f) setDeathTexture(deathscreen.get(), bloodFrames, 2);
        // The splat comes up over the blood once and plays its flipbook through.
        if (t > 1.7f && !splatShown_) {
            splatShown_ = true;
            hf::run::showOverlay(deathSplat.get(), true);
            if (flipbookScript) flipbookScript->flipOn = true;
        }
        // True only on the frame in which the clip passes the mark: with dt 0.03, t = 2.11 came
        // from 2.08 and plays the hit, and the next frame at 2.14 doesn't.
        if (t >= 2.1f && t - dt < 2.1f) playHit("AudioZombieHit01");
        if (t >= 4.3f && t - dt < 4.3f) playHit("AudioZombieHit02");
    }
    const float a = engine::math::clamp(fadeTimer, 0.0f, 1.0f);
    auto& listener = engine::AudioListener::current();
    // Volume follows the fade down to a floor of 0.01. A listener already at or below that is left
    // alone, so muted sound isn't turned back on.
    if (listener.volume > 0.01f) listener.volume = std::max(1.0f - a, 0.01f);

    // The fire press is taken every frame, so a press in the first quarter is used up there
    // and cannot skip the fade later.
    TouchControls2* controls = TouchControls2::GetInstance();
    const bool fired = controls && controls->HasShot();
    // Jumping to 1 passes the 0.9 test below, so the results open in this same frame.
    if (fired && fadeTimer > 0.25f) fadeTimer = 1.0f;
    // fadeTimer is a fraction of endFadeDuration, not seconds, so the duration must not be 0. With
    // a duration of 4 the fade ends after about 3.6 s, before the second hit sound at 4.3 s of a
    // clip started with it.
    fadeTimer += dt / attr->endFadeDuration;

    // Final step, reached once per death. The overlay is made fully opaque because the fade stops
    // short of 1 when it isn't skipped.
    if (fadeTimer >= 0.9f) {
        if (attr->gameCamera) attr->gameCamera->setEnabled(false);
        if (attr->fadeOut)
            if (auto* r = attr->fadeOut->getComponent<engine::Renderer>())
                r->material()->setColor({1, 1, 1, 1});
        engine::ShaderGlobals::current().setColor("_FogColor", engine::RenderSettings::current().fogColor);
        if (skyMat) skyMat->setFloat("_Blend", 1.0f);
        if (listener.volume > 0.0f) listener.volume = 0.01f;
        if (attr->weaponObject)
            if (auto* holder = attr->weaponObject->getComponent<script_weaponAction>())
                holder->UnloadWeapons();
        LaunchResults();
        if (eating) eating->stop();
    }
}

// One-time work at the moment of death. The fade's starting values are captured first, then play
// is paused, the clips and sounds are switched over, and the run is scored, saved and reported.
void PlayerDeath::playerDeath() {
    if (CompanionManager* dogs = CompanionManager::Instance())
        if (script_companion* dog = dogs->Companion()) dog->ReactToPlayerDeath();
    // Has to come before the mode branch, which reads the starting blend from this material.
    if (skytorus)
        if (auto* r = skytorus->getComponent<engine::Renderer>()) skyMat = r->sharedMaterial();
    fadeTimer = 0.0f;
    if (Hollowfield::CurrentMode() == GAME_MODE::PITCHBLACK) {
        auto* torch = getComponent<FlashlightModeGamePlay>();
        script_pitchBlackModeManager* manager = torch ? torch->Manager() : nullptr;
        currentBlend = manager ? manager->GetLightIntensity() : 0.0f;
        currentFog = {0, 0, 0, 0};
        if (torch) torch->FlashLightModeEffectOnDeath();
    } else {
        // Outside pitch black the fade starts from the world's present fog, or from the render
        // settings when there is no world object, so the colour doesn't jump on the first frame.
        engine::GameObject* world = engine::GameObject::find("worldEverything");
        auto* w = world ? world->getComponent<script_worldEverything>() : nullptr;
        currentFog = w ? w->currentFog : engine::RenderSettings::current().fogColor;
        currentBlend = skyMat ? skyMat->getFloat("_Blend") : 0.0f;
    }
    attr->isPlayerDead = true;
    script_gameGUI::SetPaused(true, script_gameGUI::PauseKind::Death);
    if (auto* scream = getComponent<engine::AudioSource>(); scream && attr->deathSound) {
        scream->setClip(attr->deathSound);
        scream->setVolume(attr->screamVolume);
        scream->setPitch(1.0f);
        scream->play();
    }
    // The killer's enemy script sits on the parent of playerKillerActual, not on the object
    // itself.
    if (playerKillerActual)
        if (engine::Transform* p = playerKillerActual->transform().parent())
            if (auto* enemy = p->gameObject().getComponent<script_enemyAction>()) enemy->SetMaulingPlayer();
    if (deathArms) {
        hf::run::setActiveRecursively(*deathArms, true);
        hf::run::crossFade(deathArms.get(), "armsDeath");
    }
    auto* move = getComponent<script_moveAction>();
    if (move) hf::run::crossFade(move->glanceObject.get(), "cameraDeath");
    hf::run::playClip(attr->deathZombieLeft.get(), "deathAttackLeft");
    hf::run::playClip(attr->deathZombieRight.get(), "deathAttackRight");
    // Moves the player back by one forward vector.
    transform().setPosition(transform().position() - transform().forward());
    if (attr->deathStopAudioBreathing) attr->deathStopAudioBreathing->stop();
    if (attr->deathStopAudioGrass) attr->deathStopAudioGrass->stop();
    if (attr->deathStopAnimCam) attr->deathStopAnimCam->stop();
    if (script_HUDMenu* hud = attr->HUDMenu.get()) hud->PlayerDied();
    if (script_microgoalManager* goals = script_microgoalManager::instance())
        goals->StopMonitoringGoals(true);
    if (Hollowfield::Instance()) Hollowfield::Instance()->PlaythroughFinished();
    // With a move component its own tracker is used, even when that is null; the shared instance
    // serves only when the component is absent. The steps below therefore check stats each time.
    script_trackables* stats = move ? move->trackerScript.get() : script_trackables::GetInstance();
    if (stats) {
        stats->Save();
        stats->ReportScores();
    }
    if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance()) brand->OnGameComplete();
    script_perkManager* perks = script_perkManager::instance();
    // Tokens are worked out from this run's distance, kills and mode, and are given only when both
    // the tracker and the perk manager exist.
    if (stats && perks)
        perks->AddTokensEarned(RewardsData::GetTokenRewardForRun(stats->currentDistance, stats->currentKills,
                                                                 Hollowfield::CurrentMode()),
                               Money::Origin::Single_Run_Award);
    if (stats) stats->StopCheckingAchievements();
    showChildren(deathStopDandies.get(), false);

    using A = AnalyticExtensions::Attribute;
    auto end = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Game_End);
    AnalyticExtensions::AttributeMap perkAttributes;
    if (perks) perks->LogPerksToAnalyticEventAttributes(perkAttributes);
    AnalyticExtensions::SetAttributes(end, perkAttributes);
    // Without a tracker the event is still sent, with zeros for the run figures.
    AnalyticExtensions::SetInt(end, A::Total_Kills, stats ? stats->totalKills : 0);
    AnalyticExtensions::SetInt(end, A::Total_Distance, stats ? stats->totalDistance : 0);
    AnalyticExtensions::SetInt(end, A::Run_Distance, stats ? stats->currentDistance : 0);
    AnalyticExtensions::SetInt(end, A::Total_Currency, Money::GetAmount());
    AnalyticExtensions::SetString(
        end, A::Zombie_Pack_Name,
        Hollowfield::Instance() ? Hollowfield::Instance()->GetZombiePack() : std::string(), true);
    AnalyticExtensions::SetString(end, A::Game_Mode, engine::name(Hollowfield::CurrentMode()), true);
    end.Send();
    if (AnalyticsHelper* helper = AnalyticsHelper::GetInstance()) helper->Report();
    // Touch controls stay enabled until LaunchResults, so ProcessDeath can still read a tap that
    // skips the fade.
    ControllerInputManager::AllowInputProcessing(false);
    if (Hollowfield::Instance()) {
        // At most one funnel event is sent per death: the playthrough count is looked at only
        // after the first run has been completed.
        if (!Hollowfield::Instance()->HasCompleteFirstGameRun())
            FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 7);
        else if (Hollowfield::Instance()->GetPlaythroughs() == 2)
            FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 20);
    }
}

// Applies the current fadeTimer to the overlay, fog and sky. At a quarter of the way the overlay
// alpha is 0.25 and a fog red of 0.4 is down to 0.3. It uses attr unchecked, so ProcessDeath must
// have found it first.
void PlayerDeath::ProcessFadeOut() {
    hf::run::showOverlay(attr->fadeOut.get(), true);
    const float a = engine::math::clamp(fadeTimer, 0.0f, 1.0f);
    hf::run::setOverlayAlpha(attr->fadeOut.get(), a);
    const float r = currentFog.r * (1.0f - a), g = currentFog.g * (1.0f - a), b = currentFog.b * (1.0f - a);
    auto& render = engine::RenderSettings::current();
    auto& globals = engine::ShaderGlobals::current();
    // Pitch black drops sky blend and fog to black at once; other modes scale down from the values
    // playerDeath captured.
    if (Hollowfield::CurrentMode() == GAME_MODE::PITCHBLACK) {
        if (skyMat) skyMat->setFloat("_Blend", 0.0f);
        globals.setColor("_FogColor", {0, 0, 0, 0});
        render.fogColor = {0, 0, 0, 1};
    } else {
        globals.setColor("_FogColor", {r, g, b, 1});
        render.fogColor = {r, g, b, 1};
        if (skyMat) {
            skyMat->setFloat("_Blend", currentBlend * (1.0f - a));
            skyMat->setColor({r, g, b, 1});
        }
    }
}

// Hands over from the death scene to the results. It relies on ProcessDeath to call it only once
// per death.
void PlayerDeath::LaunchResults() {
    ResultsSelector::Results()->StartResultsFlow();
    InterstitialManager::Cache("level_complete");
    if (TouchControls2* controls = TouchControls2::GetInstance()) controls->Disable();
    if (auto* move = getComponent<script_moveAction>()) move->OnDeathFinished();
    // Free perks are cleared only now, since playerDeath still had to log them with the run's
    // analytics.
    if (script_perkManager* perks = script_perkManager::instance())
        if (perks->perksWereFree) perks->Reset();
}
