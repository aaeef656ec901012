#pragma once
// Base of every weapon a player holds in a run: links to the run's objects, the visibility and
// activity flags, the ammunition, the throw-away of an empty weapon, the stumble reaction, the
// tuning row and ten events that weapon components bind to. The holder creates the weapons of
// each run anew, so they never join the restart registry.
#include <string>
#include <vector>
#include <string_view>

#include "engine/Event.h"
#include "run/script_restartable.h"
#include "weapons/EnemyHitter.h"
#include "weapons/TargetFinder.h"

namespace engine {
class Animation;
class Renderer;
class AudioSource;
}
class script_weaponAction;
class script_HUDMenu;
class script_trackables;

class Weapon : public script_restartable {
    HF_BEHAVIOUR(Weapon, script_restartable)

    // The set-up runs when the object first becomes active.
    void awake() override;
    // The after-every-frame hook: processed while in hand during a running, unpaused game,
    // else only its visibility is checked.
    void lateUpdate() override;

    // Holder link, run objects, HUD, tuning row, hidden, and the first-shot funnel.
    void Init() override;
    virtual void PickUp();
    virtual void ProcessWeapon() {}
    virtual void ThrowAway();
    virtual void Deactivate();
    virtual void SetAmmo(float amount) { ammoActive = amount; }
    virtual void IncreaseCurrentAmmo(int amount);
    virtual void PlayStumbleAnim(bool left);
    virtual void LoadXMLData(const std::string& elementId) { (void)elementId; }

    // Shows or hides every renderer of the model.
    void ToggleVisibility(bool vis);
    void CheckVisibilityState();
    // The first-shot funnel step, once per weapon object.
    void LogFunnel();
    bool IsSetUp() const { return setUp_; }

    script_weaponAction* WeaponAction() const { return weaponAction.get(); }
    float AmmoActive() const { return ammoActive; }
    const std::string& ThrowAwayAnimName() const { return throwAwayAnimName; }
    void ThrowAwayAnimName(std::string name) { throwAwayAnimName = std::move(name); }

    engine::Ref<engine::GameObject> animObject;  // the model with its clips
    TargetFinder targetFinder;
    EnemyHitter enemyHitter;
    engine::Ref<script_weaponAction> weaponAction;
    engine::Ref<engine::GameObject> bloodShotPool, zombiePool, playerPos, trackables;
    engine::Ref<script_HUDMenu> hud;
    bool isVisible = false;
    bool weaponActive = false;
    bool swapActive = false;
    float ammoActive = 0.0f;
    float ammoWarning = 0.0f;
    bool KeepAfterOutOfAmmo = false;
    std::string throwAwayAnimName = "throwAway";
    std::string xmlId;

    engine::Event<> OnPickup, OnUpdate, OnFire, OnReload, OnDropped, OnEnemyHit, OnDeactivate, OnWindUp,
        OnWindDown, OnIdle;

    int shotsFired = 0;    // shots, throws and fuel bursts of this weapon object
    int stumbleAnims = 0;  // stumble reactions asked for
    bool lastStumbleLeft = false;

  protected:
    engine::Animation* model() const;
    // Queues a clip after the running ones. The queue moves only once nothing plays and a looping
    // clip never ends, so a weapon firing over its idle loop would queue without end: one clip
    // waits at most.
    static void queueAfterRunning(engine::Animation& anim, std::string_view clip, float fade);
    script_trackables* stats() const;

  private:
    bool setUp_ = false;
    engine::EventToken funnelToken_ = 0;
    std::vector<engine::Renderer*> renderers_;  // kept between visibility switches
    std::vector<engine::AudioSource*> sources_;  // kept between deactivations
};

// A weapon that fires nothing: shown on its first processed frame, dropped when empty. It
// drives the weapon base until a weapon has its firing behaviour.
class script_weaponInert : public Weapon {
    HF_BEHAVIOUR(script_weaponInert, Weapon)

    void ProcessWeapon() override;
    void LoadXMLData(const std::string& elementId) override;

    std::string weaponType = "NONE";  // what the HUD shows while it is held
};
