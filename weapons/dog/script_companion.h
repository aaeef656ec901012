#pragma once
// One dog: the player's own dog brought by the dog perk, or a grave dog that waits off stage,
// is parked on a grave by the world and runs with the player once the grave is picked up.
// While it runs it wanders in a box ahead of the player, dodges what it cannot attack, jumps
// fences and lunges at zombies in its path; a grave dog leaves after its bites.
//
// The player frame is (0, 0.25, player z + 9): x is absolute, z follows the player. Offsets
// named "relative" below are from that frame.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pool.h"
#include "engine/Routine.h"
#include "weapons/EnemyHitter.h"

namespace engine {
class Animation;
class AudioSource;
class Collider;
class SphereCollider;
}  // namespace engine
class script_enemyAction;
class script_moveAction;
class script_trackables;
class script_worldEverything;

class script_companion : public engine::Behaviour {
    HF_BEHAVIOUR(script_companion, engine::Behaviour)
    HF_METHODS(HF_METHOD(DogMaul), HF_METHOD(createBloodEffect), HF_METHOD(DogMaulSound),
               HF_METHOD(SecondaryAttack))

    HF_NESTED_ENUM(COMPANION_STATE, int, ALIVE = 0, ON_GRAVE = 1, BEHIND_PLAYER_ON_HALT = 2,
                   GOING_OFF_SCREEN = 3)

    // The player frame sits this far ahead of the player.
    static constexpr float kFrameAhead = 9.0f;
    static constexpr float kFrameHeight = 0.25f;
    // Where a dog that has left waits for its next grave.
    static constexpr engine::Vec3 kParkedPosition{20.0f, 0.0f, -8.0f};
    // Where Reset puts the dog (also the start of its first wander leg).
    static constexpr engine::Vec3 kResetPosition{-4.0f, 0.0f, -5.0f};
    // How far the world moves everything back at a floating-origin shift.
    static constexpr float kOriginShift = 100.0f;

    // Finds the scene objects, then Init (the first activation of every dog).
    void awake() override;
    // The per-frame step, after the run and the world have moved.
    void lateUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

    // ---- called from outside
    // New wander timing, Reset, ReactToGameStart.
    void Init();
    // A grave dog waits off stage: not alive, not the perk dog, BEHIND_PLAYER_ON_HALT.
    void GetReadyToSpawnOnGrave();
    // Parks the dog on a grave: a child of the grave's parent at the grave's local position,
    // mauling ("dog_maul01"), not alive, ON_GRAVE.
    void SetDogHaltOnGrave(engine::GameObject& grave);
    // The grave was picked up: ALIVE, running with the player, barking.
    void SpawnFromCrate();
    // The player died: the death sound.
    void ReactToPlayerDeath();
    // For animation events: one more bite counted, and every living enemy (barrels too) in a
    // wider box ahead is attacked at once.
    void SecondaryAttack();

    // ---- timed calls
    void DogMaul();
    void createBloodEffect();
    void DogMaulSound();

    // ---- steps (public for the tests of each rule)
    void Reset();
    void ReactToGameStart();
    void CheckForNearbyObjects();
    void Run();
    void AdjustLookatTowardTarget();
    void ChooseMovementTarget(bool force_new_target);
    bool CheckHasDogReturnedToPlayer();
    bool CheckHasReachedMovementTarget() const;
    // Strictly inside their x +- x_limit and strictly closer than z_limit (a radius).
    static bool IsWithinBox(const engine::Vec3& your_pos, const engine::Vec3& their_pos, float x_limit,
                            float z_limit);
    void AttackZombie(engine::GameObject& zombie);
    void MoveAroundObject(bool goLeft);
    // Kills the enemy after `time` unless it was killed or placed again (a new life) meanwhile.
    engine::Routine DelayKillTarget(engine::PoolRef<script_enemyAction> target, float time);

    engine::Animation* DogAnimation() const;
    engine::AudioSource* DogAudio() const;

    // ---- scene objects
    engine::Ref<engine::GameObject> playerObject;  // "Camera_Move"
    bool IsDogAlive = true;                        // runs with the player
    COMPANION_STATE DogState = COMPANION_STATE::BEHIND_PLAYER_ON_HALT;

    // ---- template values
    engine::Ref<engine::GameObject> Dog;      // the model; its animation holds the dog's clips
    float MaxXDistanceFromPlayer = 3.0f;      // half width of the wander box
    float MaxZDistanceFromPlayer = 3.0f;      // depth of the wander box; radius of the reached test
    float AttackDistance = 6.0f;              // base reach, units
    float AttackCooldownTime = 1.5f;          // s between attacks
    float fallback_MAX = 1.2f;                // s of a lunge and maul
    float wait_time_after_return_MAX = 0.3f;  // s back at the wander point before the next attack
    engine::Ref<script_trackables> trackables;
    int numAttackJumps = 5;  // bites before a grave dog leaves
    bool isPerkDog = false;  // the player's own dog
    engine::AudioClipRef attackSound, maulSound, runningSound, deathSound, start_bark;
    engine::Ref<engine::GameObject> attack_effect;  // "bloodShotPool"
    engine::Ref<script_worldEverything> world_everything;
    engine::Ref<script_moveAction> move_action;

    // ---- run state
    engine::Vec3 player_offset{0.0f};
    engine::Vec3 player_lerp_offset{0.0f};
    engine::Vec3 movement_position_target{0.0f};    // relative; x absolute
    engine::Vec3 previous_movement_position{0.0f};  // relative start of the wander leg
    engine::Vec3 fallback_offset{0.0f};
    engine::Vec3 previous_player_pos{0.0f};
    engine::Vec3 attack_target_position{0.0f};      // relative end of the lunge
    engine::Vec3 position_at_time_of_detect{0.0f};  // relative start of the lunge
    engine::Vec3 lookAtTarget{0.0f};
    engine::Vec3 previousLookat{0.0f};
    engine::Vec3 adjusted_movement_for_lookat{0.0f};
    float AttackCooldownTimer = 0.0f;
    float lerp_timer = 0.0f;
    float attack_timer = 0.0f;
    float lookat_timer = 0.0f;
    float change_movement_time_limit = 0.0f;
    float change_movement_target_MIN = 4.0f;  // s, template value
    float change_movement_target_MAX = 4.0f;  // s, template value
    float change_movement_target_timer = 0.0f;
    float fallback_timer = 0.0f;
    float wait_time_after_return = 0.0f;
    bool hasPlayedMaulToSprintAnim = false;
    bool is_fallingback = false;  // a lunge and maul is in progress
    bool is_returned_to_player = true;
    int attackJumpCounter = 0;

    // The hit path of the weapons: dog kills are counted under COMPANION.
    EnemyHitter killCounter;

  private:
    engine::Vec3 playerPosition() const;
    float frameTime() const;
    bool dogPerkActive() const;
    bool clipPlaying(std::string_view clip) const;
    void crossFadeNow(std::string_view clip, float fade) const;
    void playSound(const engine::AudioClipRef& clip) const;
    // Player x +- 3.5 (the side at random), 0, -10: just behind the player.
    engine::Vec3 besidePlayer() const;
    void collect(float radius);

    std::vector<engine::GameObject*> nearby_;  // reused candidate buffer
};
