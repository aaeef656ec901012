/*
 * Turns the world data tables into templates and scene objects. Registration hands the engine one
 * builder function per template name, and the scene build then stores those same names in the
 * world, the packs and the terrain treadmills, so a name ties a user to its builder. The scene
 * build fills the world component in order: environment kinds first, then the zone tables that
 * point into them, then pools, colliders, ground, grass and sky. Small helpers create the objects,
 * give them a renderer and add trigger boxes. Sizes and zone rules come from the row of the app
 * root's current mode, so the mode has to be set before the build.
 */
#include "run/world/WorldContent.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "run/script_bonusPool.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/FlowControl.h"
#include "run/world/MoveGrass.h"
#include "run/world/TerrainTreadmill.h"
#include "run/world/WorldData.h"
#include "run/world/script_grassTreadmill.h"
#include "run/world/script_worldEverything.h"
#include "run/world/script_zombiePack.h"

namespace hf::run::world {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::WrapMode;
using GAME_MODE = Hollowfield::GAME_MODE;

// These strings are the keys under which templates are registered. The same constants build the
// names stored in packs, rows and the world, so changing one here keeps both sides in step.
constexpr const char* kModelPrefix = "ZombieModels/";
constexpr const char* kPackPrefix = "ZombiePacks/";
constexpr const char* kLowGrassDay = "World/lowGrassDay";
constexpr const char* kLowGrassNight = "World/lowGrassNight";
constexpr const char* kLowGroundDay = "World/lowGroundDay";
constexpr const char* kLowGroundNight = "World/lowGroundNight";
constexpr const char* kTerrainRow = "World/terrainRow";
constexpr const char* kTerrainTile = "World/terrainTile";

// Creates an object with no parent given and places it, by default at the origin.
GameObject& object(std::string name, Vec3 position = Vec3(0.0f)) {
    GameObject& g = GameObject::create(std::move(name));
    g.transform().setPosition(position);
    return g;
}

// Adds a renderer that shares the given material with its other users, so a change to that
// material shows on all of them. The renderer is returned so that a caller can swap in a material
// of its own, as the low grass does.
engine::Renderer& drawn(GameObject& g, const engine::MaterialRef& material, std::string mesh) {
    auto& r = g.addComponent<engine::Renderer>();
    r.setSharedMaterial(material);
    r.meshName = std::move(mesh);
    return r;
}

// Pads the number to at least two digits: 7 gives "_07" and 31 gives "_31". From 100 on the tens
// part simply grows, so 123 gives "_123".
std::string numbered(const std::string& stem, int i) {
    return stem + "_" + std::to_string(i / 10) + std::to_string(i % 10);
}

// A pool root with `count` drawn children parked at `local`.
GameObject& pool(const std::string& name, int count, const std::string& stem, const Vec3& local) {
    // The root itself stays at the origin and has no renderer. Its children share one material,
    // and the stem serves as material name, mesh name and the start of each child's name. A count
    // of zero leaves an empty root.
    GameObject& root = object(name);
    auto material = engine::Material::create(stem, engine::Shader::find("World/Diffuse"));
    for (int i = 0; i < count; ++i)
        drawn(engine::createChild(root, numbered(stem, i), local), material, stem);
    return root;
}

// Adds a trigger box that stands on the object's origin instead of being centred on it.
engine::BoxCollider& trigger(GameObject& g, const Vec3& size) {
    auto& box = g.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    // Raised by half the height: a box 2.0 tall reaches from 0 to 2.0 above the object's position.
    box.center = {0.0f, size.y / 2.0f, 0.0f};
    return box;
}

// ---------------------------------------------------------------- templates

void buildZombieModel(GameObject& root, const std::string& name, bool death) {
    // Builds the animation, a small chain of bones and two detail meshes. A death model carries
    // just its attack clip, while an ordinary model gets the full set below.
    auto& anim = root.addComponent<engine::Animation>();
    // No clip starts by itself, so a model stays still until some code plays one.
    anim.playAutomatically = false;
    // The side is picked by exact name: "deathZombieLeft" gets the left attack and any other death
    // model gets the right one.
    if (death) {
        anim.addClip({name == "deathZombieLeft" ? "deathAttackLeft" : "deathAttackRight", 3.0f,
                      WrapMode::ClampForever});
    } else {
        // Idle and alert clips repeat, and death clips hold their last pose instead of ending as
        // standUp and the shot clip do.
        for (const engine::AnimationClip& c :
             {engine::AnimationClip{"idle", 2.0f, WrapMode::Loop},
              engine::AnimationClip{"idle2", 2.5f, WrapMode::Loop},
              engine::AnimationClip{"alert", 1.5f, WrapMode::Loop},
              engine::AnimationClip{"alert2", 1.8f, WrapMode::Loop},
              engine::AnimationClip{"standUp", 2.0f, WrapMode::Once},
              engine::AnimationClip{"playerDeath", 5.0f, WrapMode::ClampForever},
              engine::AnimationClip{"shot01", 0.4f, WrapMode::Once},
              engine::AnimationClip{"death01", 1.5f, WrapMode::ClampForever},
              engine::AnimationClip{"death02", 1.5f, WrapMode::ClampForever},
              engine::AnimationClip{"shotgunDeath01", 1.5f, WrapMode::ClampForever}})
            anim.addClip(c);
    }
    // Each bone is a child of the one before, so the offsets add up: the head sits at 0.9 + 0.2 +
    // 0.3 + 0.3 = 1.7 units above the root.
    GameObject& hips = engine::createChild(root, "hipsRot", {0.0f, 0.9f, 0.0f});
    GameObject& spine1 = engine::createChild(hips, "spine1", {0.0f, 0.2f, 0.0f});
    GameObject& spine4 = engine::createChild(spine1, "spine4", {0.0f, 0.3f, 0.0f});
    GameObject& head = engine::createChild(spine4, "head", {0.0f, 0.3f, 0.0f});
    engine::createChild(head, "jaw", {0.0f, -0.05f, 0.08f});
    // The two detail meshes hang under one node with the level-of-detail group and share a
    // material, so they differ in mesh only.
    GameObject& lod = engine::createChild(root, "lod");
    lod.addComponent<engine::LODGroup>();
    auto material = engine::Material::create(name, engine::Shader::find("Zombie/Skinned"));
    drawn(engine::createChild(lod, name + "_LOD0"), material, name + "_high");
    drawn(engine::createChild(lod, name + "_LOD1"), material, name + "_low");
}

// Copies a table row into a pack component. Model names get the model prefix here, which makes
// them equal to the keys the models are registered under.
void buildPack(GameObject& root, const ZombiePackRow& row) {
    auto& pack = root.addComponent<script_zombiePack>();
    for (const auto& e : row.dynamicZombies)
        pack.dynamicZombieList.push_back({kModelPrefix + e.model, e.count});
    for (const auto& e : row.staticZombies)
        pack.staticZombieList.push_back({kModelPrefix + e.model, e.count});
    // A side with no death model adds no entry, so the list holds zero to two names and its first
    // entry is not necessarily the left one.
    if (!row.deathLeft.empty()) pack.deathZombies.push_back(kModelPrefix + row.deathLeft);
    if (!row.deathRight.empty()) pack.deathZombies.push_back(kModelPrefix + row.deathRight);
    pack.zombiePoolCount = row.poolCount;
    pack.sidePoolCount = row.sideCount;
    pack.staticZombieMin = row.sideMin;
    pack.staticZombieMax = row.sideMax;
}

// Day and night differ in the material name alone; layout and loop range are the same.
void buildLowGrass(GameObject& root, bool night) {
    auto& treadmill = root.addComponent<script_grassTreadmill>();
    treadmill.grassStartLoop = 0;
    treadmill.grassEndLoop = 64;
    auto shared = engine::Material::create(night ? "lowGrassNight" : "lowGrassDay");
    // 32 planes spaced 2 units apart start at 0 and end at 62, so together they fill the 64 units
    // of the loop range set above. Change the count, the spacing and the range together.
    for (int i = 0; i < 32; ++i) {
        GameObject& plane =
            engine::createChild(root, numbered("grassPlane", i), {0.0f, 0.0f, 2.0f * float(i)});
        // Each plane has its own material, so that planes change ground texture one by one.
        drawn(engine::createChild(plane, "grassMesh"), shared, "grassPlane").setMaterial(shared->clone());
    }
}

// The terrain component sits on the same object as the low-device switch, which falls back to its
// own object's terrain because no other is set here.
void buildTerrainTile(GameObject& root) {
    root.addComponent<engine::Terrain>();
    root.addComponent<TerrainLowDevice>();
    drawn(root, engine::Material::create("terrain"), "terrainTile");
}

// A row lays terrain tiles along z, the run direction, and carries the detail textures for each
// zone type.
void buildTerrainRow(GameObject& root) {
    auto& row = root.addComponent<TerrainRow>();
    row.TerrianPrefab = kTerrainTile;
    row.direction = {0.0f, 0.0f, 1.0f};
    auto data = std::make_shared<engine::TerrainData>();
    data->name = "fieldTerrain";
    // Two detail layers, matching the two textures in the default set and in each type's set
    // below. Adding a layer means adding a texture to all of them.
    data->detailPrototypes.resize(2);
    row.terrainData = data;
    row.defaultDefintion = {engine::Texture::create("detail_grass", 4, 4),
                            engine::Texture::create("detail_weed", 4, 4)};
    using T = TerrainRow::TerrainTypes;
    // DEFAULT is left out because its textures are the separate default set above.
    for (T type : {T::CORN, T::CORN_TO_GRASS, T::GRASS, T::GRASS_TO_SPRUCE_1, T::GRASS_TO_SPRUCE_2, T::SPRUCE,
                   T::SPRUCE_TO_GRASS}) {
        const std::string n = engine::name(type);
        row.textureDefintions.push_back({type,
                                         {engine::Texture::create("detail_" + n + "_a", 4, 4),
                                          engine::Texture::create("detail_" + n + "_b", 4, 4)}});
    }
}

}  // namespace

// Walks the pack table once, registering packs on the way and collecting model names in sets, so a
// model used by several packs, or twice in one, is registered once per set.
void registerWorldContent(engine::Engine& e) {
    std::set<std::string> models, deathModels;
    for (const auto& row : ZombiePackTable::Instance().Info()) {
        for (const auto& m : row->dynamicZombies) models.insert(m.model);
        for (const auto& m : row->staticZombies) models.insert(m.model);
        // The builder keeps its own copy of the row, so it does not depend on the loop variable or
        // on the table's row when it runs later.
        const ZombiePackRow packRow = *row;
        e.registerTemplate(kPackPrefix + row->name,
                           [packRow](GameObject& root) { buildPack(root, packRow); });
        // An empty name means the pack has no death zombie on that side, and must not become a
        // template with a bare prefix as its key.
        for (const std::string& d : {row->deathLeft, row->deathRight})
            if (!d.empty()) deathModels.insert(d);
    }
    // Packs share their death zombies: each model is declared once.
    for (const std::string& d : deathModels)
        e.registerTemplate(kModelPrefix + d, [d](GameObject& root) { buildZombieModel(root, d, true); });
    for (const std::string& m : models)
        e.registerTemplate(kModelPrefix + m, [m](GameObject& root) { buildZombieModel(root, m, false); });
    e.registerTemplate(kLowGrassDay, [](GameObject& root) { buildLowGrass(root, false); });
    e.registerTemplate(kLowGrassNight, [](GameObject& root) { buildLowGrass(root, true); });
    e.registerTemplate(kLowGroundDay, [](GameObject& root) {
        drawn(root, engine::Material::create("lowGroundDay"), "lowGround");
    });
    e.registerTemplate(kLowGroundNight, [](GameObject& root) {
        drawn(root, engine::Material::create("lowGroundNight"), "lowGround");
    });
    e.registerTemplate(kTerrainTile, buildTerrainTile);
    e.registerTemplate(kTerrainRow, buildTerrainRow);
}

// Reads the same pool sizes the world build uses, so the scene can create its zombie nodes before
// the world is built around them.
int zombiePoolSize() {
    return WorldModeTable::Instance().ForMode(Hollowfield::CurrentMode()).pools.zombies;
}

// Fills the world component from the tables and the given scene parts. Lists are cleared before
// they are filled, and the order of the sections matters where a later one uses objects made
// earlier.
void buildWorld(script_worldEverything& world, const WorldSceneParts& parts) {
    const GAME_MODE mode = Hollowfield::CurrentMode();
    WorldModeTable& modes = WorldModeTable::Instance();
    const WorldModeRow& here = modes.ForMode(mode);
    const auto& kinds = EnvironmentKindTable::Instance().Kinds();

    // ---- environment kinds: the tile templates, what they spawn, their looks
    GameObject& tiles = object("envTiles");
    // These seven lists run in parallel: entry i of each describes environment kind i. They are
    // cleared and filled together so that one index fits them all.
    world.envList.clear();
    world.environmentDefinition.clear();
    world.envFogColour.clear();
    world.envBGBlend.clear();
    world.envGrassSound.clear();
    world.envGrassTexture.clear();
    world.envTorchGrassTexture.clear();
    for (const EnvironmentKindRow& k : kinds) {
        world.envList.emplace_back(&engine::createChild(tiles, "env_" + k.name));
        // The flags are given by position, so their order has to follow the field order of the
        // definition struct.
        world.environmentDefinition.push_back(
            {k.hasZombies, k.hasStaticZombies, k.hasStumps, k.hasTrees, k.hasStaticTree, k.hasLightTree});
        world.envFogColour.push_back(k.fog);
        world.envBGBlend.push_back(k.bgBlend);
        // A kind without a grass sound of its own uses its own name as the clip name.
        world.envGrassSound.push_back(
            engine::AudioClip::make(k.grassSound.empty() ? k.name : k.grassSound, 3.0f));
        world.envGrassTexture.push_back(engine::Texture::create(k.grassTexture, 4, 4));
        world.envTorchGrassTexture.push_back(engine::Texture::create(k.torchGrassTexture, 4, 4));
    }
    // The tiles serve as templates, so their common parent is switched off to keep them out of the
    // scene.
    tiles.setActive(false);
    // Stops at the shorter of the two lists. The tile list keeps its size, and slots beyond the
    // last kind keep what they held.
    for (std::size_t i = 0; i < parts.stats.EnvTileList.size() && i < world.envList.size(); ++i)
        parts.stats.EnvTileList[i] = world.envList[i];

    // ---- the zone tables of every mode
    world.modeDefintions.clear();
    // Zone tables are copied for all modes in the table, not just the current one. The kind number
    // of a zone is an index into the tile list, which is why the kinds are built first.
    for (const auto& row : modes.Info()) {
        script_worldEverything::ModeEnvironmentDefinition def;
        def.mode = row->mode;
        for (const auto& z : row->zones)
            def.environment.push_back({world.envList[std::size_t(z.kind)], z.distance});
        def.spawnRate = row->rates;
        def.distanceLoop = row->distanceLoop;
        world.modeDefintions.push_back(std::move(def));
    }
    // Unlike the zone tables, these values are taken from the current mode's row alone.
    world.secondStart = here.secondStart;
    world.stumpNumber = here.stumpNumber;
    world.lightTreeNumber = here.lightTreeNumber;
    world.treeNumber = here.treeNumber;
    world.spawnSeparation = here.spawnSeparation;

    // ---- pools (the zombie pool's nodes come with the scene; the pack fills the side pool)
    const WorldPoolSizes& sizes = here.pools;
    GameObject& side = object("sideZombiePool");
    GameObject& stumps = pool("stumpPool", sizes.stumps, "stump", world.objectOrigin);
    GameObject& lightTrees = pool("lightTreePool", sizes.lightTrees, "lightTree", world.objectOrigin);
    GameObject& trees = pool("treePool", sizes.trees, "spruceTree", world.objectOrigin);
    GameObject& staticTrees = pool("staticTreePool", sizes.staticTrees, "sideTree", world.objectOrigin);
    GameObject& dandelions = pool("dandelionPool", sizes.dandelions, "dandelion", world.objectOrigin);
    GameObject& moths = pool("mothPool", sizes.moths, "moth", world.objectOrigin);
    world.zombiePool = &parts.zombiePool;
    world.staticPool = &side;
    world.stumpPool = &stumps;
    world.lightTreePool = &lightTrees;
    world.treePool = &trees;
    world.staticTreePool = &staticTrees;
    world.dandelionPool = &dandelions;
    world.mothPool = &moths;
    world.bonusPool = parts.bonus;

    // ---- the player's hazard colliders: deadly on the nearest zombies, glancing on the nearest tree
    world.deathColliders.clear();
    // Three separate boxes, each 0.9 wide, 2.0 tall and 0.6 deep, begin at the world's default
    // collision position.
    for (int i = 0; i < 3; ++i) {
        GameObject& c = object("death", world.deathCollisionDefault);
        trigger(c, {0.9f, 2.0f, 0.6f});
        world.deathColliders.emplace_back(&c);
    }
    // Low enough that where it is parked, one unit under the ground, it cannot touch the player.
    GameObject& glance = object("glance", {0.0f, -1.0f, 0.0f});
    // With a height of 0.9 and its base at -1.0, the box tops out at -0.1, just below the ground.
    // A height of 1.0 or more would reach the surface while parked.
    trigger(glance, {1.0f, 0.9f, 0.8f});
    world.glanceCollision = &glance;

    // ---- roads and corn rows, parked until placed
    auto roadMaterial = engine::Material::create("road");
    // The name doubles as the mesh name, so renaming a road object also changes the mesh it asks
    // for.
    auto road = [&](const char* name) -> GameObject& {
        GameObject& g = object(name, world.cornOrigin);
        drawn(g, roadMaterial, name);
        return g;
    };
    GameObject& g2c = road("grass2cornRoad");
    GameObject& c2g = road("corn2grassRoad");
    GameObject& s2g = road("spruce2grassRoad");
    world.grass2cornRoad = &g2c;
    world.corn2grassRoad = &c2g;
    world.spruce2grassRoad = &s2g;
    GameObject& corn = object("cornRows");
    auto cornMaterial = engine::Material::create("corn");
    world.cornBackRows.clear();
    // The rows hang under one parent, so the floating origin has to move just that parent. Each is
    // placed by position after it is created.
    for (int i = 0; i < 6; ++i) {
        GameObject& row = engine::createChild(corn, "cornBackRow_" + std::to_string(i));
        drawn(row, cornMaterial, "cornBackRow");
        row.transform().setPosition(world.cornOrigin);
        world.cornBackRows.emplace_back(&row);
    }
    GameObject& front = engine::createChild(corn, "cornFrontRow");
    drawn(front, cornMaterial, "cornFrontRow");
    front.transform().setPosition(world.cornOrigin);
    world.cornFrontRow = &front;

    // ---- the ground: terrain rows side by side, each a treadmill of tiles along the run
    GameObject& terrain = object("terrainManager");
    // Treadmills are nested: this one's tiles are terrain rows set side by side along x, and each
    // row is itself a treadmill that lays terrain tiles along z.
    auto& manager = terrain.addComponent<TerrianManager>();
    manager.chaseObject = parts.player.getComponent<script_moveAction>();
    manager.TerrianPrefab = kTerrainRow;
    manager.direction = {1.0f, 0.0f, 0.0f};

    // ---- what moves back with the floating origin (element 13 is the low-detail grass's)
    world.cameraMove = &parts.player;
    // The position in this list matters: counting from 0, the player is 0, the corn parent 12, the
    // empty slot 13 and the terrain 14. Adding an entry before the empty slot would shift it, so
    // new ones belong at the end. Pools and corn are listed by their roots, which carry their
    // children along.
    world.camSyncables = {&parts.player, &parts.zombiePool, &side,   &stumps, &lightTrees, &trees,
                          &staticTrees,  &dandelions,       &moths,  &g2c,    &c2g,        &s2g,
                          &corn,         nullptr,           &terrain};

    // ---- grass: the high-detail pieces, and the templates of the low-detail grass and ground
    auto grassMaterial = engine::Material::create("grassHigh");
    parts.grass.grassPool.clear();
    // Two pieces start 100 units apart, at 0 and 100, so one lies ahead of the other from the
    // first frame.
    for (int i = 0; i < 2; ++i) {
        GameObject& piece = object("grassHigh_" + std::to_string(i), {0.0f, 0.0f, 100.0f * float(i)});
        drawn(piece, grassMaterial, "grassHigh");
        parts.grass.grassPool.emplace_back(&piece);
    }
    // Only template names are stored here, and they are the ones registered above, so registration
    // has to come before anything is created from them.
    world.dayGrassResource = kLowGrassDay;
    world.nightGrassResource = kLowGrassNight;
    world.dayGroundResource = kLowGroundDay;
    world.nightGroundResource = kLowGroundNight;
    // The same 0 to 64 range as on the low grass template; keep the two equal.
    world.grassStartLoop = 0;
    world.grassEndLoop = 64;
    world.grassSound = &parts.grassSound;
    world.roadRunning = engine::AudioClip::make("roadRun", 3.0f);

    // ---- sky, crows, tower light, fog and ambience
    world.skytorus = &parts.sky;
    // The flow component is added only if the sky has a renderer, and it is given that renderer's
    // shared material so that it works on what the sky draws with.
    if (auto* r = parts.sky.getComponent<engine::Renderer>()) {
        auto& flow = parts.sky.addComponent<FlowControl>();
        flow.SkyMat = r->sharedMaterial();
    }
    // The world and the crows' renderer hold the same material, so a change made through the world
    // shows on the crows.
    world.crowsMat = engine::Material::create("crows");
    GameObject& crows = object("crows", {0.0f, 30.0f, 200.0f});
    drawn(crows, world.crowsMat, "crows");
    auto& crowsSound = crows.addComponent<engine::AudioSource>();
    // Like the night ambience below, this loop stays silent until something starts it.
    crowsSound.playOnAwake = false;
    crowsSound.loop = true;
    crowsSound.setClip(engine::AudioClip::make("crows", 8.0f));
    world.crowsSoundObj = &crows;
    GameObject& tower = object("towerLight", {-60.0f, 20.0f, 350.0f});
    drawn(tower, engine::Material::create("towerLight"), "towerLight");
    world.towerLight = &tower;
    GameObject& night = object("nightAmbience");
    auto& nightSound = night.addComponent<engine::AudioSource>();
    nightSound.playOnAwake = false;
    nightSound.loop = true;
    nightSound.setClip(engine::AudioClip::make("nightAmbience", 10.0f));
    world.nightAmbienceSoundObj = &night;
    GameObject& fog = object("RollingFog", {0.0f, 0.5f, 40.0f});
    drawn(fog, engine::Material::create("rollingFog"), "rollingFog");
    world.RollingFog = &fog;
    world.DaySky = engine::Texture::create("sky_day", 4, 4);
    world.NightSky = engine::Texture::create("sky_night", 4, 4);
    // The world keeps the object that carries the statistics, not the component itself.
    world.trackables = &parts.stats.gameObject();
}

}  // namespace hf::run::world
