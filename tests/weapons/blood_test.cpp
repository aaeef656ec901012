// Particle blood from the manager's pools and the sprite splat's own placement and return.
#include <gtest/gtest.h>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "run/effects/BloodPoolSpawner.h"
#include "run/effects/script_flipbookTexture.h"
#include "support/EngineFixture.h"
#include "weapons/BloodShotManager.h"

namespace hftest {
namespace {

// Assembles a small blood manager by hand, with two pools, a target and a shooter, and checks
// where and when blood shows. The first two tests go through SpawnBlood or GetPool and read the
// outcome from the pools' own objects, told apart by their active flag. The splat test leaves the
// manager alone and takes script_bloodShot through its cycle: Init, TakeFree, placement,
// onPlayfield, and the return when its flip-book ends.
class BloodTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Hollowfield::deviceFast = true;
        managerObject = &engine::GameObject::create("bloodManager");
        // Kept inactive until both pools are filled and the manager is attached, so the object
        // goes live only when complete.
        managerObject->setActive(false);
        // Added first, which makes it the fallback: GetPool with the unknown name "Sparkly" must
        // return this pool.
        defaultPool = &addPool("Default", 2);
        halfPool = &addPool("HalfShot", 1);
        manager = &managerObject->addComponent<BloodShotManager>();
        managerObject->setActive(true);
        target = &engine::GameObject::create("zombie").transform();
        shooter = &engine::GameObject::create("player").transform();
    }
    BloodPoolSpawner& addPool(const std::string& id, int n) {
        auto& pool = managerObject->addComponent<BloodPoolSpawner>();
        pool.poolID = id;
        pool.spawnActive = false;
        for (int i = 0; i < n; ++i) {
            engine::GameObject& g = engine::GameObject::create(id + std::to_string(i));
            g.setActive(false);
            // The first test runs 0.6 s, just past this 0.5 s, to see the effect stop.
            g.addComponent<script_bloodShotParticle>().lifeTime = 0.5f;
            pool.spawnedObjects.emplace_back(&g);
        }
        return pool;
    }
    engine::GameObject* managerObject = nullptr;
    BloodPoolSpawner *defaultPool = nullptr, *halfPool = nullptr;
    BloodShotManager* manager = nullptr;
    engine::Transform *target = nullptr, *shooter = nullptr;
};

TEST_F(BloodTest, AShotFromStraightAheadBleedsHalfAUnitTowardsTheShooter) {
    ASSERT_EQ(BloodShotManager::GetInstance(), manager);
    ASSERT_EQ(manager->bloodPools.size(), 2u) << "the pools on its own object";
    target->setPosition({3.0f, 1.2f, 20.0f});
    shooter->setPosition({3.0f, 1.5f, 10.0f});
    // With the whole pool inactive, the first entry is the one SpawnBlood must take.
    auto* p = defaultPool->spawnedObjects[0]->getComponent<script_bloodShotParticle>();
    p->dogOffsetY = 1.0f;  // a known height
    manager->SpawnBlood(*target, *shooter, "Default", false, false);
    const engine::Vec3 at = p->transform().position();
    EXPECT_NEAR(at.x, 3.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f) << "ground level plus the height";
    // The target is at z 20 and the shooter at z 10, so half a unit towards the shooter is 19.5.
    // The tolerance is 0.1 of random depth plus a little for rounding.
    EXPECT_NEAR(at.z, 19.5f, 0.1001f);  // plus the small random depth
    EXPECT_TRUE(p->gameObject().activeSelf());
    runSeconds(0.6);
    EXPECT_FALSE(p->gameObject().activeSelf()) << "stopped after its life time";
}

TEST_F(BloodTest, PoolsByNameWithTheFirstAsFallbackAndNothingOnSlowDevices) {
    EXPECT_EQ(manager->GetPool("Default"), defaultPool);
    EXPECT_EQ(manager->GetPool("HalfShot"), halfPool);
    EXPECT_EQ(manager->GetPool("Sparkly"), defaultPool);
    manager->SpawnBlood(*target, *shooter, "Sparkly", false, false);
    EXPECT_TRUE(defaultPool->spawnedObjects[0]->activeSelf());
    // The name still says "Default"; the flag alone must send this shot to the half-shot pool.
    manager->SpawnBlood(*target, *shooter, "Default", true, false);
    EXPECT_TRUE(halfPool->spawnedObjects[0]->activeSelf()) << "a half shot uses its own pool";
    // Cleared first, so that an active object after the next call could only come from that call.
    for (const auto& g : defaultPool->spawnedObjects) g->setActive(false);
    Hollowfield::deviceFast = false;
    manager->SpawnBlood(*target, *shooter, "Default", false, false);
    for (const auto& g : defaultPool->spawnedObjects) EXPECT_FALSE(g->activeSelf());
}

TEST_F(BloodTest, ASplatPlacesItselfMirrorsAboutHalfAndReturnsWhenItsFlipbookEnds) {
    engine::GameObject& splatPool = engine::GameObject::create("bloodShotPool");
    engine::GameObject& player = engine::GameObject::create("camera");
    std::vector<script_bloodShot*> splats;
    // Forty splats make the random mirroring countable, and more than one is needed to exhaust the
    // pool below.
    for (int i = 0; i < 40; ++i) {
        engine::GameObject& g = engine::createChild(splatPool, "splat" + std::to_string(i));
        g.setActive(false);
        auto& flip = g.addComponent<script_flipbookTexture>();
        flip.picsPerX = 2;
        flip.framesPerFlip = 0.05f;
        auto& s = g.addComponent<script_bloodShot>();
        s.cameraToTrack = &player;
        g.setActive(true);
        splats.push_back(&s);
    }
    runFrames(1);
    for (auto* s : splats) s->Init();
    runFrames(1);  // back in the pool
    EXPECT_FLOAT_EQ(splats[0]->transform().position().x, -1000.0f);

    int mirrored = 0;
    for (std::size_t i = 0; i < splats.size(); ++i) {
        script_bloodShot* s = script_bloodShot::TakeFree(splatPool);
        ASSERT_NE(s, nullptr);
        s->transform().setPosition({0.0f, 0.0f, 30.0f});
        s->impactScale = 4.0f;
        if (i == 0) s->dogOffsetY = 0.5f;
        s->onPlayfield = true;
        // Only the first splat has a fixed height, so it gets a frame and its checks before the
        // rest are taken.
        if (i == 0) {
            runFrames(1);
            EXPECT_FLOAT_EQ(s->transform().localPosition().y, 0.5f) << "the dog's fixed height";
            EXPECT_TRUE(s->flipbookScript->flipOn);
        }
    }
    EXPECT_EQ(script_bloodShot::TakeFree(splatPool), nullptr) << "all in use";
    runFrames(1);
    for (auto* s : splats) {
        const engine::Vec3 sc = s->transform().localScale();
        // Mirroring flips the sign of the x scale and keeps its size, which is the impactScale of
        // 4.
        EXPECT_EQ(std::fabs(sc.x), 4.0f);
        if (sc.x < 0.0f) {
            ++mirrored;
            EXPECT_FLOAT_EQ(s->transform().localPosition().x, 0.1f);
        }
    }
    // About 20 of 40 are expected; 9 to 31 pass, which leaves room for chance but catches a fixed
    // or lopsided choice.
    EXPECT_GT(mirrored, 8);
    EXPECT_LT(mirrored, 32);
    ASSERT_TRUE(runUntil([&] { return !splats[5]->onPlayfield; }, 100)) << "returned after its flip-book";
    EXPECT_FLOAT_EQ(splats[5]->transform().position().x, -1000.0f);
    EXPECT_NE(script_bloodShot::TakeFree(splatPool), nullptr);
}

}  // namespace
}  // namespace hftest
