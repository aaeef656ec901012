#pragma once
// Fences across the run, laid out per environment kind from "world/tile_hazards": in every zone
// of a kind, the first fence `fenceFirst` units into the zone, then one every `fenceEvery` units
// (0: that one only), none within `fenceClear` units of the zone's end. A small pool of fence
// objects (each named "fence", with a wide trigger the player cannot steer around) is placed on
// the fences ahead; a fence keeps its object until the player has passed it, so each is met once.
// No fence stands inside a head start.
#include <array>
#include <string>
#include <vector>

#include "core/data/DataLoader.h"
#include "run/script_restartable.h"
#include "run/world/WorldData.h"

class script_moveAction;
class script_worldEverything;

namespace hf::run::world {

struct FenceRule {
    float first = 0.0f;   // units into the zone
    float every = 0.0f;   // units between fences; 0 for a single fence
    float clear = 10.0f;  // no fence this close to the zone's end
    bool on = false;
};

class TileHazardRow : public DataSet {
  public:
    void Init() override;
    std::string name;
    int kind = -1;
    FenceRule fences;
};

class TileHazardTable : public DataLoader<TileHazardRow, TileHazardTable> {
  public:
    using Data = TileHazardRow;
    std::string GetFilePath() override { return "world/tile_hazards"; }
    // The rule of each kind index; a kind without a row has no fences.
    const std::array<FenceRule, kEnvironmentKinds>& Rules() const { return rules_; }

  protected:
    void SetUpData() override;

  private:
    std::array<FenceRule, kEnvironmentKinds> rules_{};
};

}  // namespace hf::run::world

class TileHazards : public script_restartable {
    HF_BEHAVIOUR(TileHazards, script_restartable)

    engine::Ref<script_worldEverything> world;
    engine::Ref<script_moveAction> move;
    std::vector<engine::Ref<engine::GameObject>> fences;  // the pool
    std::array<hf::run::world::FenceRule, hf::run::world::kEnvironmentKinds> rules{};
    float lookAhead = 160.0f;  // run units ahead of the player a fence is placed
    float lookBehind = 8.0f;   // run units behind the player a passed fence is kept
    engine::Vec3 parkedAt{0.0f, -10.0f, -200.0f};

    void start() override;
    void lateUpdate() override;
    void Init() override;

    // The fence distances (run distance) between a and b, in ascending order, at most max.
    int FencesBetween(float a, float b, float* out, int max) const;
    // The run distance a pool object stands on, or a negative value when parked.
    float AssignedDistance(std::size_t slot) const {
        return slot < assigned_.size() ? assigned_[slot] : -1.0f;
    }

  private:
    void park(std::size_t slot);
    std::vector<float> assigned_;
};

namespace hf::run::world {
// The run scene's fences: the "tileHazards" object with its pool of `count` fences, the rules
// from the table.
TileHazards& buildTileHazards(script_worldEverything& world, script_moveAction& move, int count = 6);
}  // namespace hf::run::world
