/*
 * Hangs the torch template on the player's weapon holder and passes stumbles and death on to it.
 * LoadFlashLightModeObject sets both object references; until it has run, stumbles do nothing and
 * Manager gives null, so callers need not check for the mode. The manager is looked up on each
 * call and not kept.
 */
#include "run/FlashlightModeGamePlay.h"

#include "engine/Animation.h"
#include "engine/Engine.h"
#include "run/PitchBlackContent.h"
#include "run/PlayerInGameAttributes.h"

void FlashlightModeGamePlay::LoadFlashLightModeObject() {
    if (flashLightMode) return;
    auto& e = engine::Engine::current();
    hf::run::ensurePitchBlackContent(e);
    engine::GameObject* torch = e.instantiate("FlashlightMode");
    if (!torch) return;
    // The pose is read before the reparenting and written back after it, so the template's offset
    // counts from the new parent.
    const engine::Vec3 pos = torch->transform().localPosition();
    const engine::Quat rot = torch->transform().localRotation();
    PlayerInGameAttributes* attr = PlayerInGameAttributes::Instance();
    // Without attributes or a weapon object the torch hangs on this object instead.
    engine::GameObject* holder = attr && attr->weaponObject ? attr->weaponObject.get() : &gameObject();
    torch->transform().setParent(&holder->transform(), false);
    torch->transform().setLocalPosition(pos);
    torch->transform().setLocalRotation(rot);
    flashLightMode = torch;
    engine::Transform* mesh = torch->transform().find("mesh_torch");
    TorchObj = mesh ? &mesh->gameObject() : nullptr;
}

void FlashlightModeGamePlay::StumbleRight() {
    if (auto* a = TorchObj ? TorchObj->getComponent<engine::Animation>() : nullptr)
        a->crossFadeQueued("stumbleRight", 0.3f, engine::QueueMode::PlayNow);
}

void FlashlightModeGamePlay::StumbleLeft() {
    if (auto* a = TorchObj ? TorchObj->getComponent<engine::Animation>() : nullptr)
        a->crossFadeQueued("stumbleLeft", 0.3f, engine::QueueMode::PlayNow);
}

void FlashlightModeGamePlay::FlashLightModeEffectOnDeath() {
    // Counted even when there is no torch to react.
    ++deathEffects;
    if (script_pitchBlackModeManager* m = Manager()) m->OnPlayerDie();
}

script_pitchBlackModeManager* FlashlightModeGamePlay::Manager() const {
    return flashLightMode ? flashLightMode->getComponentInChildren<script_pitchBlackModeManager>(true)
                          : nullptr;
}

void FlashlightModeGamePlay::onDestroy() {
    // The torch goes with the player wherever it hangs.
    if (flashLightMode) engine::destroy(flashLightMode.get());
}
