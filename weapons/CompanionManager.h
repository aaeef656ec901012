#pragma once
// The dog companion of the run. No dog is out until the companion subsystem places one.
#include <vector>

#include "engine/Animation.h"
#include "engine/Enum.h"
#include "engine/Object.h"

class script_companion : public engine::Behaviour {
    HF_BEHAVIOUR(script_companion, engine::Behaviour)

    // The dog's death sound on its own source.
    void ReactToPlayerDeath() { ++deathReactions; }
    // Wakes the dog held by a dog pickup.
    void SpawnFromCrate() { ++cratesSpawned; }

    int deathReactions = 0;
    int cratesSpawned = 0;

    // Where a grave dog is: waiting behind the player for a grave, or parked on one.
    HF_NESTED_ENUM(DogState, int, NONE, ALIVE, BEHIND_PLAYER_ON_HALT, ON_GRAVE)
    DogState state = DogState::NONE;
    bool isAlive = false;
    int numAttackJumps = 5;  // attacks before the dog leaves
    // Parks the dog on a grave: a child of the grave's parent at the grave's local position,
    // mauling ("dog_maul01"), not alive, ON_GRAVE.
    void SetDogHaltOnGrave(engine::GameObject& grave) {
        transform().setParent(grave.transform().parent(), false);
        transform().setLocalPosition(grave.transform().localPosition());
        if (auto* anim = getComponent<engine::Animation>()) anim->play("dog_maul01");
        isAlive = false;
        state = DogState::ON_GRAVE;
    }
};

class CompanionManager : public engine::Behaviour {
    HF_BEHAVIOUR(CompanionManager, engine::Behaviour)

    static CompanionManager* instance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    engine::Ref<script_companion> companion;  // the dog of the current run, or none
    std::vector<engine::Ref<script_companion>> graveDogs;  // dogs that can wait on a grave

    // The first grave dog waiting behind the player, or none.
    script_companion* GetFreeCompanion() const {
        for (const auto& d : graveDogs)
            if (d && d->state == script_companion::DogState::BEHIND_PLAYER_ON_HALT) return d.get();
        return nullptr;
    }
    bool CanSpawnDogGrave() const { return GetFreeCompanion() != nullptr; }

  private:
    static inline engine::Ref<CompanionManager> s_instance;
};
