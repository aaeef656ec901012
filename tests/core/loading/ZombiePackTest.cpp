/*
 * Checks how script_cacheManager turns a pack name into a live zombie pack, and when it makes the
 * intro set. The fixture registers the game content for each test, and the manager is normally
 * reached through the app root. Which pack is made also depends on the root's playthroughs count,
 * so the tests set it before loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Content.h"
#include "core/Hollowfield.h"
#include "core/content/ZombiePackContent.h"
#include "core/content/script_cacheManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "run/world/script_zombiePack.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;

class ZombiePackTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hf::core::registerContent(eng());
        engine::Log::clear();
    }

    // The app root is instantiated on the first call and found again on later ones, so a test
    // keeps working with the same manager. Tests that build a manager of their own do not call
    // this.
    script_cacheManager& packs() {
        Hollowfield* root = Hollowfield::Instance();
        if (!root) root = eng().instantiate(hf::core::kAppRootTemplate)->getComponent<Hollowfield>();
        return *root->cacheManager;
    }
};

TEST_F(ZombiePackTest, PackNamesAreComparedInUpperCaseAndAFirstRunAlwaysGetsTheDefault) {
    struct Case {
        const char* name;
        int playthroughs;
        const char* made;  // object name, or null for nothing
    };
    // At 0 playthroughs the requested name does not matter: even the unknown Vampires gives the
    // default pack. From 1 on the name must match a pack as a whole in any letter case, so an
    // unknown name, a path ending in WW2 and an empty name give nothing.
    const std::vector<Case> cases = {
        {"football", 1, "Football(Clone)"},
        {"Default", 1, "Default(Clone)"},
        {"WW2", 1, "WW2(Clone)"},
        {"ww2", 1, "WW2(Clone)"},
        {"WW2", 0, "Default(Clone)"},
        {"Vampires", 0, "Default(Clone)"},
        {"Vampires", 1, nullptr},
        {"../ZombiePacks/WW2", 1, nullptr},
        {"", 1, nullptr},
    };
    script_cacheManager& cache = packs();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.playthroughs));
        Hollowfield::Instance()->playthroughs = c.playthroughs;
        // Comparing the object count shows that a refused name leaves no partly built object
        // behind.
        const std::size_t before = eng().objects().size();
        GameObject* pack = cache.LoadAssetBundle(c.name);
        if (!c.made) {
            EXPECT_EQ(pack, nullptr);
            EXPECT_EQ(eng().objects().size(), before);
            continue;
        }
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->name(), c.made);
        auto* looks = pack->getComponent<script_zombiePack>();
        ASSERT_NE(looks, nullptr);
        GameObject* deathZombie = looks->GetDeathZombie(1);
        ASSERT_NE(deathZombie, nullptr);
        EXPECT_EQ(deathZombie->name(), "deathZombieRight(Clone)");
        engine::destroy(pack);
        engine::destroy(deathZombie);
        // The frame lets both destroyed objects go before the next case takes its count.
        runFrames(1);
    }
}

TEST_F(ZombiePackTest, EveryPackIsCached) {
    // The answer does not depend on the name: an empty one counts as cached although
    // LoadAssetBundle makes nothing for it.
    for (const char* name : {"Default", "FOOTBALL", "ww2", "", "anything"})
        EXPECT_TRUE(packs().IsBundleCached(name));
}

TEST_F(ZombiePackTest, TheIntroSetIsMadeOnlyWhileTheIntroIsStillToBeShown) {
    script_cacheManager& cache = packs();
    GameObject* intro = cache.LoadIntroScene();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->tag(), "IntroScene");
    // The set arrives inactive, so it stays unseen until something switches it on.
    EXPECT_FALSE(intro->activeSelf());
    EXPECT_TRUE(engine::Log::contains("Loaded intro scene with name: intro_sequence and tag: IntroScene"));
    Hollowfield::Instance()->IntroSequenceShown();
    EXPECT_EQ(cache.LoadIntroScene(), nullptr);
}

TEST_F(ZombiePackTest, AMissingIntroTemplateIsLoggedAndSkipped) {
    // The content was registered with the engine from SetUp. This new one has no templates,
    // neither for the intro nor for the app root, so root and manager are put together by hand.
    makeEngine();
    GameObject& go = GameObject::create("Hollowfield");
    go.addComponent<Hollowfield>();
    auto& cache = go.addComponent<script_cacheManager>();
    EXPECT_EQ(cache.LoadIntroScene(), nullptr);
    EXPECT_TRUE(engine::Log::contains("Failed to load intro"));
}

TEST_F(ZombiePackTest, EnteringTheRunSceneDirectlyMakesTheDefaultPack) {
    eng().registerScene("run", 2, [] {
        auto& cache = GameObject::create("cache").addComponent<script_cacheManager>();
        cache.defaultBundlePath = std::string(hf::core::kDefaultPackPath);
    });
    eng().registerScene("other", 4, [] {
        auto& cache = GameObject::create("cache").addComponent<script_cacheManager>();
        cache.defaultBundlePath = std::string(hf::core::kDefaultPackPath);
    });
    // Both scenes hold the same cache object, so loading the other one first shows that the scene
    // decides whether the default pack is made, not the manager's mere presence.
    eng().loadSceneNow("other");
    EXPECT_EQ(GameObject::find("Default(Clone)"), nullptr);
    eng().loadSceneNow("run");
    EXPECT_NE(GameObject::find("Default(Clone)"), nullptr);
}

}  // namespace
