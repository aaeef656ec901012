#pragma once
// The run controller on the player object: the run state machine every run component polls,
// forward speed and steering, the distance count across floating-origin shifts, and the
// player's trigger contacts (stumbles, deaths, fence jumps, pickups).
#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "run/PlayerAutoPlay.h"
#include "run/script_restartable.h"

namespace engine {
class Collider;
class ParticleSystem;
class TextMesh;
}  // namespace engine
class GameInfoPopupManager;
class GameIntro;
class Hollowfield;
class MoveGrass;
class PlayerDeath;
class PlayerInGameAttributes;
class script_HUDMenu;
class script_bonusPool;
class script_trackables;
class Weapon;

class script_moveAction : public script_restartable {
    HF_BEHAVIOUR(script_moveAction, script_restartable)
    HF_METHODS(HF_METHOD(InvokeGassMoved))

    HF_NESTED_ENUM(GameState, int, INTRO, GAME, DEAD, INACTIVE)

    script_moveAction() : autoPlayer(std::make_unique<PlayerAutoPlay>(*this)) {}

    static script_moveAction* Instance() { return s_instance.get(); }
    // The state, or INACTIVE when no controller exists.
    static GameState CurrentState() { return s_instance ? s_instance->currentState : GameState::INACTIVE; }
    static bool gameGoing() { return CurrentState() == GameState::GAME; }
    static bool playStartSequence() { return CurrentState() == GameState::INTRO; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;

    void Init() override;
    void StartGame();
    void SetStateIntro() { currentState = GameState::INTRO; }
    void FinishedPlayingIntro();
    void OnDeathFinished() { currentState = GameState::INACTIVE; }
    void StartInvincibility();
    void StartBloodDripping();
    float GetVelocityScale() const;
    float GetWeaponSpawnOffset() const;
    bool GetIsPerkRunAheadActive() const;
    float GetSteeringAngle() const;
    float GetSteeringValue() const { return steering; }
    void ExplosionCameraShake();
    void OnControlSelect();
    void DebugGameOver() {}
    // Developer: death on or off for head-on hits (keyToggle 0: on, 1: off), shown on the death
    // counter label.
    void FlipDeathSwitch();
    // Developer keys of a game step; the caller checks for a debug build.
    void DeveloperKeys();
    bool HasStartingWeapon() const;

    // The hit side of a contact with a collider at z: 0 head-on, near +-1 abeam, positive when
    // the collider lies to the right. A frame without movement counts as abeam.
    float GetHitRange2(const engine::Vec3& colliderPosition) const;
    void Stumble(bool left, bool isZombie, bool isBarrel);
    // The head-start distance of the mode's head-start perk, or -1 when that perk is not active.
    float HeadStartDistance() const;
    void InvokeGassMoved() { OnGrassMoved.invoke(); }

    engine::Ref<MoveGrass> movegrass;
    engine::Event<> OnGrassMoved;  // 0.1 s after each floating-origin shift
    GameState currentState = GameState::INACTIVE;
    engine::Ref<PlayerInGameAttributes> attr;
    float turningValue = 0.0f;
    engine::Ref<engine::AudioSource> gruntAudio;
    engine::Ref<engine::GameObject> glanceObject;  // the camera rig
    engine::Ref<engine::GameObject> glanceArms;
    engine::Ref<script_bonusPool> bonusPool;
    engine::Ref<engine::TextMesh> debugDeathCounter;
    engine::Ref<engine::TextMesh> debugSpeedObject;
    engine::Ref<engine::GameObject> trackables;
    float distanceCount = 0.0f;   // distance run in this run, units
    float sequenceLength = 8.0f;  // intro length, s
    float forwardSpeed = 0.0f;    // units/s
    engine::AudioClipRef BarrelCollide;
    bool IsInvincible = false;
    float InvincibleTime = 10.0f;  // s
    float InvincibleTimer = 0.0f;
    bool AIControlled = false;
    std::unique_ptr<PlayerAutoPlay> autoPlayer;
    engine::Ref<GameInfoPopupManager> popupManager;
    engine::Vec3 startingPosition{0.0f};
    engine::Vec3 glanceObjectPosition{0.0f};  // the camera rig's local position in the scene (eye height)
    float fadeTimer = 0.0f;
    float glancePower = 0.0f;  // remaining sideways push of a stumble, units/s
    int keyToggle = 0;
    int deaths = 0;
    bool checkGrass = false;
    float speedTimer = 0.0f;
    int resetTick = 0;  // floating-origin shifts counted in this run
    float steering = 0.0f;
    bool startAudioAnims = false;
    engine::Ref<engine::ParticleSystem> screenBlood1;  // lens blood of fast devices
    engine::Vec3 translation{0.0f};
    engine::Ref<script_trackables> trackerScript;
    engine::Ref<script_HUDMenu> HUDMenu;
    engine::Ref<GameIntro> introScript;
    engine::Ref<PlayerDeath> deathScript;
    bool dripFadeOn = false;
    engine::Event<engine::Collider&> PlayerContact;  // contacts that are none of the hazards

  private:
    void gameStep();
    void updateForwardSpeed();
    float steeringMovement();
    void hazardContact(engine::Collider& other);
    void playOnOwnSource(const engine::AudioClipRef& clip);
    void handOutStartingWeapon();
    static inline engine::Ref<script_moveAction> s_instance;
    std::vector<Weapon*> stumbleWeapons_;  // kept between stumbles
};
