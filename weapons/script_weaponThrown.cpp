/*
 * Throws a single reusable object: the weapon creates it in awake, and each tap sends the same one
 * out again. Throw spends the ammunition and sets startThrow; the weapon's lateUpdate passes this
 * on by setting beingThrown on the object, whose own lateUpdate moves it until land attacks the
 * enemies around the impact and puts it back. beingThrown is the link between the two classes,
 * because no new throw starts until landing clears it. Both halves wait while the game is not
 * going.
 */
#include "weapons/script_weaponThrown.h"

#include <cmath>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "run/input/TouchControls2.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/BloodShotManager.h"
#include "weapons/script_weaponAction.h"

namespace {
float now() {
    return engine::Time::timeSinceLevelLoad();
}
float lerp01(float a, float b, float t) {
    // Clamped because throwTimer can step past 1 on the last frame of a flight.
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
}  // namespace

void script_weaponThrown::awake() {
    if (IsSetUp()) return;
    throwAwayAnimName.clear();  // running dry plays no throw-away clip
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(xmlId);
    if (!row || row->Index == 0) {
        engine::Log::error("[script_weaponThrown] no weapon row \"" + xmlId + "\": nothing can be thrown");
    } else {
        const std::string path = "Weapons/" + row->PrefabData.ProjectilePrefabName;
        engine::Engine& eng = engine::Engine::current();
        // Created under the weapon's own parent, because the object's awake looks there for the
        // script_weaponAction that supplies the zombie pool, the player and the effects.
        engine::GameObject* obj =
            eng.hasTemplate(path) ? eng.instantiate(path, transform().parent()) : nullptr;
        auto* script = obj ? obj->getComponent<script_beingThrown>() : nullptr;
        if (!script) {
            engine::Log::error("[script_weaponThrown] no thrown object \"" + path + "\" for " + xmlId);
            // An object without the script is of no use and is removed. thrownObjectScript then
            // stays null, and ProcessWeapon never throws.
            if (obj) engine::destroy(obj);
        } else {
            thrownObject = obj;
            thrownObjectScript = script;
        }
        ammoType = row->PrefabData.AmmoIconName;
        ammoWarning = row->PrefabData.AmmoWarning;  // its own tuning load is empty
    }
    Init();
}

void script_weaponThrown::onDestroy() {
    if (thrownObject) engine::destroy(thrownObject.get());
    Super::onDestroy();
}

void script_weaponThrown::Init() {
    Weapon::Init();
    Reset();
}

void script_weaponThrown::Reset() {
    startThrow = weaponActive = swapActive = false;
    ammoActive = 0.0f;
}

void script_weaponThrown::SetAmmo(float amount) {
    // A part of a round counts as a whole one, so 2.1 gives 3; negative amounts give 0.
    ammoActive = std::max(0.0f, std::ceil(amount));
}

bool script_weaponThrown::IsShooting() {
    TouchControls2* controls = TouchControls2::GetInstance();
    return controls && controls->HasShot();
}

void script_weaponThrown::playSound(const engine::AudioClipRef& clip) {
    auto* src = getComponent<engine::AudioSource>();
    if (!src || !clip) return;
    src->setClip(clip);
    src->setVolume(volumeAdj);
    src->setPitch(pitchAdj);
    src->loop = false;
    src->play();
}

void script_weaponThrown::ProcessWeapon() {
    OnUpdate.invoke();
    if (swapActive) Startup();
    if (ammoActive <= 0.0f) Weapon::ThrowAway();
    // The tap is used up even while a throw is in flight.
    if (IsShooting() && thrownObjectScript && !thrownObjectScript->beingThrown && ammoActive > 0.0f) Throw();
}

void script_weaponThrown::Startup() {
    ToggleVisibility(true);
    if (hud) {
        hud->SetWeaponType(ammoType, false);
        hud->SetAmmoCount(int(ammoActive));
    }
    playSound(pickupSound);
    if (engine::Animation* anim = model()) {
        anim->play("startUp");
        queueAfterRunning(*anim, "idle", 0.1f);
    }
    swapActive = false;
}

void script_weaponThrown::Throw() {
    OnFire.invoke();
    ++shotsFired;
    playSound(throwSound);
    if (engine::Animation* anim = model()) {
        // Played once so that the clip ends and the queued idle clip can follow.
        if (engine::AnimationState* s = anim->state("fire")) s->setWrapMode(engine::WrapMode::Once);
        anim->crossFade("fire");
        queueAfterRunning(*anim, "idle", 0.1f);
    }
    // Only a request: the object is released in lateUpdate, although the round is paid for here.
    startThrow = true;
    if (!script_weaponAction::InfiniteAmmo) ammoActive = std::max(0.0f, ammoActive - 1.0f);
    if (hud && ammoActive <= ammoWarning) hud->AmmoWarning();
    if (weaponAction) weaponAction->SetAmmoCount(ammoActive);
    if (hud) hud->SetAmmoCount(int(ammoActive));
}

void script_weaponThrown::lateUpdate() {
    Weapon::lateUpdate();
    // If the game stops between the tap and this point, startThrow stays set and the throw goes
    // out when play resumes, unless Reset clears it.
    if (!script_moveAction::gameGoing() || !startThrow) return;
    if (script_beingThrown* flying = thrownObjectScript.get()) {
        // Makes the object choose a fresh impact point on its first moving frame. throwStartTime
        // starts the initialDelay wait.
        flying->checkThrowLoc = true;
        flying->throwStartTime = now();
        flying->beingThrown = true;
    }
    startThrow = false;
}

// ---------------------------------------------------------------- the flying object

void script_beingThrown::awake() {
    // Taken before anything moves the object: each flight starts from this height, and land
    // returns to it.
    initialTOY = transform().position().y;
    engine::Transform* parent = transform().parent();
    auto* holder = parent ? parent->gameObject().getComponent<script_weaponAction>() : nullptr;
    if (holder) {
        zombiePool = holder->zombiePool;
        playerPos = holder->playerPos;
        glanceObject = holder->cameraGlance;
        impactEffect = holder->impactEffect;
        bloodShotPool = holder->bloodShotPool;
    }
    enemyHitter.BloodShotPool(bloodShotPool.get());
    enemyHitter.trackableType = script_trackables::KillType::WEAPON;
    // Reserved for the whole pool, so that collecting the hits of a landing need not allocate.
    if (zombiePool) hits_.reserve(zombiePool->transform().children().size());
    Init();
}

void script_beingThrown::Init() {
    beingThrown = false;
    checkThrowLoc = true;
    throwStartTime = impactPoint = throwTimer = 0.0f;
    thrownDescent = thrownSpeed = thrownDrift = thrownSpin = 0.0f;
    endTOX = spinStart = spinEnd = 0.0f;
    setRenderer(false);
}

void script_beingThrown::setRenderer(bool on) {
    if (auto* r = getComponent<engine::Renderer>()) r->setEnabled(on);
}

bool script_beingThrown::rendererOn() const {
    const auto* r = getComponent<engine::Renderer>();
    return r && r->enabled();
}

void script_beingThrown::lateUpdate() {
    // Outside play the object is hidden, but beingThrown is left alone.
    if (!script_moveAction::gameGoing()) {
        if (rendererOn()) setRenderer(false);
        return;
    }
    if (script_gameGUI::gamePaused || !beingThrown || now() <= throwStartTime + initialDelay) return;
    const engine::Vec3 player = playerPos ? playerPos->transform().position() : engine::Vec3(0.0f);
    if (checkThrowLoc) {
        // impactPoint is a distance ahead of the player, not a place. With attackRange 60 and
        // attackRangeRandom 5 it falls between 55 and 65.
        impactPoint = engine::Random::range(float(attackRange) - attackRangeRandom,
                                            float(attackRange) + attackRangeRandom);
        initialTOZ = player.z;
        // The x of the impact is fixed here, at the player's position on this frame; later
        // sidesteps do not bend the flight.
        endTOX = player.x;
        initialTOX = player.x + initialXOffset;
        spinStart = float(engine::Random::range(1, 359));
        spinEnd = float(engine::Random::range(1, 359));
        throwTimer = 0.0f;
        checkThrowLoc = false;
        setRenderer(true);
    }
    // Read again each frame, so the flight runs ahead of a moving player. With impactPoint 60 and
    // t at 0.5, a player at z 100 puts the object at 130, and one who has reached 110 puts it at
    // 140.
    const float b = player.z;
    const float t = throwTimer;
    thrownDescent = lerp01(initialTOY, 0.0f, t);
    thrownDrift = lerp01(initialTOX, endTOX, t);
    thrownSpeed = lerp01(b, b + impactPoint, t);
    thrownSpin = lerp01(spinStart, spinEnd, t);
    transform().setEulerAngles({thrownSpin, thrownSpin, thrownSpin});
    transform().setPosition({thrownDrift, thrownDescent, thrownSpeed});
    // Advanced after use, so the first frame shows the starting position. At 0.02 s per frame and
    // a throwTime of 0.5 each frame adds 0.04; a throwTime of 0 jumps to the end on the next
    // frame.
    throwTimer += throwTime > 0.0f ? engine::Time::deltaTime() / throwTime : 1.0f;
    // The height falls evenly to 0, so landing comes shortly before the end: from a height of 5,
    // at about t = 0.9.
    if (transform().position().y <= 0.5f) land(b);
}

void script_beingThrown::land(float b) {
    ++landings;
    if (auto* src = getComponent<engine::AudioSource>(); src && src->clip()) src->play();
    // Uses the same player z as this frame's flight step, so the impact matches the path: 110 plus
    // 60 gives 170.
    const float landZ = b + impactPoint;
    if (engine::GameObject* fx = impactEffect.get()) {
        fx->transform().setPosition({endTOX, 0.0f, landZ});
        if (auto* a = fx->getComponent<engine::Animation>()) a->play();
    }
    // From here on the weapon accepts the next throw.
    beingThrown = false;
    transform().setPosition({initialTOX, initialTOY, initialTOZ});
    setRenderer(false);

    // Hits are collected first and attacked in a second pass, so the pool's children are not being
    // walked while attacks change the enemies.
    hits_.clear();
    if (zombiePool) {
        for (engine::Transform* child : zombiePool->transform().children()) {
            auto* e = child->gameObject().getComponent<script_enemyAction>();
            if (!e || !e->onPlayField || !e->causeDeath) continue;
            const engine::Vec3 p = child->position();
            // impactDepth and impactWidth are half sizes, edges excluded: with landZ 170 and
            // impactDepth 10, z must lie between 160 and 180.
            if (!(landZ - impactDepth < p.z && p.z < landZ + impactDepth && endTOX - impactWidth < p.x &&
                  p.x < endTOX + impactWidth))
                continue;
            // A barrel is told to explode 0.1 s later and is still attacked like the other hits.
            if (e->is_barrel)
                if (auto* barrel = child->gameObject().getComponent<script_barrel>())
                    barrel->invoke("SetShouldExplodeNow", 0.1f);
            hits_.emplace_back(&child->gameObject());
        }
    }
    lastHits = int(hits_.size());
    BloodShotManager* blood = BloodShotManager::GetInstance();
    for (const auto& hit : hits_) {
        engine::GameObject* g = hit.get();
        // Looked up again, because an earlier attack in this loop may have removed the object.
        auto* e = g ? g->getComponent<script_enemyAction>() : nullptr;
        if (!e) continue;
        enemyHitter.AttackZombie(*e);
        if (blood) blood->SpawnBlood(g->transform(), transform(), "Default", false, false);
    }
    script_moveAction* move = playerPos ? playerPos->getComponent<script_moveAction>() : nullptr;
    // endTOX is the player's x when the flight began, so the first argument is true only if the
    // player has since moved to a smaller x.
    if (causeStumble && move) move->Stumble(move->transform().position().x < endTOX, false, false);
    if (causeRecoil && glanceObject)
        if (auto* cam = glanceObject->getComponent<engine::Animation>();
            cam && !cam->isPlaying("cameraDeath"))
            cam->crossFade("recoilShake", 0.1f, engine::PlayMode::StopSameLayer);
}
