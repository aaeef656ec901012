/*
 * Picks the nearest live enemies in a box ahead of a shooter. A search clears the reused list,
 * walks the children of the holder's zombie pool, keeps those that pass the type and range tests,
 * sorts them by squared distance and copies the first ones into the caller's slots. The holder has
 * to be set first: without it, or without its pool, a search finds nothing and the requested slots
 * become null.
 */
#include "weapons/TargetFinder.h"

#include <algorithm>

#include "run/world/script_barrel.h"
#include "run/world/script_enemyAction.h"
#include "weapons/script_weaponAction.h"

TargetHandle::TargetHandle(script_enemyAction* enemy) : enemy_(enemy) {}

script_enemyAction* TargetHandle::get() const {
    return enemy_.get();
}

script_weaponAction* TargetFinder::WeaponAction() const {
    return weaponAction.get();
}
void TargetFinder::WeaponAction(script_weaponAction* holder) {
    weaponAction = holder;
    ReserveForPool();
}

// Room for every pool node, so no search grows the list (the first one included).
void TargetFinder::ReserveForPool() {
    if (script_weaponAction* holder = weaponAction.get())
        if (engine::GameObject* pool = holder->zombiePool.get();
            pool && found_.capacity() < pool->transform().children().size())
            found_.reserve(pool->transform().children().size());
}

void TargetFinder::LoadFromXML(const WeaponData::PrefabData& row) {
    attackRange = float(row.AttackRange);
    minRange = float(row.MinRange);
    attackSpread = row.AttackSpread;
}

bool TargetFinder::IsValidTargetType(const engine::GameObject& target, bool excludeBarrels) {
    if (!target.activeSelf()) return false;
    if (excludeBarrels && target.getComponent<script_barrel>()) return false;
    const auto* enemy = target.getComponent<script_enemyAction>();
    // Both flags must hold: an enemy that is dead but still on the field is passed over, and so is
    // a live one that is not placed.
    return enemy && enemy->onPlayField && enemy->is_alive;
}

bool TargetFinder::IsTargetInRange(const engine::Vec3& shootPos, const engine::Vec3& p) const {
    const float half = attackSpread / 2.0f;
    // With the shooter at x 0 and z 0, a spread of 4, a near edge of 1 and a range of 10, an enemy
    // needs x between -2 and 2 and z between 1 and 10.
    return shootPos.z + minRange < p.z && p.z < shootPos.z + attackRange && shootPos.x - half < p.x &&
           p.x < shootPos.x + half;
}

float TargetFinder::GetMinDistanceToTarget(const engine::Vec3& shootPos, const engine::Vec3& targetPos) {
    const engine::Vec3 d = targetPos - shootPos;
    // The square root is left out because the values are only compared with each other: an offset
    // of (3, 0, 4) gives 25, not 5.
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void TargetFinder::FindTargets(std::vector<TargetInfo>& list, const engine::Vec3& shootPos,
                               bool excludeBarrels) const {
    script_weaponAction* holder = weaponAction.get();
    engine::GameObject* pool = holder ? holder->zombiePool.get() : nullptr;
    if (!pool) return;
    for (engine::Transform* child : pool->transform().children()) {
        engine::GameObject& go = child->gameObject();
        if (!IsValidTargetType(go, excludeBarrels)) continue;
        const engine::Vec3 p = child->position();
        if (IsTargetInRange(shootPos, p)) list.push_back({GetMinDistanceToTarget(shootPos, p), &go});
    }
}

void TargetFinder::SortTargets(std::vector<TargetInfo>& list) {
    std::sort(list.begin(), list.end(),
              [](const TargetInfo& a, const TargetInfo& b) { return a.distance < b.distance; });
}

void TargetFinder::GetClosestTargets(engine::GameObject** targetContainer, int numTargets,
                                     const engine::Vec3& shootPos, bool excludeBarrels, bool debugDisplay) {
    (void)debugDisplay;
    found_.clear();
    ReserveForPool();  // the pool may have been set after the holder
    FindTargets(found_, shootPos, excludeBarrels);
    SortTargets(found_);
    // Asked for three with two found, the third slot is set to null, so no pointer from an earlier
    // search stays in it.
    for (int i = 0; i < numTargets; ++i)
        targetContainer[i] = std::size_t(i) < found_.size() ? found_[std::size_t(i)].target : nullptr;
}

void TargetFinder::GetClosestTargets(std::vector<engine::GameObject*>& targetContainer, int numTargets,
                                     const engine::Vec3& shootPos, bool excludeBarrels, bool debugDisplay) {
    if (numTargets <= 0) return;
    // The pointer overload writes numTargets slots without a check, so they must exist first; a
    // longer container is not cut down.
    if (targetContainer.size() < std::size_t(numTargets))
        targetContainer.resize(std::size_t(numTargets), nullptr);
    GetClosestTargets(targetContainer.data(), numTargets, shootPos, excludeBarrels, debugDisplay);
}
