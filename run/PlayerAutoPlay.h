#pragma once
// The built-in auto-play: steers away from the nearest live zombie ahead and fires when one
// is straight ahead, or, with a weapon in hand, whenever that weapon has a target in range;
// with nothing to avoid it heads for the nearest pickup ahead (a crate, a grave, a dog's grave).
// Fire goes in as a person gives it: a rapid-fire or fueled weapon is held down while there is
// something to shoot; any other weapon gets short taps, each a new press, never faster than a
// thumb and not while its last shot (a grenade in flight, a thrown object) is still under way.
#include <optional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pool.h"
#include "run/RunUtil.h"

class script_enemyAction;
class script_moveAction;
class script_weaponAction;
class script_bonusPool;
class TileHazards;
class Weapon;

class PlayerAutoPlay {
  public:
    // What the player sets out to do in a run, from the mission goals it plays to; the default
    // plays for distance.
    struct Plan {
        int dieBefore = 0;           // m; above 0: meet a zombie head-on before this distance
        bool glanceZombies = false;  // brush past zombies instead of giving them room
        bool avoidPickups = false;   // leave crates and graves where they are
        bool holdFire = false;       // kill nothing
        int seekWeapon = 0;          // weapon row; above 0: only the crates holding it are sought
        // With a chainsaw in hand: its fuel is kept for the jumps over fences, the player lines up
        // with a zombie just past the next fence and saws it in mid-air.
        bool sawMidAir = false;
        bool operator==(const Plan&) const = default;
    };

    explicit PlayerAutoPlay(script_moveAction& owner) : owner_(owner) {}

    // -1 (left), +1 (right) or 0. Steering is reported to the run's analytics as the touch
    // controls report a player's.
    float GetAIDirection();

    // The live zombie of the pool most worth avoiding: ahead, within 5 units to either side,
    // nearest (the previous target is favoured by changeThreshold); null when none scores
    // under 30. offset is the target's position from the player.
    static script_enemyAction* FindTarget(const engine::GameObject& pool, const engine::Vec3& player,
                                          const script_enemyAction* previous, float changeThreshold,
                                          engine::Vec3& offset);

    // Towards the nearest pickup on the field less than `within` units ahead (weapon crates,
    // the death and offer graves, the dogs' graves; with a weapon to seek, only the crates
    // holding it): -1, +1 or 0.
    float SteerToCrate(const script_weaponAction& holder, const engine::Vec3& player, float within) const;

    // Whether the weapon in the holder's hand is a chainsaw (of any make).
    static bool HoldsChainsaw(const script_weaponAction& holder);
    // Whether the player is in the air: the jump over a fence is under way.
    bool Airborne() const;

    // Whether the weapon wants the button held rather than tapped.
    static bool HoldsFire(const Weapon& weapon);
    // Whether a new tap would be wasted: the weapon's last shot is still under way.
    static bool ShotUnderWay(const Weapon& weapon);

    float changeThreshhold = 40.0f;  // score bonus that keeps last frame's target
    float tapHold = 0.05f;           // s a tap keeps the button down
    float tapGap = 0.2f;             // s from one tap's press to the next
    engine::PoolRef<script_enemyAction> prevTarget;
    bool AIShooting = false;  // the button is down
    Plan plan;
    float glanceOffset = 0.75f;  // units to the side of a zombie's centre that give a glance
    float jumpTime = 1.5f;       // s a jump over a fence keeps the player in the air
    float lineUpFrom = 60.0f;    // units before a fence the player lines up for a mid-air saw

  private:
    float direction();
    // Towards the zombie the plan wants to meet (head-on or glancing): -1, +1 or 0 (on course);
    // none when no zombie is ahead.
    std::optional<float> meetZombie(const engine::GameObject& pool, const engine::Vec3& player,
                                    float sideOffset, float nearZ = 1.0f, float farZ = 60.0f);
    // The mid-air saw: fire only in the air (or at a zombie about to be met head-on), steer onto
    // a zombie within the jump's reach, or before the next fence onto one just past it; none
    // leaves the steering to the usual avoidance.
    std::optional<float> sawMidAir(const script_weaponAction& holder, const engine::Vec3& player,
                                   Weapon* held);
    // The run distance of the next fence ahead of the player; none without one in sight.
    std::optional<float> nextFence();
    void fire(bool want, Weapon* held);

    script_moveAction& owner_;
    hf::run::ComponentCache<script_weaponAction> holder_;  // on the weapon object
    engine::Ref<TileHazards> fences_;                      // the run scene's fences, once found
    double pressedAt_ = -1.0;
    double fencesSoughtAt_ = -1.0;
};
