#pragma once
// The run scene's set pieces and barrels: the farm props and building props on the world
// object, the dog-grave placer, the barrel nodes at the end of the zombie pool, and the
// templates they are made from.
namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class script_bonusPool;
class script_worldEverything;

namespace hf::run {

inline constexpr int kBarrelCount = 4;  // the last one is a bonus barrel
// Restart registrants the props add when the scene starts: every barrel's actor and barrel
// behaviour, the building placer, the dog-grave placer (a placed grave joins later) and the
// sponsored armour's placer.
inline constexpr int kPropsRegistrants = 2 * kBarrelCount + 3;

struct PropsScene {
    engine::GameObject& player;      // the camera rig that runs
    engine::GameObject& rig;         // its camera animations (the blast shake)
    engine::GameObject& trackables;  // the run statistics
    engine::GameObject& zombiePool;  // barrels are appended to its nodes
    script_worldEverything& world;   // carries the farm and building props
    script_bonusPool& bonus;         // holds the dog-grave placer
};

// Builds the props and barrels; returns the root of the placed props, which the floating
// origin must carry.
engine::GameObject& buildProps(const PropsScene& scene);
void registerPropsContent(engine::Engine& e);

}  // namespace hf::run
