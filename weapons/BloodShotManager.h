#pragma once
// The blood splats of hits: on fast devices each request takes the next effect of the named
// blood pool and plays it on the ground between the target and the source.
#include <string>
#include <vector>

#include "engine/Object.h"

class BloodPoolSpawner;

class BloodShotManager : public engine::Behaviour {
    HF_BEHAVIOUR(BloodShotManager, engine::Behaviour)

    static BloodShotManager* instance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // Nothing on slow devices. Uses the "HalfShot" pool for a half shot, the pool of that id
    // otherwise, and the first pool when the id is unknown.
    void SpawnBlood(engine::Transform& target, engine::Transform& source, const std::string& poolId,
                    bool halfShot, bool thrownBack);

    std::vector<engine::Ref<BloodPoolSpawner>> pools;

    struct Request {
        engine::Ref<engine::Transform> target, source;
        std::string poolId;
        bool halfShot = false, thrownBack = false;
    };
    std::vector<Request> requests;  // every splat asked for on a fast device

  private:
    static inline engine::Ref<BloodShotManager> s_instance;
};
