#pragma once
// The run world's content: the templates it creates from (zombie models, zombie packs, the
// low-detail grass and ground, terrain rows and tiles) and the world part of the run scene,
// built from the world tables for the app root's current mode.
#include <string>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class MoveGrass;
class script_bonusPool;
class script_trackables;
class script_worldEverything;

namespace hf::run::world {

// Registers the world's templates (from the zombie pack table).
void registerWorldContent(engine::Engine& e);

// Zombie nodes the run scene's pool holds in the app root's current mode.
int zombiePoolSize();

// What of the run scene the world is built around.
struct WorldSceneParts {
    engine::GameObject& player;      // the camera rig with the run controller
    engine::GameObject& zombiePool;  // its children are the zombie nodes
    engine::GameObject& sky;         // the sky ring
    MoveGrass& grass;                // the high-detail grass leap-frogger
    engine::GameObject& grassSound;  // carries the ground-sound source
    script_trackables& stats;
    script_bonusPool* bonus = nullptr;
};

// Builds the world's objects (tiles, roads, corn rows, pools, hazard colliders, treadmills, sky
// flow) and wires the world with the tables of the current mode.
void buildWorld(script_worldEverything& world, const WorldSceneParts& parts);

}  // namespace hf::run::world
