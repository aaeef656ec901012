#pragma once
// The run scene's pickups and run counters: the crate pool, the three graves, their sounds and
// the crow flock template, and the distance, kill and time counters on the HUD.
namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class script_bonusPool;
class script_moveAction;
class script_trackables;
class script_weaponAction;
class script_worldEverything;

namespace hf::run {

inline constexpr int kWeaponCrateCount = 3;
inline constexpr const char* kCrowFlockTemplate = "run/crowFlock";

struct PickupScene {
    engine::GameObject& player;  // the camera rig that runs
    engine::GameObject& rig;     // its camera animations
    engine::GameObject& hud;
    script_moveAction& move;
    script_trackables& stats;
    script_bonusPool& bonus;
    script_weaponAction& weapons;
    script_worldEverything& world;
};

// Builds the pickups under one object that the floating origin carries, and wires the pool,
// the statistics and the counters. Returns that object.
engine::GameObject& buildPickups(const PickupScene& scene);
void registerPickupContent(engine::Engine& e);

}  // namespace hf::run
