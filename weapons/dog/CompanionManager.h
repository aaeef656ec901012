#pragma once
// The dog manager of the run scene. At the start of every run it brings the player's own dog
// along when the dog perk is on (two when that perk is boosted for the run) and prepares up to
// NumOfDogSpawn owned dogs that wait off stage until the world parks one on a grave.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "run/script_restartable.h"
#include "weapons/dog/script_companion.h"
#include "weapons/tables/CompanionData.h"

class CompanionManager : public script_restartable {
    HF_BEHAVIOUR(CompanionManager, script_restartable)

    using Rows = std::vector<const CompanionData::Data*>;

    // The manager of the loaded run scene, or null.
    static CompanionManager* Instance() { return s_instance.get(); }
    static CompanionManager* instance() { return Instance(); }
    // The player's dog spawned last, or null.
    script_companion* Companion() const { return companion.get(); }

    void awake() override { s_instance = this; }
    void start() override { AddToRestartList(); }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // The start of every run: the perk dog(s), then this run's grave dogs.
    void Init() override;

    // Some grave dog waits for a grave (the grave spawner asks before it places one).
    bool CanSpawnDogGrave() const { return GetFreeCompanion() != nullptr; }
    // The first grave dog waiting for a grave, or null.
    engine::GameObject* GetFreeCompanion() const;

    // The spawned dog is the player's current dog (a daily-challenge dog never is).
    bool HasValidCompanion() const;
    // The daily challenge's dog, else the player's current dog; parented to this object.
    void SpawnCompanion();
    // Destroys the player's dogs (at the end of the frame) and forgets them.
    void DestroyCompanion();
    void DestroySpawnableDogs();
    // This run's grave dogs: the daily challenge's dog first, then owned dogs at random.
    void ListOutAvailableCompanion();
    void LoadCompanionsOnGraves();
    // Puts the rows x .. y in a random order from the engine's seeded generator.
    static void Shuffle(Rows::iterator x, Rows::iterator y);

    // Selects the dog perk for the next run as if it had been bought (no coins are spent).
    static void GivePerkDogNextRun();

    // A new instance of the row's template (the local resources when InBundle, else the
    // content source's dog asset); null, logged, when there is none.
    static engine::GameObject* CreateDog(const CompanionData::Data& row, engine::Transform* parent);

    const CompanionData::Data* currentData = nullptr;  // the row of the player's dog now spawned
    engine::Ref<engine::GameObject> companionObject;
    Rows AvailableDogs;  // this run's grave dogs, in the order chosen
    engine::Ref<script_companion> companion;
    std::vector<engine::Ref<engine::GameObject>> GraveDogs;  // in AvailableDogs order
    int NumOfDogSpawn = 5;                                   // most grave dogs per run

  private:
    static bool dogPerkActive();
    static const CompanionData::Data* dailyChallengeDog();

    std::vector<engine::Ref<engine::GameObject>> perkDogs_;  // every perk dog spawned and not destroyed
    Rows candidates_;
    static inline engine::Ref<CompanionManager> s_instance;
};
