#pragma once
// Blood where a hit lands. Fast devices get particle blood from the manager's named pools;
// slow devices (and the dog everywhere) get flip-book splats taken from the blood-shot pool.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Ring.h"
#include "run/script_restartable.h"

class BloodPoolSpawner;
class ParticleSystemProxy;
class script_flipbookTexture;

class BloodShotManager : public engine::Behaviour {
    HF_BEHAVIOUR(BloodShotManager, engine::Behaviour)

    static constexpr std::string_view HALF_SHOT = "HalfShot";

    static BloodShotManager* instance() { return s_instance.get(); }
    static BloodShotManager* GetInstance() { return instance(); }

    // Becomes the instance; without pools set, takes the pool components on its own object.
    void awake() override;
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // The first pool of that id, else the first pool; null without pools.
    BloodPoolSpawner* GetPool(std::string_view bloodType) const;
    // Nothing on slow devices. The next effect of the pool (the half-shot pool for a half
    // shot) is placed on the ground half a unit from the target towards `from`, facing that
    // way, moved sideways and up at random within randomXYOffset, then played.
    void SpawnBlood(engine::Transform& target, engine::Transform& from, const std::string& poolId,
                    bool halfShot, bool thrownBack);

    float randomXYOffset = 0.0f;
    std::vector<engine::Ref<BloodPoolSpawner>> bloodPools;
    std::vector<engine::Ref<BloodPoolSpawner>>& pools = bloodPools;  // the scene builders' name

    struct Request {
        engine::Ref<engine::Transform> target, source;
        std::string poolId;
        bool halfShot = false, thrownBack = false;
    };
    // The latest requests of a fast device, oldest first (at most kRequestsKept).
    static constexpr std::size_t kRequestsKept = 32;
    engine::Ring<Request, kRequestsKept> requests;

  private:
    static inline engine::Ref<BloodShotManager> s_instance;
};

// One pooled particle blood effect: plays its particle systems at a random height for lifeTime.
class script_bloodShotParticle : public engine::Behaviour {
    HF_BEHAVIOUR(script_bloodShotParticle, engine::Behaviour)
    HF_METHODS(HF_METHOD(Play), HF_METHOD(Stop))

    void awake() override;
    void update() override;
    // Plays, shows the object and lifts it by the chosen height (plus a small random depth).
    void Play();
    void Stop();

    engine::Ref<ParticleSystemProxy> splatProxy;
    float highYRange = 1.9f;
    float lowYRange = 1.4f;
    float halfHighYRange = 1.5f;
    float dogOffsetY = 0.0f;  // a fixed height instead of the random one when not 0
    float throwBackRate = 1.0f;
    float throwBackHeight = 0.0f;
    bool halfShot = false;
    bool thrownBack = false;
    float lifeTime = 1.0f;  // s
    float currentTime = 0.0f;
};

// One pooled blood splat: a placer sets its position, impactScale (and dogOffsetY) and
// onPlayfield; on its next frame it sizes, mirrors at random and places itself, plays its
// flip-book and goes back to the pool when the flip-book ends or the player is 3 units past it.
class script_bloodShot : public script_restartable {
    HF_BEHAVIOUR(script_bloodShot, script_restartable)

    // A free splat under the pool object: a cyclic walk from a random child; null when all
    // are in use.
    static script_bloodShot* TakeFree(engine::GameObject& pool);

    void awake() override;
    void start() override { AddToRestartList(); }
    void update() override;
    void Init() override;

    engine::Ref<engine::GameObject> cameraToTrack;  // the player object with script_moveAction
    float highYRange = 1.9f;
    float lowYRange = 1.4f;
    float halfHighYRange = 1.6f;
    float throwBackRate = 1.0f;
    float throwBackHeight = 0.0f;
    float impactScale = 10.0f;
    float dogOffsetY = 0.0f;
    bool onPlayfield = false;
    bool halfShot = false;
    bool thrownBack = false;
    bool needsPlacement = false;
    bool needsReset = true;
    bool flipOnce = true;
    float startY = 0.0f;
    engine::Ref<engine::Transform> cacheTransform;
    engine::Ref<script_flipbookTexture> flipbookScript;

  private:
    void place();
    void returnToPool();
};
