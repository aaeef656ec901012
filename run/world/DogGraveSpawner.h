#pragma once
// Places dog-grave pickups at run distances while a grave dog is waiting, and parks that dog
// on the placed grave.
#include "run/world/script_propsSpawner.h"

class DogGraveSpawner : public script_propsSpawner {
    HF_BEHAVIOUR(DogGraveSpawner, script_propsSpawner)

    // The base restart; placing is always allowed afterwards.
    void Init() override;
    // False unless a grave dog is waiting; then the base chance test.
    bool CheckSpawnChance(const PropInfo& prop) override;
    // Puts the grave's pickup on the play field and parks the first waiting dog on it.
    void ResetScripts(engine::GameObject& prop, const engine::Vec3& pos) override;
};
