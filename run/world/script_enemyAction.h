#pragma once
// The zombie actor of a pool node; a barrel is the same actor with is_barrel set. A placed
// zombie idles (or stands up), turns to the player twice a second, alerts once when the player
// comes within its alert radius and may moan within a moan budget shared by every actor.
// Weapons, blasts and the dog damage and kill it; the death sequence makes it maul the player.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ActiveList.h"
#include "engine/Audio.h"
#include "engine/Pool.h"
#include "run/RunUtil.h"
#include "run/script_restartable.h"

namespace engine {
class Animation;
}
class script_trackables;

class script_enemyAction : public script_restartable, public engine::Pooled {
    HF_BEHAVIOUR(script_enemyAction, script_restartable)
    HF_METHODS(HF_METHOD(NextZombieCanMoan))

    void awake() override;
    void start() override { AddToRestartList(); }
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The actors in play (enabled, on an active node) in the order their nodes were made, which
    // is the order of the pool's children: per-frame searches walk these, not the whole pool.
    using InPlayList = engine::ActiveList<std::uint64_t, script_enemyAction>;
    static InPlayList& InPlay() { return s_inPlay; }
    static void ForgetInPlay();

    void Init() override;
    // A new appearance at world position pos (the spawner's placement); handles to the last one
    // (engine::PoolRef) fail from here on.
    void Reset(const engine::Vec3& pos);
    void SetZombieModel(engine::GameObject* zombieModel);
    // True when the hit killed the actor. A dead actor takes no damage and reports no kill.
    bool DamageEnemy(float damgeAmount, const std::string& deathsAnim, const std::string& staggerAnim);
    void Kill(const std::string& anim);
    void Stagger(const std::string& anim);

    // Cross-fades the model to "playerDeath" over the dead player.
    void SetMaulingPlayer();
    bool IsMaulingPlayer() const { return isMaulingPlayer; }
    bool IsFirstZombie() const { return firstZombie; }
    void SetFirstZombie() { firstZombie = true; }
    engine::Transform* GetZombieHead() const { return ZombieHead.get(); }
    engine::Transform* GetZombieBody() const { return ZombieBody.get(); }
    engine::Animation* GetAnimation() const;

    // A fresh draw of the squared alert radius.
    float computeAlertSize() const;
    void LookAt(float curTime);
    void Alert();
    void SetupZombie();
    // Destroys the most detailed level (children named "...0") of the model's detail group.
    void DeleteHighLod();
    // Ends the moan cool-down once its time has come (a timed call by name).
    void NextZombieCanMoan();

    bool onPlayField = false;
    bool isLooking = true;
    float noiseMaxVolume = 0.1f;
    float alertDistance = 13.0f;
    float alertDistanceRandom = 4.0f;
    int maxNumZombiesMoaning = 3;
    float zombieMoanCoolDown = 0.6f;  // s
    float chanceToMoan = 0.4f;
    float chanceToMoanAfterDistance = 0.15f;
    float moanChanceChangeDistance = 700.0f;
    bool causeDeath = true;  // contact with the deadly collider can kill the player
    bool causeGlance = true;
    engine::Ref<engine::GameObject> cameraToTrack;  // the player's camera rig
    engine::Ref<engine::GameObject> zombie;         // the model; carries the animation
    engine::Ref<engine::GameObject> trackables;
    std::vector<std::string> idleAnimNames, alertAnimNames, standAnimNames;
    int standUpAfterDistance = 0;
    std::vector<engine::AudioClipRef> zombieSounds;
    bool is_barrel = false;
    bool is_bonus_barrel = false;
    bool is_alive = true;
    bool isMaulingPlayer = false;
    bool alerted = false;
    float alertRadius = 0.0f;  // squared
    float lookAtTimer = 0.5f;  // s between turns
    float lastLookat = 0.0f;
    engine::Ref<script_trackables> trackerScript;
    engine::Ref<engine::Transform> cacheTransform;
    bool firstZombie = false;
    float currentHealth = 0.0f;
    engine::Ref<engine::Transform> ZombieHead, ZombieBody;

    // ---- shared by every actor; reset whenever a run scene loads
    static inline int totalZombiesMoaning = 0;
    static inline bool nextZombieCanMoan = true;
    static inline std::vector<int> moanIndexOptions;
    static inline int lastMoanChosen = -1;
    // Scaled engine time at which the current cool-down ends; kept apart from the actor that
    // started it, so the cool-down ends even when that actor is gone.
    static inline double moanCoolDownEnds = 0.0;
    static void ResetSharedMoanState();

  private:
    engine::AudioSource* moanSource() const;
    engine::GameObject* rig() const;
    // The run statistics: the scene's, else the live instance.
    script_trackables* stats() const;
    void crossFadeModel(const std::string& anim) const;
    int drawMoanIndex();
    void moanEnded();

    hf::run::ComponentCache<engine::AudioSource> moanSource_;
    bool moanCounted_ = false;          // this actor's moan is in totalZombiesMoaning
    std::uint64_t moanGeneration_ = 0;  // the shared state it was counted in
    static inline InPlayList s_inPlay;
    static inline std::size_t s_actorsMade = 0;  // room kept in s_inPlay for this many
};
