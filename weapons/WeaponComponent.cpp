/*
 * Binds add-on parts to a weapon's events and holds the bayonet, the random damage and the texture
 * effects. Awake makes sure the weapon is set up before the part's own Init reads its links, then
 * subscribes the handlers. The bayonet waits out a pause after pickup and each shot, looks for one
 * target in front, lunges, and kills at once or after a delay. The weapon's throwAwayAnimName and
 * KeepAfterOutOfAmmo are shared state through which it steers how an empty weapon is dropped.
 */
#include "weapons/WeaponComponent.h"

#include <algorithm>

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "run/PlayerInGameAttributes.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/Weapon.h"
#include "weapons/script_weaponAction.h"

void WeaponComponent::awake() {
    Weapon* w = weapon.get();
    // The weapon's awake may not have run yet, and Init of a part such as the bayonet copies the
    // holder link and the throw-away name from it.
    if (w && !w->IsSetUp()) w->Init();
    Init();
    if (!w) return;
    // Handed to each subscription with the handler, since the lambdas capture this and must not be
    // called once the component is gone.
    const auto life = lifeToken();
    w->OnPickup.add([this] { OnPickUp(); }, life);
    w->OnUpdate.add([this] { OnUpdate(); }, life);
    w->OnFire.add([this] { OnFire(); }, life);
    w->OnReload.add([this] { OnReload(); }, life);
    w->OnDropped.add([this] { OnDropped(); }, life);
    w->OnEnemyHit.add([this] { OnEnemyHit(); }, life);
    w->OnDeactivate.add([this] { OnDeactivate(); }, life);
    w->OnIdle.add([this] { OnIdle(); }, life);
    w->OnWindUp.add([this] { OnWindUp(); }, life);
    w->OnWindDown.add([this] { OnWindDown(); }, life);
}

// ---------------------------------------------------------------- bayonet

namespace {
script_moveAction* playerOf(const Weapon& w) {
    if (w.playerPos)
        if (auto* m = w.playerPos->getComponent<script_moveAction>()) return m;
    return script_moveAction::Instance();
}
engine::Animation* modelOf(const Weapon& w) {
    return w.animObject ? w.animObject->getComponent<engine::Animation>() : nullptr;
}
}  // namespace

void Bayonet::Init() {
    if (!weapon) return;
    targetFinder.WeaponAction(weapon->WeaponAction());
    enemyHitter.BloodShotPool(weapon->WeaponAction() ? weapon->WeaponAction()->bloodShotPool.get() : nullptr);
    defaultThrowAwayAnim = weapon->throwAwayAnimName;
}

void Bayonet::OnPickUp() {
    SetActiveState(true);
    // A lunge on the last round may have changed the name, so a new pickup starts from the one
    // saved in Init.
    if (weapon) weapon->throwAwayAnimName = defaultThrowAwayAnim;
    stabRestriction = PostShotRestristionTime;
}

void Bayonet::SetActiveState(bool active) {
    IsActive = active;
    if (!active) return;
    // While the bayonet is ready, an empty weapon stays in hand because ThrowAway returns early on
    // this flag.
    if (weapon) weapon->KeepAfterOutOfAmmo = true;
    if (bayonentGeo) bayonentGeo->setActive(true);
    if (weapon && weapon->hud && weapon->hud->bayonetIcon) weapon->hud->bayonetIcon->setActive(true);
}

void Bayonet::OnFire() {
    stabRestriction = PostShotRestristionTime;
}

void Bayonet::OnUpdate() {
    if (!IsActive || !weapon) return;
    if (stabRestriction > 0.0f) {
        stabRestriction -= engine::Time::deltaTime();
        // The search may run in the very frame the pause ends: with 0.01 left and a frame of 0.02
        // the code goes on.
        if (stabRestriction > 0.0f) return;
    }
    const script_moveAction* player = playerOf(*weapon);
    const engine::Vec3 from = weapon->playerPos ? weapon->playerPos->transform().position()
                              : player          ? player->transform().position()
                                                : engine::Vec3(0.0f);
    // Barrels are excluded, so the single stab is not spent on one.
    targetFinder.GetClosestTargets(target_, 1, from, true);
    if (target_[0]) LungeAtTarget(*target_[0]);
}

std::string Bayonet::GetLungeAnim() const {
    // At one round or less the lunge doubles as the throw-away, if a clip for that is set.
    if (weapon && weapon->ammoActive <= 1.0f && !throwAwayAnim.empty()) return throwAwayAnim;
    return "bayoneting";
}

std::string Bayonet::GetDropAnim() const {
    // When the lunge already plays the throw clip this gives an empty name, and ThrowAway then
    // starts no second clip.
    return throwAwayAnim.empty() ? defaultThrowAwayAnim : std::string();
}

void Bayonet::LungeAtTarget(engine::GameObject& target) {
    if (!weapon) return;
    if (engine::Animation* anim = modelOf(*weapon)) {
        anim->crossFade(GetLungeAnim(), 0.3f);
        if (weapon->ammoActive > 1.0f) anim->crossFadeQueued("idle", 0.3f, engine::QueueMode::CompleteOthers);
    }
    if (weapon->ammoActive <= 1.0f) weapon->throwAwayAnimName = GetDropAnim();
    // Cleared before the kill, so OnUpdate cannot start another lunge while this one is under way.
    IsActive = false;
    auto* enemy = target.getComponent<script_enemyAction>();
    if (!enemy) return;
    // The delayed path holds a TargetHandle and not a pointer, because the pooled node may be
    // reused during the wait.
    if (zombieKillDelay <= 0.0f)
        KillTarget(*enemy);
    else
        startRoutine(DelayKillTarget(TargetHandle(enemy)));
}

engine::Routine Bayonet::DelayKillTarget(TargetHandle target) {
    if (!weapon) co_return;
    // Keeps the weapon in hand until the stab is over, even if it is empty.
    weapon->KeepAfterOutOfAmmo = true;
    if (script_enemyAction* e = target.get()) e->causeDeath = e->causeGlance = false;
    co_await engine::seconds(GetKillDelay());
    if (!weapon) co_return;
    script_enemyAction* e = target.get();  // none when the node was placed again meanwhile
    // The target was lost or died another way, so the stab is not used up and the bayonet is made
    // ready again.
    if (!e || !e->is_alive) {
        SetActiveState(true);
        co_return;
    }
    KillTarget(*e);
    // Polls until the lunge clip has ended; clearing the flag earlier would let an empty weapon be
    // thrown away in the middle of it.
    while (true) {
        engine::Animation* anim = weapon ? modelOf(*weapon) : nullptr;
        if (!anim || !anim->isPlaying(GetLungeAnim())) break;
        co_await engine::fixedStep();
    }
    if (weapon) weapon->KeepAfterOutOfAmmo = false;
}

float Bayonet::GetKillDelay() const {
    const script_moveAction* player = weapon ? playerOf(*weapon) : nullptr;
    if (!player) return zombieKillDelay;
    const float start = player->attr ? player->attr->startSpeed : 0.0f;
    // Both speeds must be above zero, or the division below would have no usable result.
    if (player->forwardSpeed <= 0.0f || start <= 0.0f) return zombieKillDelay;
    // A faster player closes in sooner, so the wait shrinks: 0.6 seconds at speed 20 with a start
    // speed of 10 becomes 0.3.
    return zombieKillDelay / (player->forwardSpeed / start);
}

void Bayonet::KillTarget(script_enemyAction& target) {
    enemyHitter.AttackZombie(target);
    if (weapon)
        if (script_moveAction* player = playerOf(*weapon)) player->StartBloodDripping();
    // The blade and its icon go away with the kill and come back when SetActiveState turns the
    // bayonet on again.
    if (bayonentGeo) bayonentGeo->setActive(false);
    if (weapon && weapon->hud && weapon->hud->bayonetIcon) weapon->hud->bayonetIcon->setActive(false);
    if (auto* source = getComponent<engine::AudioSource>(); source && stabAudio)
        source->playOneShot(stabAudio);
    PlayCameraShake();
}

void Bayonet::PlayCameraShake() {
    if (glanceCameraAnimName.empty() || !weapon || !weapon->WeaponAction()) return;
    engine::GameObject* glance = weapon->WeaponAction()->cameraGlance.get();
    engine::Animation* anim = glance ? glance->getComponent<engine::Animation>() : nullptr;
    // A shake that is still running is left to finish and not restarted.
    if (!anim || anim->isPlaying(glanceCameraAnimName)) return;
    anim->crossFadeQueued(glanceCameraAnimName, 0.1f, engine::QueueMode::PlayNow);
}

void Bayonet::OnDeactivate() {
    if (weapon && weapon->hud && weapon->hud->bayonetIcon) weapon->hud->bayonetIcon->setActive(false);
}

// ---------------------------------------------------------------- damage, textures

float DamageRandomizer::GetRandomCurveValue() const {
    const auto& keys = damageCurve.keys();
    // The time of the last key is the end of the curve; with no keys the curve is read at 0.
    const float last = keys.empty() ? 0.0f : keys.back().time;
    return damageCurve.evaluate(engine::Random::range(0.0f, last));
}

float DamageRandomizer::GetRandomDamage() const {
    const float v = std::clamp(GetRandomCurveValue(), 0.0f, 1.0f);
    // The curve value acts as a share of the span: 0.25 between 10 and 30 gives 15. The clamp
    // keeps a curve that overshoots within the two limits.
    return MinDamage + (MaxDamage - MinDamage) * v;
}

void DamageRandomizer::OnFire() {
    // Overwrites the damage from the weapon's row, and the value stays until the next shot draws a
    // new one.
    if (weapon) weapon->enemyHitter.damgeValue = GetRandomDamage();
}

void WeaponBloodDisplay::SetTextures(bool bloody) {
    if (material) material->setMainTexture(bloody ? bloodTexture : cleanTexture);
}

void WeaponUVAnimator::UpdateUVAnim() {
    // A speed of -1 switches the scrolling off, so that exact speed cannot be used for motion.
    if (UVSpeed == -1.0f || !material) return;
    // Summed over the frames and scaled by frame time, so the pace does not depend on frame rate:
    // speed 0.5 moves the offset by -0.05 in 0.1 seconds.
    offsetChain -= UVSpeed * engine::Time::deltaTime();
    material->setMainTextureOffset({offsetChain, 0.0f});
}
