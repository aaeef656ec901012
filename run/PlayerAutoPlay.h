#pragma once
// The built-in auto-play: steers away from the nearest live zombie ahead and fires when one
// is straight ahead, or, with a weapon in hand, whenever that weapon has a target in range;
// with nothing to avoid it heads for the nearest weapon crate ahead.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pool.h"
#include "run/RunUtil.h"

class script_enemyAction;
class script_moveAction;
class script_weaponAction;

class PlayerAutoPlay {
  public:
    explicit PlayerAutoPlay(script_moveAction& owner) : owner_(owner) {}

    // -1 (left), +1 (right) or 0 when no zombie is worth avoiding.
    float GetAIDirection();

    // The live zombie of the pool most worth avoiding: ahead, within 5 units to either side,
    // nearest (the previous target is favoured by changeThreshold); null when none scores
    // under 30. offset is the target's position from the player.
    static script_enemyAction* FindTarget(const engine::GameObject& pool, const engine::Vec3& player,
                                          const script_enemyAction* previous, float changeThreshold,
                                          engine::Vec3& offset);

    // Towards the nearest weapon crate less than `within` units ahead: -1, +1 or 0.
    float SteerToCrate(const script_weaponAction& holder, const engine::Vec3& player, float within) const;

    float changeThreshhold = 40.0f;  // score bonus that keeps last frame's target
    engine::PoolRef<script_enemyAction> prevTarget;
    bool AIShooting = false;

  private:
    script_moveAction& owner_;
    hf::run::ComponentCache<script_weaponAction> holder_;  // on the weapon object
};
