#pragma once
// The target box of a weapon: live enemies of the holder's zombie pool that stand strictly
// inside a box ahead of the shooter, nearest first. Plain data inside its owner.
#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/Pool.h"
#include "weapons/tables/WeaponData.h"

class script_weaponAction;
class script_enemyAction;

// An enemy as it was when it was aimed at. A pooled node placed again since (a new life) or
// gone reads as none, so a hit planned on its old life never lands on the new one.
class TargetHandle {
  public:
    TargetHandle() = default;
    explicit TargetHandle(script_enemyAction* enemy);

    script_enemyAction* get() const;
    explicit operator bool() const { return get() != nullptr; }

  private:
    engine::PoolRef<script_enemyAction> enemy_;
};

class TargetFinder {
  public:
    struct TargetInfo {
        float distance = 0.0f;  // squared distance from the shooter
        engine::GameObject* target = nullptr;
    };

    script_weaponAction* WeaponAction() const;
    void WeaponAction(script_weaponAction* holder);

    // The box from the weapon row.
    void LoadFromXML(const WeaponData::PrefabData& row);
    // The first numTargets slots get the nearest valid targets, nearest first, then none; the
    // container must hold at least numTargets slots. Nothing past numTargets is touched.
    void GetClosestTargets(engine::GameObject** targetContainer, int numTargets, const engine::Vec3& shootPos,
                           bool excludeBarrels, bool debugDisplay = false);
    void GetClosestTargets(std::vector<engine::GameObject*>& targetContainer, int numTargets,
                           const engine::Vec3& shootPos, bool excludeBarrels, bool debugDisplay = false);
    // Appends every valid target in the box.
    void FindTargets(std::vector<TargetInfo>& list, const engine::Vec3& shootPos, bool excludeBarrels) const;
    static void SortTargets(std::vector<TargetInfo>& list);
    // Active, not a barrel when barrels are excluded, and a placed, live enemy.
    static bool IsValidTargetType(const engine::GameObject& target, bool excludeBarrels);
    // Strictly inside the box; height is not tested.
    bool IsTargetInRange(const engine::Vec3& shootPos, const engine::Vec3& targetPos) const;
    static float GetMinDistanceToTarget(const engine::Vec3& shootPos, const engine::Vec3& targetPos);

    engine::Ref<script_weaponAction> weaponAction;
    float attackRange = 0.0f;   // far edge, units ahead along z
    float minRange = 0.0f;      // near edge, units ahead along z
    float attackSpread = 0.0f;  // full width across x

  private:
    void ReserveForPool();
    std::vector<TargetInfo> found_;  // reused between searches: no allocation per frame
};
