#pragma once
// The selected zombie pack: a template whose component fills the run's fixed pools with zombie
// models before any run. Running zombies go one per node of the scene object "zombiePool",
// standing side zombies become children of "sideZombiePool"; both mixes follow the list
// weights, and what the weights leave over is drawn at random. A pack switch removes every
// model the pack made. After each floating-origin shift the models left behind are switched off.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

class script_zombiePack : public engine::Behaviour {
    HF_BEHAVIOUR(script_zombiePack, engine::Behaviour)

    struct ZombieInstance {
        std::string zombie;  // template path of the model
        int count = 0;       // weight
    };

    // The live pack, or null before a pack exists.
    static script_zombiePack* GetInstance() { return s_instance.get(); }

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;

    // A new instance of death zombie `index` (0 left, 1 right), or null past the list.
    engine::GameObject* GetDeathZombie(int index);
    void RemoveModels();
    void CheckZombiesOut();
    // A weighted draw from the running zombies; the first template after a failed walk.
    std::string GetRandomZombie();
    std::vector<std::string> CreateSomeZombies(int zombieCount);
    void InstantiateRandomZombies(int zombieCount);
    void InstantiateProportionalDynamicZombies(int zombieCount, const std::string& nodeName);
    void InstantiateProportionalStaticZombies(int zombieCount, const std::string& nodeName);
    void AddZombieModel(engine::GameObject& node, engine::GameObject& zombie);
    void AddStaticZombieModel(engine::GameObject& node, engine::GameObject& zombie);

    std::vector<ZombieInstance> dynamicZombieList;
    std::vector<ZombieInstance> staticZombieList;
    std::vector<std::string> deathZombies;  // template paths: 0 left, 1 right
    int zombiePoolCount = 0;                // at most one per pool node
    int sidePoolCount = 0;
    engine::Vec3 staticZombieMin{0.0f}, staticZombieMax{0.0f};
    int dynamicZombieCount = 0, staticZombieCount = 0;  // the weight sums
    std::vector<engine::Ref<engine::GameObject>> loadedObjects;
    engine::Ref<engine::GameObject> rootDynamicZombies, rootStaticZombies;
    std::vector<engine::Ref<engine::GameObject>> staticZombiesLoaded;
    std::vector<engine::Ref<engine::GameObject>> dynamicZombiesLoaded;

  private:
    engine::GameObject* makeModel(const std::string& path);
    static inline engine::Ref<script_zombiePack> s_instance;
    engine::EventToken grassToken_ = 0;
    engine::Ref<engine::Behaviour> grassSource_;  // the run controller subscribed to
};
