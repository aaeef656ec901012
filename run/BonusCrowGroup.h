#pragma once
// A flock of crows that waits at the nearest pickup ahead of the player and takes off for the
// next one when the player comes near.
#include <vector>

#include "engine/Object.h"

class BonusCrowGroup : public engine::Behaviour {
    HF_BEHAVIOUR(BonusCrowGroup, engine::Behaviour)

    void update() override;
    // Shows or hides the landed birds.
    void SetLanding(bool landing);
    void Init() {}

    std::vector<engine::Ref<engine::Transform>> chaseObjects;  // pickups the flock may wait at
    engine::Ref<engine::Transform> currentChaseObject;
    float minDistance = 20.0f;      // least distance ahead of the player for a target
    float maxDistance = 1000.0f;    // most distance ahead
    float farDistanceMax = 120.0f;  // where the flock waits ahead without a target
    float farDistanceMin = 100.0f;  // closer than this ahead, it moves on again
    engine::Ref<engine::GameObject> flockPoint;
    float scareDistance = 15.0f;  // the flock takes off when the player is closer to its target
    engine::Ref<engine::GameObject> landingGroup;

  private:
    void chooseTarget(float playerZ);
};
