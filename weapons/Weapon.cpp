/*
 * Runs the life of a held weapon from set-up to removal. Init takes the links from the holder,
 * then loads the tuning row and hides the model. After that lateUpdate chooses each frame between
 * ProcessWeapon and the visibility check. ThrowAway only starts the drop clip and clears
 * weaponActive; the visibility check then waits for the clip and calls Deactivate, which hides the
 * model and stops the sounds.
 */
#include "weapons/Weapon.h"

#include <algorithm>

#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Rendering.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/hud/script_HUDMenu.h"
#include "weapons/script_weaponAction.h"

void Weapon::awake() {
    // A weapon component's awake may have run Init already, and a second run would hide the model
    // again.
    if (!setUp_) Init();
}

void Weapon::Init() {
    setUp_ = true;
    engine::Transform* parent = transform().parent();
    // The holder is looked up on the direct parent only, so the weapon must be attached to it
    // before it first becomes active.
    weaponAction = parent ? parent->gameObject().getComponent<script_weaponAction>() : nullptr;
    if (script_weaponAction* holder = weaponAction.get()) {
        bloodShotPool = holder->bloodShotPool;
        trackables = holder->trackables;
        playerPos = holder->playerPos;
        zombiePool = holder->zombiePool;
    }
    // This also reserves room for the search, which reads the pool from the holder.
    targetFinder.WeaponAction(weaponAction.get());
    enemyHitter.BloodShotPool(bloodShotPool.get());
    hud = script_HUDMenu::instance();
    if (!xmlId.empty()) LoadXMLData(xmlId);
    ToggleVisibility(false);
    const script_trackables* s = stats();
    // The funnel step is wanted only while no shot was ever counted, or when there are no
    // statistics to tell.
    if (!s || s->weaponEverFired <= 0)
        if (funnelToken_ == 0) funnelToken_ = OnFire.add([this] { LogFunnel(); });
}

script_trackables* Weapon::stats() const {
    if (trackables)
        if (auto* s = trackables->getComponent<script_trackables>()) return s;
    return script_trackables::GetInstance();
}

void Weapon::queueAfterRunning(engine::Animation& anim, std::string_view clip, float fade) {
    if (anim.queuedCount() > 0) return;
    anim.crossFadeQueued(clip, fade, engine::QueueMode::CompleteOthers);
}

engine::Animation* Weapon::model() const {
    return animObject ? animObject->getComponent<engine::Animation>() : nullptr;
}

void Weapon::LogFunnel() {
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 19);
    // The token keeps its old value, so a later Init sees it as non-zero and does not subscribe
    // again.
    OnFire.remove(funnelToken_);
}

void Weapon::lateUpdate() {
    if (script_moveAction::gameGoing() && weaponActive && !script_gameGUI::gamePaused)
        ProcessWeapon();
    else
        CheckVisibilityState();
}

void Weapon::CheckVisibilityState() {
    if (!isVisible) return;
    if (!script_moveAction::gameGoing() || !animObject) {
        Deactivate();
        return;
    }
    if (script_gameGUI::gamePaused) return;
    const engine::Animation* anim = model();
    // A dropped weapon stays visible until its throw-away or last fire clip has ended; without a
    // model animation it goes at once.
    if (!anim || (!anim->isPlaying(throwAwayAnimName) && !anim->isPlaying("fire"))) Deactivate();
}

void Weapon::ToggleVisibility(bool vis) {
    isVisible = vis;
    if (!animObject) return;
    animObject->getComponentsInChildren(renderers_, true);
    for (engine::Renderer* r : renderers_) r->setEnabled(vis);
}

void Weapon::PickUp() {
    OnPickup.invoke();
    swapActive = true;
}

void Weapon::ThrowAway() {
    // The ammunition is still empty on the next frame, so the inert weapon asks again each
    // processed frame and is dropped once the flag is cleared.
    if (KeepAfterOutOfAmmo) return;
    if (hud) hud->SetWeaponType("NONE", false);
    if (engine::Animation* anim = model();
        anim && !throwAwayAnimName.empty() && anim->hasClip(throwAwayAnimName))
        anim->crossFade(throwAwayAnimName);
    // From the next frame on, lateUpdate takes the visibility branch, which finishes the removal.
    weaponActive = false;
    OnDropped.invoke();
}

void Weapon::Deactivate() {
    ToggleVisibility(false);
    gameObject().getComponentsInChildren(sources_, true);
    for (engine::AudioSource* a : sources_) a->stop();
    OnDeactivate.invoke();
}

void Weapon::IncreaseCurrentAmmo(int amount) {
    // A negative amount takes ammunition away but stops at zero: 5 with -8 gives 0.
    ammoActive = std::max(0.0f, ammoActive + float(amount));
}

void Weapon::PlayStumbleAnim(bool left) {
    ++stumbleAnims;
    lastStumbleLeft = left;
    engine::Animation* anim = model();
    // The request is counted above even when no clip is played; a weapon being thrown away keeps
    // its throw clip.
    if (!isVisible || !anim || anim->isPlaying(throwAwayAnimName)) return;
    anim->crossFade(left ? "stumbleLeft" : "stumbleRight");
    queueAfterRunning(*anim, "idle", 0.1f);
}

// ---------------------------------------------------------------- the inert weapon

void script_weaponInert::LoadXMLData(const std::string& elementId) {
    const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(elementId);
    // An unknown id leaves the defaults in place.
    if (!row) return;
    targetFinder.LoadFromXML(row->PrefabData);
    enemyHitter.damgeValue = row->PrefabData.Damage;
    enemyHitter.trackableType = script_trackables::KillType::WEAPON;
    ammoWarning = row->PrefabData.AmmoWarning;
    if (!row->PrefabData.AmmoIconName.empty()) weaponType = row->PrefabData.AmmoIconName;
}

void script_weaponInert::ProcessWeapon() {
    OnUpdate.invoke();
    if (swapActive) {
        ToggleVisibility(true);
        if (hud) {
            hud->SetWeaponType(weaponType, false);
            if (ammoActive <= ammoWarning) hud->AmmoWarning();
        }
        swapActive = false;
    }
    if (weaponAction) weaponAction->SetAmmoCount(ammoActive);
    if (ammoActive <= 0.0f) ThrowAway();
}
