#include "run/PlayerAutoPlay.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/StaticRegistry.h"
#include "run/PlayerInGameAttributes.h"
#include "run/input/TouchControls2.h"
#include "run/script_bonusAction.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"
#include "weapons/Weapon.h"
#include "weapons/script_weaponAction.h"

float PlayerAutoPlay::GetAIDirection() {
    PlayerInGameAttributes* attr = owner_.attr.get();
    if (!attr || !attr->weaponObject) return 0.0f;
    auto* holder = attr->weaponObject->getComponent<script_weaponAction>();
    if (!holder || !holder->zombiePool) return 0.0f;

    const engine::Vec3 player = owner_.transform().position();
    engine::Vec3 targetOffset{0.0f};
    script_enemyAction* target =
        FindTarget(*holder->zombiePool, player, prevTarget.get(), changeThreshhold, targetOffset);
    // A weapon in hand fires whenever its own target box holds a target (it aims at the nearest).
    bool fire = target && targetOffset.z < 6.0f && targetOffset.x * targetOffset.x < 0.25f;
    if (Weapon* held = holder->HeldWeapon(); held && !fire) {
        engine::GameObject* slot[1] = {nullptr};
        held->targetFinder.GetClosestTargets(slot, 1, player, false);
        fire = slot[0] != nullptr;
    }
    TouchControls2* controls = TouchControls2::GetInstance();
    if (fire) {
        if (controls) controls->SetShoot(true);
        AIShooting = true;
    } else if (AIShooting) {
        if (controls) controls->SetShoot(false);
        AIShooting = false;
    }
    if (!target) return SteerToCrate(*holder, player, 80.0f);
    // A crate nearer than the zombie to avoid is worth the turn.
    if (const float toCrate = SteerToCrate(*holder, player, targetOffset.z); toCrate != 0.0f) return toCrate;
    prevTarget = target;
    return targetOffset.x > 0.0f ? -1.0f : 1.0f;
}

float PlayerAutoPlay::SteerToCrate(const script_weaponAction& holder, const engine::Vec3& player,
                                   float within) const {
    const script_bonusPool* pool = holder.bonusPool.get();
    if (!pool) return 0.0f;
    const script_bonusAction* best = nullptr;
    float bestZ = within;
    float dx = 0.0f;
    for (const auto& ref : pool->weaponCrates) {
        const script_bonusAction* crate = ref.get();
        if (!crate || !crate->onPlayfield || crate->HasBeenPickedUp()) continue;
        const engine::Vec3 d = crate->transform().position() - player;
        if (d.z > 0.0f && d.z < bestZ) {
            bestZ = d.z;
            best = crate;
            dx = d.x;
        }
    }
    if (!best || dx * dx < 0.09f) return 0.0f;
    return dx > 0.0f ? 1.0f : -1.0f;
}

namespace {
// The actor and world position of each pool node. The actors are kept while the pool has the same
// nodes and no component came or went anywhere; a position is read again only when its node
// moved (the pool's record of its children's moves), so a frame touches the nodes that moved.
struct PoolActors {
    const engine::GameObject* pool = nullptr;
    std::uint64_t componentVersion = 0;
    engine::ChildMoves::Cursor moves;
    std::vector<script_enemyAction*> actors;
    std::vector<engine::Vec3> positions;
    std::vector<std::pair<const engine::Transform*, std::uint32_t>> slots;  // by node, for moves
};
PoolActors s_poolActors;

const PoolActors& actorsOf(const engine::GameObject& pool) {
    PoolActors& c = s_poolActors;
    engine::Transform& root = const_cast<engine::GameObject&>(pool).transform();
    const auto& children = root.children();
    const bool samePool = c.pool == &pool;
    c.pool = &pool;
    // A cursor only ever matches the record it read, so the moves come from this pool's nodes.
    const bool partial = root.childMoves().since(c.moves, [&](engine::Transform& node) {
        const auto it = std::lower_bound(c.slots.begin(), c.slots.end(), &node,
                                         [](const auto& s, const engine::Transform* t) { return s.first < t; });
        if (it != c.slots.end() && it->first == &node) c.positions[it->second] = node.position();
    }) && samePool;
    if (!partial) {
        c.positions.resize(children.size());
        c.slots.resize(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            c.positions[i] = children[i]->position();
            c.slots[i] = {children[i], std::uint32_t(i)};
        }
        std::sort(c.slots.begin(), c.slots.end());
        c.componentVersion = ~engine::Component::componentVersion();
    }
    if (c.componentVersion != engine::Component::componentVersion()) {
        c.componentVersion = engine::Component::componentVersion();
        c.actors.resize(children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            c.actors[i] = children[i]->gameObject().getComponent<script_enemyAction>();
    }
    return c;
}
}  // namespace

HF_STATIC_RESET(autoPlayPoolActors) {
    s_poolActors = {};
}

script_enemyAction* PlayerAutoPlay::FindTarget(const engine::GameObject& pool, const engine::Vec3& player,
                                               const script_enemyAction* previous, float changeThreshold,
                                               engine::Vec3& offset) {
    script_enemyAction* target = nullptr;
    float bestScore = 30.0f;  // only targets scoring below this count
    const PoolActors& pa = actorsOf(pool);
    for (std::size_t i = 0; i < pa.actors.size(); ++i) {
        // The position filter first: it reads only the kept positions.
        const engine::Vec3 d = pa.positions[i] - player;
        if (d.z < 0.0f || d.x * d.x > 25.0f) continue;
        script_enemyAction* enemy = pa.actors[i];
        if (!enemy || !enemy->is_alive) continue;
        float score = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (enemy == previous) score -= changeThreshold;
        if (score < bestScore) {
            bestScore = score;
            target = enemy;
            offset = d;
        }
    }
    return target;
}
