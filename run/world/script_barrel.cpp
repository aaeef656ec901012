/*
 * Turns explosion requests into one blast per placement. Kills, chain calls and calls by name set
 * should_explode_now, lateUpdate() consumes it, and exploded_ blocks a second blast until
 * clearPending() runs. The blast plays effect and sound, hides the mesh, attacks through
 * enemyHitter and schedules the barrels it reached. A reused barrel therefore needs Reset(), which
 * also brings the mesh back.
 */
#include "run/world/script_barrel.h"

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"
#include "weapons/BloodShotManager.h"

namespace {
// Sets the flag on every node below as well as on g itself, so a part of the effect that was
// switched off on its own is shown too.
void setActiveRecursively(engine::GameObject& g, bool on) {
    for (engine::Transform* c : g.transform().children()) setActiveRecursively(c->gameObject(), on);
    g.setActive(on);
}
}  // namespace

void script_barrel::start() {
    enemyHitter.bloodShotPool = bloodShotPool;
    enemyHitter.trackableType = script_trackables::KillType::BARREL;
    AddToRestartList();
    if (!explosionEffect) LoadExplosionDynamic(Hollowfield::deviceFast);
}

void script_barrel::onDestroy() {
    if (explosionEffect) engine::destroy(explosionEffect.get());
}

void script_barrel::LoadExplosionDynamic(bool highDetail) {
    engine::GameObject* effect = engine::Engine::current().instantiate(
        highDetail ? "barrel_explosion_high/barrel_explosion" : "barrel_explosion_low/barrel_explosion");
    // Without an effect the barrel still explodes, just unseen; the next Reset() tries the load
    // again.
    if (!effect) return;
    // The template's own offset becomes an offset from the barrel.
    const engine::Vec3 local = effect->transform().localPosition();
    // Position and rotation are read before the parent changes and written back afterwards, so the
    // offset does not depend on what setParent() does to them.
    const engine::Quat rot = effect->transform().localRotation();
    effect->transform().setParent(&transform(), false);
    effect->transform().setLocalPosition(local);
    effect->transform().setLocalRotation(rot);
    setActiveRecursively(*effect, false);  // shown only when the barrel goes off
    explosionEffect = effect;
}

// Cancelling the timed calls matters as much as clearing the flags: a call left over from the last
// placement would otherwise set off the fresh barrel.
void script_barrel::clearPending() {
    should_explode_now = false;
    exploded_ = false;
    cancelInvoke("BlowUpChainBarrel");
    cancelInvoke("SetShouldExplodeNow");
}

void script_barrel::Init() {
    clearPending();
}

void script_barrel::Reset() {
    clearPending();
    if (barrel_mesh) barrel_mesh->setActive(true);
    if (explosionEffect)
        setActiveRecursively(*explosionEffect, false);
    else
        LoadExplosionDynamic(Hollowfield::deviceFast);
}

void script_barrel::SetShouldExplodeNow() {
    if (!exploded_) should_explode_now = true;
}

void script_barrel::BlowUpChainBarrel() {
    if (!exploded_) should_explode_now = true;
}

void script_barrel::EarRinging() {
    if (auto* source = getComponent<engine::AudioSource>()) {
        // The ringing shares the barrel's one AudioSource with the blast, so it replaces the
        // impact clip.
        source->setClip(explosionEarRing);
        source->setVolume(0.7f);
        source->play();
    }
}

void script_barrel::lateUpdate() {
    // A pause returns before the flag is cleared, so a request made meanwhile is kept and goes off
    // once the run continues.
    if (!script_moveAction::gameGoing() || script_gameGUI::gamePaused || !should_explode_now) return;
    should_explode_now = false;
    if (exploded_) return;
    explode();
}

void script_barrel::explode() {
    exploded_ = true;
    cancelInvoke("BlowUpChainBarrel");
    // A barrel set off by name rather than killed is spent all the same.
    auto* self = getComponent<script_enemyAction>();
    if (self) self->causeDeath = self->causeGlance = self->isLooking = self->is_alive = false;

    const engine::Vec3 here = transform().position();
    if (explosionEffect) {
        setActiveRecursively(*explosionEffect, true);
        explosionEffect->transform().setPosition(here);
        if (auto* anim = explosionEffect->getComponent<engine::Animation>()) anim->play();
    }
    if (auto* source = getComponent<engine::AudioSource>()) {
        source->setClip(impactSound);
        source->setVolume(1.0f);
        source->play();
    }
    if (barrel_mesh) barrel_mesh->setActive(false);

    // Victims are gathered before any is attacked, so an attack that alters the pool cannot upset
    // the walk over its children. The references are tested again below because an earlier hit may
    // have destroyed a later victim.
    std::vector<engine::Ref<script_enemyAction>> victims;
    if (zombiePool) {
        // Squared distances avoid a root: with the default radius of 5 the limit is 25, and an
        // actor offset by 3 and 4 sits exactly on it and is spared.
        const float r2 = blastRadius * blastRadius;
        for (engine::Transform* node : zombiePool->transform().children()) {
            auto* actor = node->gameObject().getComponent<script_enemyAction>();
            if (!actor || actor == self || !actor->onPlayField || !actor->causeDeath) continue;
            const engine::Vec3 d = node->position() - here;
            if (d.x * d.x + d.y * d.y + d.z * d.z < r2) victims.emplace_back(actor);
        }
    }
    for (auto& ref : victims) {
        script_enemyAction* victim = ref.get();
        if (!victim) continue;
        enemyHitter.AttackZombie(*victim);
        if (victim->is_barrel)
            if (auto* chained = victim->getComponent<script_barrel>()) {
                chained->invoke("BlowUpChainBarrel", 0.4f);
                // Killing a barrel sets this flag at once through Kill(). Clearing it after the
                // attack leaves the timed call as the trigger, which gives the chain its delay.
                chained->should_explode_now = false;
            }
        if (victim->causeDeath && Hollowfield::deviceFast)
            if (BloodShotManager* blood = BloodShotManager::instance())
                blood->SpawnBlood(victim->transform(), transform(), "Default", false, false);
    }
    if (glanceObject)
        if (auto* anim = glanceObject->getComponent<engine::Animation>())
            anim->crossFadeQueued("barrelblast", 0.05f, engine::QueueMode::PlayNow,
                                  engine::PlayMode::StopSameLayer);
}
