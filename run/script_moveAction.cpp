/*
 * Drives the player through a run as a state machine: update hands each frame to the intro script,
 * to gameStep or to the death script, by currentState. Init puts the per-run state back, and
 * StartGame or FinishedPlayingIntro moves the run into GAME. Inside gameStep the speed comes from
 * the distance covered so far, the move is applied, and the distance is then read back from the
 * new position. Trigger contacts arrive beside this loop: hazards can set a sideways kick that
 * later steps spend, or switch the state to DEAD, and unrecognised contacts are passed on through
 * PlayerContact.
 */
#include "run/script_moveAction.h"

#include <cmath>
#include <cstdio>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/CrossPromo.h"
#include "engagement/analytics/AnalyticExtensions.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/ui/UIButton.h"
#include "progression/boards/script_achievements.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/GameIntro.h"
#include "run/IntroSequence.h"
#include "run/PlayerDeath.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunUtil.h"
#include "run/effects/LensDrip.h"
#include "run/input/ControllerInputManager.h"
#include "run/input/TouchControls2.h"
#include "run/script_bonusPool.h"
#include "run/script_gameGUI.h"
#include "run/script_trackables.h"
#include "run/world/MoveGrass.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/GameInfoPopupManager.h"
#include "weapons/Weapon.h"

using PERK = script_perkManager::PERK;
using GAME_MODE = Hollowfield::GAME_MODE;

namespace {
// With no Hollowfield object, this and firstRunComplete both answer as for a newcomer: the intro
// is due and the first run is not complete.
bool introToShow() {
    return !Hollowfield::Instance() || Hollowfield::Instance()->ShouldShowIntroSequence();
}

bool firstRunComplete() {
    return Hollowfield::Instance() && Hollowfield::Instance()->HasCompleteFirstGameRun();
}

bool perkActive(PERK p) {
    script_perkManager* perks = script_perkManager::instance();
    return perks && perks->IsPerkActive(p);
}

PERK headStartPerk() {
    return PerkBoostManager::HeadStartPerk(Hollowfield::CurrentMode());
}

void setAudioVolume(engine::AudioSource* s, float v) {
    if (s) s->setVolume(v);
}
}  // namespace

void script_moveAction::awake() {
    s_instance = this;
    stumbleWeapons_.reserve(32);  // the weapons found at a stumble, without growing mid-run
    currentState = GameState::INACTIVE;
    introScript = getComponent<GameIntro>();
    deathScript = getComponent<PlayerDeath>();
    attr = getComponent<PlayerInGameAttributes>();
    InvincibleTimer = InvincibleTime;
    distanceCount = 0.0f;

    // A stored 1 turns death off; hazardContact then only counts the would-be deaths in the debug
    // text.
    if (attr) attr->deathOn = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::INVINCIBLE) != 1;
    if (debugDeathCounter) {
        const bool on = attr && attr->deathOn;
        debugDeathCounter->color = on ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
        if (!on) keyToggle = 1;
    }
    if (attr && attr->UIAudio) {
        // Here a stored 1 means silence, and other values give full volume.
        const bool soundOff = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED) == 1;
        for (engine::AudioSource* s : attr->UIAudio->getComponentsInChildren<engine::AudioSource>(true)) {
            // The UI sounds must stay audible while the listener volume is still near zero at the
            // start of a run.
            s->ignoreListenerVolume = true;
            s->setVolume(soundOff ? 0.0f : 1.0f);
        }
    }
    auto& listener = engine::AudioListener::current();
    // A volume of exactly 0 is left alone, here and in gameStep's fade, so a muted game stays
    // muted. A small value above 0 marks a volume that the fade may raise.
    if (listener.volume > 0.0f) listener.volume = 0.01f;  // the run-start fade raises it
    if (trackables) trackerScript = trackables->getComponent<script_trackables>();
    if (attr) {
        const bool fast = Hollowfield::isDeviceFast();
        // Only the lens dirt that suits the device is kept; the other object is destroyed, so
        // nothing may rely on both being there after this.
        attr->lensDirt = fast ? attr->lensDirtHigh : attr->lensDirtLow;
        engine::Ref<engine::GameObject> other = fast ? attr->lensDirtLow : attr->lensDirtHigh;
        if (other) engine::destroy(other.get());
    }
    if (introToShow()) {
        if (introScript) introScript->introTimeRemaining = sequenceLength;
    } else {
        if (introScript) introScript->EndIntroSequence();
        if (auto* promo = hf::engagement::crossPromo()) promo->Pause();
        engine::Log::info("CROSSPROMO: PAUSED");
    }
    if (ControllerInputManager::IsControllerConnected()) ControllerInputManager::AllowGamePausing(false);
    if (attr) forwardSpeed = attr->startSpeed;
    // Taken before this script's first move, because Init returns the player and the camera rig to
    // these positions.
    startingPosition = transform().position();
    if (glanceObject) glanceObjectPosition = glanceObject->transform().localPosition();
}

void script_moveAction::start() {
    AddToRestartList();
    if (engine::GameObject* gui = engine::GameObject::find("GUICamera"))
        HUDMenu = gui->getComponentInChildren<script_HUDMenu>(true);
    if (Hollowfield::CurrentMode() == GAME_MODE::PITCHBLACK)
        if (auto* torch = getComponent<FlashlightModeGamePlay>()) torch->LoadFlashLightModeObject();
}

void script_moveAction::onDestroy() {
    // Another instance may have registered itself in its awake before this one is destroyed, and
    // that registration must survive.
    if (s_instance.get() == this) s_instance.reset();
}

// Resets everything that a run changes. State added to the run has to be put back here too, or it
// carries over into the next run.
void script_moveAction::Init() {
    attr = getComponent<PlayerInGameAttributes>();
    if (deathScript) deathScript->LoadDeathZombies();
    if (introScript) introScript->Init();
    if (auto* promo = hf::engagement::crossPromo()) promo->Pause();
    engine::Log::info("CROSSPROMO: PAUSED");

    dripFadeOn = false;
    if (attr) {
        hf::run::effects::LensDrip::show(attr->drippingBlood.get(), false);
        attr->isPlayerDead = false;
        attr->dripFadeTimer = 0.0f;
        attr->fadeIn = true;
    }
    fadeTimer = 0.0f;
    checkGrass = false;
    speedTimer = 0.0f;
    resetTick = 0;
    steering = 0.0f;
    keyToggle = 0;
    deaths = 1;
    startAudioAnims = true;
    turningValue = 0.0f;
    distanceCount = 0.0f;
    glancePower = 0.0f;
    IsInvincible = false;
    InvincibleTimer = InvincibleTime;
    if (attr) forwardSpeed = attr->startSpeed;

    if (glanceObject) {
        hf::run::playClip(glanceObject.get(), "idle");
        glanceObject->transform().setLocalRotation(engine::math::angleAxis(0.0579f, {0, 0, 1}));
        // Back where the scene put it: the rig carries the eye height.
        glanceObject->transform().setLocalPosition(glanceObjectPosition);
    }
    if (attr) hf::run::showOverlay(attr->fadeOut.get(), false);
    // Goes together with resetTick = 0 above: the distance is built from both, so resetting one
    // alone would start the run at a wrong distance.
    transform().setPosition(startingPosition);

    if (introToShow() && !firstRunComplete() && introScript) introScript->PlayGameIntroAudio();
    // When the intro is still to come, the weapon and the popup task wait for
    // FinishedPlayingIntro, which makes the same two calls.
    if (HasStartingWeapon() && !introToShow()) handOutStartingWeapon();
    // Has to follow the reset to startSpeed. updateForwardSpeed leaves the speed untouched in the
    // first part of a head start, so this assignment is what holds the boost there.
    if (perkActive(headStartPerk()) && attr) forwardSpeed = attr->boostSpeed;
    if (script_perkManager* perks = script_perkManager::instance())
        if (trackerScript) perks->PayForPerks(*trackerScript);
    if (trackerScript) trackerScript->StartCheckingAchievements();
    if (!introToShow() && popupManager) popupManager->DoTask();

    auto start = AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::Game_Start);
    AnalyticExtensions::SetString(
        start, AnalyticExtensions::Attribute::Zombie_Pack_Name,
        Hollowfield::Instance() ? Hollowfield::Instance()->GetZombiePack() : std::string(), true);
    AnalyticExtensions::SetString(start, AnalyticExtensions::Attribute::Game_Mode,
                                  engine::name(Hollowfield::CurrentMode()), true);
    start.Send();
    const int played = trackerScript ? trackerScript->timesPlayed : 0;
    if (played < 2)
        AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::New_User_Flow).Send();
    else if (played == 2)
        AnalyticExtensions::CreateEvent(AnalyticExtensions::Type::New_User_Flow_End).Send();

    ControllerInputManager::SwitchInputMode(INPUT_MODE::GAMEPLAY);

    // A first run plays the intro, but only while its set exists: after the set has ended it
    // is gone for this load of the scene, and the run starts without it.
    if (!firstRunComplete() && introScript)
        if (auto* intro = engine::Engine::current().findObjectOfType<IntroSequence>(true)) {
            intro->Active();
            introScript->StartIntro();
        }
}

void script_moveAction::StartGame() {
    currentState = GameState::GAME;
    // An absolute rotation, so the lights end up the same however they stood. FinishedPlayingIntro
    // instead adds a half turn to their current rotation, and a second such call would turn them
    // back.
    if (attr && attr->zombieLights)
        attr->zombieLights->transform().setRotation(engine::math::angleAxis(180.0f, {0, 1, 0}));
    if (Hollowfield::Instance() && Hollowfield::Instance()->GetPlaythroughs() <= 1)
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 16);
}

void script_moveAction::FinishedPlayingIntro() {
    currentState = GameState::GAME;
    if (introScript) introScript->EndIntroSequence();
    if (ControllerInputManager::IsControllerConnected()) ControllerInputManager::AllowGamePausing(true);
    if (Hollowfield::Instance()) Hollowfield::Instance()->IntroSequenceShown();
    if (attr && attr->zombieLights)
        attr->zombieLights->transform().rotate({0.0f, 180.0f, 0.0f}, engine::Space::World);
    engine::Log::info("Lights rotated for gameplay");
    if (HUDMenu) HUDMenu->Enable();
    if (popupManager) popupManager->DoTask();
    if (HasStartingWeapon()) handOutStartingWeapon();
}

void script_moveAction::handOutStartingWeapon() {
    if (bonusPool) bonusPool->PickUpStartingWeapon();
}

// Massacre mode brings a starting weapon even without the perk.
bool script_moveAction::HasStartingWeapon() const {
    return perkActive(PERK::STARTING_WEAPON) || Hollowfield::CurrentMode() == GAME_MODE::MASSACRE;
}

// A second call while still invincible restarts the full period; the times do not add up. The
// effect is in hazardContact, where a head-on hit becomes a stumble.
void script_moveAction::StartInvincibility() {
    IsInvincible = true;
    InvincibleTimer = InvincibleTime;
    if (HUDMenu) HUDMenu->ArmourPop();
}

void script_moveAction::StartBloodDripping() {
    if (!attr) return;
    const std::vector<engine::TextureRef>* frames = deathScript ? &deathScript->bloodFrames : nullptr;
    hf::run::effects::LensDrip{attr->drippingBlood.get(), screenBlood1.get(), frames,
                               Hollowfield::isDeviceFast()}
        .start();
    // Hands the overlay over to gameStep, which runs the fade from zero and hides the overlay when
    // the fade reports its end. A new call during a fade starts it over.
    dripFadeOn = true;
    attr->dripFadeTimer = 0.0f;
}

// Compares the current speed with the plain ramp at the same distance, so it is 1 in a run without
// a head start. With start speed 10, acceleration 0.01 and cap 20, the ramp at distance 500 is 15,
// and a boost of 30 gives 2. After a head start of 500 it drops below 1, since the ramp restarts
// there: at 600 it is 11 / 16.
float script_moveAction::GetVelocityScale() const {
    if (!attr) return 1.0f;
    return forwardSpeed / std::min(attr->startSpeed + attr->acceleration * distanceCount, attr->maxSpeed);
}

// The sideways distance that a steering value of 1 covers while the player runs 100 units. At
// turnSpeed 6 and forward speed 20 those units take 5 seconds, which gives 30. The forward speed
// must not be zero.
float script_moveAction::GetWeaponSpawnOffset() const {
    return attr ? attr->turnSpeed * 100.0f / forwardSpeed : 0.0f;
}

float script_moveAction::HeadStartDistance() const {
    return PerkBoostManager::HeadStartDistance(Hollowfield::CurrentMode());
}

bool script_moveAction::GetIsPerkRunAheadActive() const {
    return PerkBoostManager::IsHeadStartRunning(distanceCount);
}

// Reports zero during a head start to match steeringMovement, which ignores the controls for that
// time.
float script_moveAction::GetSteeringAngle() const {
    if (GetIsPerkRunAheadActive()) return 0.0f;
    TouchControls2* controls = TouchControls2::GetInstance();
    return controls ? controls->GetTilt() : 0.0f;
}

void script_moveAction::ExplosionCameraShake() {
    hf::run::crossFadeNow(glanceObject.get(), "leftGlance");
}

void script_moveAction::OnControlSelect() {
    if (HUDMenu && HUDMenu->pauseButton) HUDMenu->pauseButton->Hide(true);
}

// ---------------------------------------------------------------- frame step

void script_moveAction::update() {
    // INACTIVE falls to the default, so after awake the player stands still until another state is
    // set.
    switch (currentState) {
        case GameState::INTRO:
            if (introScript) introScript->ProcessIntro();
            break;
        case GameState::GAME:
            gameStep();
            break;
        case GameState::DEAD:
            if (deathScript) deathScript->ProcessDeath();
            break;
        default:
            break;
    }
}

void script_moveAction::gameStep() {
    const float dt = engine::Time::deltaTime();
    if (IsInvincible) {
        InvincibleTimer -= dt;
        // The timer only runs down in GAME frames, and it is refilled on expiry so that the next
        // invincibility starts with a full period.
        if (InvincibleTimer <= 0.0f) {
            IsInvincible = false;
            InvincibleTimer = InvincibleTime;
        }
    }
    if (introScript) introScript->ProcessIntroSound();
    if (engine::AppInfo::current().isDebugBuild()) DeveloperKeys();

    PlayerInGameAttributes* single = PlayerInGameAttributes::Instance();
    // Init raises startAudioAnims, so this happens once per run, in its first GAME frame that
    // finds the attributes.
    if (startAudioAnims && single) {
        if (single->deathStopAnimCam) single->deathStopAnimCam->play();
        if (single->deathStopAudioBreathing) single->deathStopAudioBreathing->play();
        if (single->deathStopAudioGrass) single->deathStopAudioGrass->play();
        if (single->deathZombieRight) single->deathZombieRight->setActive(true);
        startAudioAnims = false;
    }

    auto& listener = engine::AudioListener::current();
    // The overlay alpha is drawn from the timer before the timer advances, so the fade ends one
    // frame after the timer is full. With a duration of 2 s and frames of 0.5 s the alpha goes 1,
    // 0.75, 0.5, 0.25, 0 and the volume 0.01, 0.25, 0.5, 0.75, 1. The 0.01 floor matters: at 0 the
    // volume test would fail on the next frame and the sound would stay off.
    if (attr && attr->fadeIn && !script_gameGUI::gamePaused) {
        const float a = 1.0f - engine::math::clamp(fadeTimer, 0.0f, 1.0f);
        hf::run::setOverlayAlpha(attr->fadeOut.get(), a);
        if (listener.volume > 0.0f) listener.volume = std::max(1.0f - a, 0.01f);
        fadeTimer += dt / attr->startFadeDuration;
        if (a == 0.0f) {
            fadeTimer = 0.0f;
            attr->fadeIn = false;
            hf::run::showOverlay(attr->fadeOut.get(), false);
        }
    }
    if (dripFadeOn && attr && !script_gameGUI::gamePaused) {
        engine::GameObject* overlay = attr->drippingBlood.get();
        if (hf::run::effects::LensDrip::fade(overlay, attr->dripFadeTimer, attr->dripFadeDuration, dt)) {
            attr->dripFadeTimer = 0.0f;
            dripFadeOn = false;
            hf::run::effects::LensDrip::show(overlay, false);
        }
    }

    // Works from the distance of the previous frame, because distanceCount is only renewed after
    // the move below.
    updateForwardSpeed();
    translation = engine::Vec3(0.0f, 0.0f, forwardSpeed * dt);
    const float now = engine::Time::timeSinceLevelLoad();
    if (now > speedTimer + 0.5f) {
        speedTimer = now;
        if (debugSpeedObject) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1fm/s", double(forwardSpeed));
            debugSpeedObject->text = buf;
        }
    }
    translation.x = steeringMovement();
    // Spends the kick of a stumble. Each frame moves the player by exactly the amount the power
    // loses, so a kick of 2.0 pushes about 1.9 units in total before it falls to the 0.1 cutoff.
    // This comes on top of the steering and also acts during a head start, when steering is zero.
    if (std::fabs(glancePower) > 0.1f) {
        translation.x += glancePower * dt;
        glancePower -= glancePower * dt;
    }
    if (auto* cc = getComponent<engine::CharacterController>())
        cc->move(translation);
    else
        transform().translate(translation, engine::Space::World);

    // Ends the silence that a fence contact put on the grass sound, once the jump clip is more
    // than a second in.
    if (checkGrass && glanceObject && hf::run::clipTime(glanceObject.get(), "cameraJump") > 1.0f) {
        if (attr) setAudioVolume(attr->deathStopAudioGrass.get(), 0.1f);
        checkGrass = false;
    }
    // The position is kept small by shifting the world every 100 units, and resetTick counts the
    // shifts. The distance stays continuous as long as z drops by 100 for each tick: 100.4 with 0
    // ticks equals 0.4 with 1 tick. Code that needs the distance run must use distanceCount, not
    // z.
    distanceCount = transform().position().z + 100.0f * float(resetTick);
    // Developer key N counts a shift without the world's move back: a 100-unit skip.
    const bool debugShift =
        engine::AppInfo::current().isDebugBuild() && engine::Input::getKeyDown(engine::KeyCode::N);
    if (transform().position().z >= 100.0f || debugShift) {
        ++resetTick;
        if (movegrass) movegrass->MoveGrassForward();
        invoke("InvokeGassMoved", 0.1f);
    }
}

// With d the distance, S, A, M the start speed, acceleration and cap, B the boost and V the
// head-start distance: the ramp min(S + A d, M), or during a head start B until V - 100,
// a blend from B down to S over the last 100 units, then the ramp again from S.
void script_moveAction::updateForwardSpeed() {
    if (!attr) return;
    const float d = distanceCount, S = attr->startSpeed, A = attr->acceleration, M = attr->maxSpeed,
                B = attr->boostSpeed;
    // A negative value means no head start. For a distance up to V - 100 no branch below applies,
    // and the speed keeps the boost that Init gave it.
    const float V = HeadStartDistance();
    if (V < 0.0f) {
        forwardSpeed = std::min(S + A * d, M);
    } else if (d > V) {
        forwardSpeed = std::min(S + A * (d - V), M);
    } else if (d > V - 100.0f) {
        // The weight of the start speed, from 0 to 1 over the last 100 units. With V = 500, B = 30
        // and S = 10, distance 450 gives t = 0.5 and speed 20, and 500 gives 10. The ramp beyond V
        // also begins at S, so the speed does not jump there.
        const float t = (d - V + 100.0f) / 100.0f;
        forwardSpeed = t * S + (1.0f - t) * B;
    }
}

// Returns this frame's sideways move in units: steering 0.5 at turnSpeed 6 over 0.02 s is 0.06.
// Without touch controls neither the player nor the autopilot is asked, and steering keeps its
// last value.
float script_moveAction::steeringMovement() {
    if (TouchControls2* controls = TouchControls2::GetInstance())
        steering = AIControlled ? autoPlayer->GetAIDirection() : controls->GetSteeringValue();
    turningValue = steering * (attr ? attr->turnSpeed : 0.0f) * engine::Time::deltaTime();
    // Overrides the input read above, so a head start runs straight ahead whatever the controls
    // say.
    if (GetIsPerkRunAheadActive()) {
        steering = 0.0f;
        turningValue = 0.0f;
    }
    return turningValue;
}

// ---------------------------------------------------------------- contacts

void script_moveAction::onTriggerEnter(engine::Collider& other) {
    const engine::Vec3 d = transform().position() - other.transform().position();
    if (d.x * d.x + d.y * d.y + d.z * d.z > 8100.0f) return;  // farther than 90 units
    // The object's name selects the handling, so renaming a hazard turns it into an ordinary
    // contact. Those go to the PlayerContact listeners in every game state, while hazards outside
    // GAME are dropped.
    const std::string& name = other.gameObject().name();
    if (name == "glance" || name == "death" || name == "fence") {
        // Hazards only act on a going run (not in the intro, over the dead player or after).
        if (currentState == GameState::GAME) hazardContact(other);
    } else if (name == "perkToken") {
        engine::Log::info("GOT TOKEN!");
    } else {
        PlayerContact.invoke(other);
    }
}

void script_moveAction::hazardContact(engine::Collider& other) {
    const std::string& name = other.gameObject().name();
    const engine::Vec3 contact = other.transform().position();
    if (name == "glance") {
        // A hazard at a larger x is on the player's right and pushes the player left.
        if (attr && attr->glanceOn) Stumble(transform().position().x < contact.x, false, false);
        return;
    }
    if (name == "fence") {
        // Tells gameStep to bring the grass sound back after the jump; the line below silences it
        // while the player is in the air.
        checkGrass = true;
        if (attr) setAudioVolume(attr->deathStopAudioGrass.get(), 0.0f);
        if (trackerScript) ++trackerScript->currentThingsJumped;
        if (glanceObject)
            if (auto* anim = glanceObject->getComponent<engine::Animation>()) {
                if (engine::AnimationState* s = anim->state("cameraJump")) s->layer = 2;
                anim->crossFade("cameraJump");
            }
        if (attr) playOnOwnSource(attr->jumpSound);
        return;
    }
    // "death": the enemy is on the collider's parent.
    engine::Transform* parent = other.transform().parent();
    auto* enemy = parent ? parent->gameObject().getComponent<script_enemyAction>() : nullptr;
    if (!enemy || !enemy->causeDeath) return;
    // The size of h sorts the hit: above 0.95 the enemy is beside the player and is ignored, above
    // 0.5 it is a graze, and the rest is head-on. An enemy 3 units to the right and 4 ahead gives
    // 0.6 and a stumble to the left; at 1 right and 5 ahead it gives about 0.2, which can kill.
    const float h = GetHitRange2(contact);
    if (std::fabs(h) > 0.95f) return;
    if (std::fabs(h) > 0.5f || IsInvincible) {
        Stumble(h > 0.0f, true, false);
        // Has to come after Stumble, which may have just started a zombie sound on the same
        // source; the barrel sound replaces it.
        if (enemy->is_barrel) playOnOwnSource(BarrelCollide);
        return;
    }
    // A barrel never kills. Hit head-on without invincibility it causes a stumble that is not
    // reported to AddGlance.
    if (enemy->is_barrel) {
        Stumble(h > 0.0f, false, true);
        playOnOwnSource(BarrelCollide);
        return;
    }
    if (attr && attr->deathOn) {
        currentState = GameState::DEAD;
        // The killer is recorded for the death script, which takes over from the next update.
        if (deathScript) deathScript->playerKillerActual = enemy->zombie;
        if (enemy->IsFirstZombie())
            if (script_achievements* a = script_achievements::instance()) a->EatenByFirstZombie();
        // The recorded distance is rounded up to a whole unit: 812.3 counts as 813.
        distanceCount = std::ceil(distanceCount);
        if (trackerScript) trackerScript->currentDistance = int(distanceCount);
    } else {
        // Shown before the count goes up; deaths starts at 1 in Init, so the first hit reads 1.
        if (debugDeathCounter) debugDeathCounter->text = std::to_string(deaths) + "deaths";
        ++deaths;
    }
}

float script_moveAction::GetHitRange2(const engine::Vec3& z) const {
    const engine::Vec3 m = hf::run::normalised(translation);
    if (m == engine::Vec3(0.0f)) return 1.0f;  // standing still: nothing comes at the player head-on
    const engine::Vec3 q = transform().position();
    const engine::Vec3 n =
        hf::run::normalised(glm::cross(engine::Vec3(0, 1, 0), engine::Vec3(q.x - z.x, 0.0f, q.z - z.z)));
    return glm::dot(n, m);
}

void script_moveAction::Stumble(bool left, bool isZombie, bool isBarrel) {
    // The camera clip is the opposite of the push: a stumble to the left plays rightGlance,
    // towards the hazard.
    hf::run::crossFadeNow(glanceObject.get(), left ? "rightGlance" : "leftGlance");
    if (Hollowfield::CurrentMode() == GAME_MODE::PITCHBLACK)
        if (auto* torch = getComponent<FlashlightModeGamePlay>()) torch->PlayStumble(left);
    hf::run::crossFade(glanceArms.get(), "stumble");
    auto* own = getComponent<engine::AudioSource>();
    // Waits for an idle source, so a jump or barrel sound still playing is not cut off by a zombie
    // sound.
    if (own && !own->isPlaying() && isZombie && attr && !attr->glanceSounds.empty()) {
        // Taking off 0.1 keeps the truncated index inside the list even if the upper bound itself
        // is drawn: with 3 sounds the range is 0 to 2.9, giving 0, 1 or 2. The last sound comes up
        // slightly less often.
        const float r = engine::Random::range(0.0f, float(attr->glanceSounds.size()) - 0.1f);
        own->setClip(attr->glanceSounds[std::size_t(r)]);
        own->setVolume(attr->glanceVolume);
        own->setPanStereo(0.8f);
        own->setPitch(1.0f);
        own->play();
    }
    if (gruntAudio && !gruntAudio->isPlaying()) {
        gruntAudio->setPitch(engine::Random::range(0.7f, 1.0f));
        gruntAudio->play();
    }
    // A stumble to the left comes from a hazard on the right.
    if (!isBarrel && trackerScript) trackerScript->AddGlance(isZombie, left);
    if (attr && attr->weaponObject) {
        attr->weaponObject->getComponentsInChildren(stumbleWeapons_, true);
        for (Weapon* w : stumbleWeapons_) w->PlayStumbleAnim(left);
    }
    // Replaces what is left of an earlier kick instead of adding to it, so stumbles in quick
    // succession cannot build up a larger push. Negative is towards smaller x, the player's left.
    glancePower = engine::Random::range(1.5f, 2.5f);
    if (left) glancePower = -glancePower;
}

// Takes over the player's single audio source and cuts off whatever it is playing. Volume and
// pitch are set each time because Stumble leaves its own values on the same source. An unset clip
// leaves the current sound running.
void script_moveAction::playOnOwnSource(const engine::AudioClipRef& clip) {
    auto* own = getComponent<engine::AudioSource>();
    if (!own || !clip) return;
    own->setClip(clip);
    own->setVolume(1.0f);
    own->setPitch(0.8f);
    own->play();
}
