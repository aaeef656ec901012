#pragma once
// A small world without the rest of the run scene: a camera rig carrying a bare run controller,
// the world with eight tile kinds (fog, blend and spawn flags of its own), the three roads, two
// sets of corn rows, every pool with plain children, the hazard colliders and the synced list.
// Zone sequences and rate tables are set by the test. The app root counts a play-through and
// has seen the intro, so every Init parks the pools.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "run/HeadlessRun.h"
#include "run/script_moveAction.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_worldEverything.h"
#include "support/EngineFixture.h"

namespace hftest {

// Children of each pool of the small world.
struct WorldSizes {
    int zombies = 12, stumps = 6, lightTrees = 6, trees = 6, staticTrees = 6, side = 6, dandelions = 6,
        moths = 6;
};

class WorldFixture : public EngineFixture {
  protected:
    using Sizes = WorldSizes;
    using World = script_worldEverything;
    using Zones = std::vector<std::pair<int, int>>;  // kind, start
    using GAME_MODE = Hollowfield::GAME_MODE;

    void SetUp() override {
        EngineFixture::SetUp();
        eng().setExecutionOrder(script_moveAction::TypeName, -10);
        eng().setExecutionOrder(script_worldEverything::TypeName, 10);
        root = &hf::run::ensureAppRoot();
        root->playthroughs = 1;
        root->introShown = true;
        root->zombiePack = "none";  // no pack: the nodes stay without models
    }

    static engine::GameObject& make(const std::string& name, engine::GameObject* parent = nullptr,
                                    engine::Vec3 local = engine::Vec3(0.0f)) {
        engine::GameObject& g = engine::GameObject::create(name);
        if (parent) g.transform().setParent(&parent->transform(), false);
        g.transform().setLocalPosition(local);
        return g;
    }
    static engine::GameObject& drawnChild(const std::string& name, engine::GameObject* parent) {
        engine::GameObject& g = make(name, parent);
        g.addComponent<engine::Renderer>().setSharedMaterial(engine::Material::create(name));
        return g;
    }
    engine::GameObject& makePool(const std::string& name, int n, bool actors = false) {
        engine::GameObject& p = make(name);
        for (int i = 0; i < n; ++i) {
            engine::GameObject& c = drawnChild(name + "_" + std::to_string(i), &p);
            if (actors) c.addComponent<script_enemyAction>();
        }
        return p;
    }

    // Builds the world (not yet started) around the zones and rates of the classic mode.
    void build(Zones zones = {{World::kGrass, 0}}, std::vector<engine::Vec2> rates = {{0.0f, 1.0f}},
               int distanceLoop = 3000, int secondStart = 0, Sizes sizes = {}) {
        rig = &make("Camera_Move");
        move = &rig->addComponent<script_moveAction>();
        engine::GameObject& w = make("worldEverything");
        world = &w.addComponent<World>();

        engine::GameObject& tiles = make("envTiles");
        for (int k = 0; k < World::kKindCount; ++k) {
            world->envList.emplace_back(&make("kind" + std::to_string(k), &tiles));
            const float f = 0.1f * float(k + 1);
            world->envFogColour.push_back({f, 0.5f * f, 1.0f - f, 1.0f});
            world->envBGBlend.push_back(1.0f - 0.1f * float(k));
            world->envGrassSound.push_back(engine::AudioClip::make("ground" + std::to_string(k), 2.0f));
            world->envGrassTexture.push_back(engine::Texture::create("day" + std::to_string(k), 2, 2));
            world->envTorchGrassTexture.push_back(engine::Texture::create("torch" + std::to_string(k), 2, 2));
        }
        tiles.setActive(false);
        // corn, corn2grass, grass, grass2corn, g2s1, g2s2, spruce, spruce2grass
        world->environmentDefinition = {
            {true, false, false, false, false, false}, {true, false, false, false, false, false},
            {true, true, true, false, false, false},   {true, false, false, false, false, false},
            {true, true, false, false, false, true},   {true, false, false, false, true, true},
            {true, false, false, true, true, false},   {true, true, false, false, false, false}};
        setMode(zones, rates, distanceLoop, GAME_MODE::CLASSIC);
        world->secondStart = secondStart;

        zombiePool = &makePool("zombiePool", sizes.zombies, true);
        sidePool = &makePool("sideZombiePool", sizes.side);
        stumpPool = &makePool("stumpPool", sizes.stumps);
        lightTreePool = &makePool("lightTreePool", sizes.lightTrees);
        treePool = &makePool("treePool", sizes.trees);
        staticTreePool = &makePool("staticTreePool", sizes.staticTrees);
        dandelionPool = &makePool("dandelionPool", sizes.dandelions);
        mothPool = &makePool("mothPool", sizes.moths);
        world->zombiePool = zombiePool;
        world->staticPool = sidePool;
        world->stumpPool = stumpPool;
        world->lightTreePool = lightTreePool;
        world->treePool = treePool;
        world->staticTreePool = staticTreePool;
        world->dandelionPool = dandelionPool;
        world->mothPool = mothPool;

        for (const char* name : {"grass2cornRoad", "corn2grassRoad", "spruce2grassRoad"}) make(name);
        world->grass2cornRoad = engine::GameObject::find("grass2cornRoad");
        world->corn2grassRoad = engine::GameObject::find("corn2grassRoad");
        world->spruce2grassRoad = engine::GameObject::find("spruce2grassRoad");
        cornRows = &make("cornRows");
        for (int i = 0; i < 6; ++i)
            world->cornBackRows.emplace_back(&make("back" + std::to_string(i), cornRows));
        world->cornFrontRow = &make("front", cornRows);

        for (int i = 0; i < 3; ++i) {
            engine::GameObject& c = make("death");
            c.addComponent<engine::BoxCollider>().isTrigger = true;
            world->deathColliders.emplace_back(&c);
        }
        world->glanceCollision = &make("glance");
        world->glanceCollision->addComponent<engine::BoxCollider>().isTrigger = true;

        sky = &drawnChild("skytorus", nullptr);
        world->skytorus = sky;
        world->spawnSeparation = 0.0f;
        world->cameraMove = rig;
        world->camSyncables = {rig,
                               zombiePool,
                               sidePool,
                               stumpPool,
                               lightTreePool,
                               treePool,
                               staticTreePool,
                               dandelionPool,
                               mothPool,
                               world->grass2cornRoad,
                               world->corn2grassRoad,
                               world->spruce2grassRoad,
                               cornRows,
                               nullptr};
    }

    // Replaces the zone table of a mode (the only one given, so every mode falls back to it).
    void setMode(const Zones& zones, std::vector<engine::Vec2> rates, int distanceLoop, GAME_MODE mode) {
        World::ModeEnvironmentDefinition def;
        def.mode = mode;
        for (const auto& [kind, start] : zones)
            def.environment.push_back({world->envList[std::size_t(kind)], start});
        def.spawnRate = std::move(rates);
        def.distanceLoop = distanceLoop;
        world->modeDefintions = {def};
    }

    // Starts the scene, then a run: the world's Init, the run controller going forward at
    // `speed` units per second.
    void startRun(float speed = 25.0f) {
        runFrames(1);
        world->InitGameMode();
        world->Init();
        move->currentState = script_moveAction::GameState::GAME;
        move->forwardSpeed = speed;
    }
    // Runs until the run distance reaches d (or the frame budget ends).
    bool runTo(float d, int maxFrames = 200000) {
        return runUntil([&] { return move->distanceCount >= d; }, maxFrames);
    }
    float cameraZ() const { return rig->transform().position().z; }

    Hollowfield* root = nullptr;
    engine::GameObject* rig = nullptr;
    script_moveAction* move = nullptr;
    World* world = nullptr;
    engine::GameObject *zombiePool = nullptr, *sidePool = nullptr, *stumpPool = nullptr,
                       *lightTreePool = nullptr, *treePool = nullptr, *staticTreePool = nullptr,
                       *dandelionPool = nullptr, *mothPool = nullptr, *cornRows = nullptr, *sky = nullptr;
};

}  // namespace hftest
