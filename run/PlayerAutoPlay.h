#pragma once
// The built-in auto-play: steers away from the nearest live zombie ahead and fires when one
// is straight ahead.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Pool.h"

class script_enemyAction;
class script_moveAction;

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

    float changeThreshhold = 40.0f;  // score bonus that keeps last frame's target
    engine::PoolRef<script_enemyAction> prevTarget;
    bool AIShooting = false;

  private:
    script_moveAction& owner_;
};
