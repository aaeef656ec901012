/*
 * Checks how a zombie pack fills its pools with models, switches them off and removes them, and
 * how it is chosen by name; the last test covers the scenery speed taken from a table of times.
 * Most tests create the pool objects first, then a pack with its lists filled in by hand, and run
 * one frame, after which the models hang in the pools. Which template was drawn is read back from
 * the model's object name up to the bracket, as in "a(Clone)". The switch test does the same with
 * the loaded run scene and its own packs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../RunFixture.h"
#include "core/content/script_cacheManager.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "run/world/WorldContent.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_worldMove.h"
#include "run/world/script_zombiePack.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using engine::GameObject;
using Entry = script_zombiePack::ZombieInstance;

// Supplies small templates, hand-made pools and hand-filled packs, so that the weights and counts
// behind each expected number stand in the test itself.
class ZombiePackTest : public EngineFixture {
  protected:
    // The table tests also call this at the start of each case. They depend on a fresh start: one
    // case expects 20 fallback log lines and the next expects 0.
    void SetUp() override {
        EngineFixture::SetUp();
        hf::run::ensureAppRoot();
        // Templates are looked up by the full path, but the object carries only the last part:
        // "T/left" gives "left(Clone)".
        for (const char* name : {"a", "b", "c", "s", "t", "left"})
            eng().registerTemplate(std::string("T/") + name, [](GameObject& root) {
                root.addComponent<engine::Renderer>().setSharedMaterial(
                    engine::Material::create("skin", engine::Shader::find("Zombie/Skinned")));
            });
        rig = &GameObject::create("Camera_Move").addComponent<script_moveAction>();
    }
    // Child i of the pool is node i, which the tests rely on when they read models in node order.
    // Each node gets the actor component that refers to its model.
    GameObject& pool(int nodes) {
        GameObject& p = GameObject::create("zombiePool");
        for (int i = 0; i < nodes; ++i) {
            GameObject& n = GameObject::create("node" + std::to_string(i));
            n.transform().setParent(&p.transform(), false);
            n.addComponent<script_enemyAction>();
        }
        return p;
    }
    // The fields are set after the component is added, so a test must call this before the frame
    // in which the pack loads its models. The two corners span the box in which side zombies are
    // placed, and the single death template makes 0 the only valid index for GetDeathZombie.
    script_zombiePack& pack(std::vector<Entry> running, int poolCount, std::vector<Entry> standing = {},
                            int sideCount = 0) {
        auto& p = GameObject::create("pack").addComponent<script_zombiePack>();
        p.dynamicZombieList = std::move(running);
        p.staticZombieList = std::move(standing);
        p.zombiePoolCount = poolCount;
        p.sidePoolCount = sideCount;
        p.staticZombieMin = {-1.0f, 0.0f, -2.0f};
        p.staticZombieMax = {1.0f, 0.5f, 2.0f};
        p.deathZombies = {"T/left"};
        return p;
    }
    // The template name of the model under a node ("" without one).
    static std::string modelOf(const engine::Transform& node) {
        // Only the first child is looked at. A name without a bracket comes back whole, because
        // find then gives npos.
        if (node.childCount() == 0) return "";
        const std::string& n = node.child(0)->gameObject().name();
        return n.substr(0, n.find('('));
    }

    // Belongs to its game object and is set anew by each SetUp. The shift test fires its
    // OnGrassMoved event.
    script_moveAction* rig = nullptr;
};

// Each template gets its whole share of the usable nodes, in list order, and the nodes left over
// by rounding are filled by a draw whose result the test leaves open.
TEST_F(ZombiePackTest, RunningZombiesAreMadeByWeightOnePerNode) {
    struct Case {
        const char* what;
        int nodes, configured;
        std::vector<Entry> list;
        // The map is walked in key order, which matches node order only because the lists name
        // their templates alphabetically. Keep that when adding a case.
        std::map<std::string, int> exact;  // proportional counts, in node order
        int made;
        // Expected number of fallback log lines, one for each model that could not be drawn by
        // weight.
        std::size_t planB;
        int barrels = 0;  // the last nodes
    };
    // With weights 3 and 1, 20 nodes give 20*3/4 = 15 of "a" on nodes 0 to 14, then 20*1/4 = 5 of
    // "b". With three equal weights the share is 20/3, cut to 6, so 18 nodes are fixed and the
    // last 2 may hold any of the three. With a sum of 0 there are no shares, so all 20 draws fall
    // back.
    const Case cases[] = {
        {"weights 3 and 1", 20, 20, {{"T/a", 3}, {"T/b", 1}}, {{"a", 15}, {"b", 5}}, 20, 0},
        {"weights 1, 1, 1",
         20,
         20,
         {{"T/a", 1}, {"T/b", 1}, {"T/c", 1}},
         {{"a", 6}, {"b", 6}, {"c", 6}},
         20,
         0},
        {"weights summing to 0", 20, 20, {{"T/a", 0}, {"T/b", 0}}, {{"a", 0}}, 20, 20},
        {"more configured than nodes", 20, 30, {{"T/a", 1}}, {{"a", 20}}, 20, 0},
        {"fewer configured than nodes", 20, 10, {{"T/a", 1}}, {{"a", 10}}, 10, 0},
        {"barrel nodes take no model", 20, 30, {{"T/a", 1}}, {{"a", 18}}, 18, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GameObject& nodes = pool(c.nodes);
        // The flags must be set before the frame that loads the models. Two barrels among 20 nodes
        // leave 18 to fill, even with 30 configured.
        for (int i = c.nodes - c.barrels; i < c.nodes; ++i)
            nodes.transform()
                .child(std::size_t(i))
                ->gameObject()
                .getComponent<script_enemyAction>()
                ->is_barrel = true;
        script_zombiePack& p = pack(c.list, c.configured);
        runFrames(1);
        ASSERT_EQ(script_zombiePack::GetInstance(), &p);
        int index = 0, made = 0;
        for (const auto& [model, count] : c.exact)
            for (int k = 0; k < count; ++k, ++index)
                EXPECT_EQ(modelOf(*nodes.transform().child(std::size_t(index))), model) << "node " << index;
        // Second pass over all nodes, which also counts the models drawn for the rounding rest
        // that the loop above does not look at.
        std::map<std::string, int> all;
        for (engine::Transform* n : nodes.transform().children()) {
            const std::string m = modelOf(*n);
            if (m.empty()) continue;
            ++made, ++all[m];
            auto* actor = n->gameObject().getComponent<script_enemyAction>();
            // The actor must refer to the very object hanging under its node, not merely to one of
            // the same template.
            EXPECT_EQ(actor->zombie.get(), &n->child(0)->gameObject());
        }
        EXPECT_EQ(made, c.made);
        if (c.planB > 0) {
            EXPECT_EQ(all["a"], c.made) << "the first template after the failed draws";
        }
        EXPECT_EQ(engine::Log::count("Random zombie choice failed, trying plan B"), c.planB);
        EXPECT_EQ(p.dynamicZombiesLoaded.size(), std::size_t(c.made));
    }
}

// The standing list is shared out by weight as the running list is, but what is left over comes
// from the running list, here only "a".
TEST_F(ZombiePackTest, SideZombiesFollowTheStandingWeightsAndFillUpFromTheRunningList) {
    struct Case {
        std::vector<Entry> standing;
        int side;
        // Compared for equality below: the standing templates get their whole share and nothing
        // more.
        std::map<std::string, int> atLeast;
    };
    // For 5 places, one weight takes all 5; two equal weights take 5/2, cut to 2 each, and leave 1
    // for "a"; a weight of 0 takes none, so all 3 places go to "a".
    const Case cases[] = {
        {{{"T/s", 1}}, 5, {{"s", 5}}},
        {{{"T/s", 1}, {"T/t", 1}}, 5, {{"s", 2}, {"t", 2}}},
        {{{"T/s", 0}}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SetUp();
        GameObject& side = GameObject::create("sideZombiePool");
        // The running count is 0, so this pack fills only the side pool.
        script_zombiePack& p = pack({{"T/a", 1}}, 0, c.standing, c.side);
        runFrames(1);
        ASSERT_EQ(side.transform().childCount(), std::size_t(c.side));
        std::map<std::string, int> counts;
        for (engine::Transform* m : side.transform().children()) {
            const std::string& n = m->gameObject().name();
            ++counts[n.substr(0, n.find('('))];
            // Side models wait switched off, turned by 180 degrees, at a place inside the box set
            // by pack().
            EXPECT_FALSE(m->gameObject().activeSelf());
            EXPECT_NEAR(m->localEulerAngles().y, 180.0f, 1e-3f);
            const engine::Vec3 l = m->localPosition();
            EXPECT_TRUE(l.x >= -1 && l.x <= 1 && l.y >= 0 && l.y <= 0.5f && l.z >= -2 && l.z <= 2);
        }
        int standing = 0;
        for (const auto& [model, n] : c.atLeast) {
            EXPECT_EQ(counts[model], n);
            standing += n;
        }
        EXPECT_EQ(counts["a"], c.side - standing) << "the rest are running zombies";
        EXPECT_EQ(p.staticZombiesLoaded.size(), std::size_t(c.side));
    }
}

// The origin is z = 0: after a shift, what lies at a negative z is switched off and what lies
// ahead stays on.
TEST_F(ZombiePackTest, ModelsBehindTheOriginAreSwitchedOffAfterAShiftAndAllGoOnRemoval) {
    GameObject& nodes = pool(2);
    GameObject& side = GameObject::create("sideZombiePool");
    script_zombiePack& p = pack({{"T/a", 1}}, 2, {{"T/s", 1}}, 2);
    runFrames(1);
    nodes.transform().child(0)->setPosition({0.0f, 0.0f, -5.0f});
    nodes.transform().child(1)->setPosition({0.0f, 0.0f, 5.0f});
    // Side models start switched off, so both are switched on by hand; otherwise the check that
    // the one behind goes off would prove nothing.
    side.transform().child(0)->gameObject().setActive(true);
    side.transform().child(0)->setPosition({12.0f, 0.0f, -1.0f});
    side.transform().child(1)->gameObject().setActive(true);
    side.transform().child(1)->setPosition({12.0f, 0.0f, 30.0f});
    rig->OnGrassMoved.invoke();
    EXPECT_FALSE(nodes.transform().child(0)->gameObject().activeSelf());
    EXPECT_TRUE(nodes.transform().child(1)->gameObject().activeSelf());
    EXPECT_FALSE(side.transform().child(0)->gameObject().activeSelf());
    EXPECT_TRUE(side.transform().child(1)->gameObject().activeSelf());

    p.RemoveModels();
    // The children are counted one frame after the removal, not straight after the call.
    runFrames(1);
    EXPECT_EQ(nodes.transform().child(1)->childCount(), 0u);
    EXPECT_EQ(side.transform().childCount(), 0u);
    EXPECT_TRUE(p.loadedObjects.empty());
    EXPECT_EQ(nodes.transform().child(1)->gameObject().getComponent<script_enemyAction>()->zombie.get(),
              nullptr);

    // Death models are still made on request after RemoveModels. An index outside the list, on
    // either side, gives null.
    GameObject* left = p.GetDeathZombie(0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->name(), "left(Clone)");
    EXPECT_EQ(p.GetDeathZombie(1), nullptr);
    EXPECT_EQ(p.GetDeathZombie(-1), nullptr);
}

// Names match whatever their case, so "football" finds "Football" and "ww2" finds "WW2". With 0
// playthroughs the name is ignored, even when it is a valid one; with 1, an unknown name makes
// nothing.
TEST_F(ZombiePackTest, PacksAreChosenByNameInUpperCaseAndNewPlayersGetTheDefault) {
    hf::run::world::registerWorldContent(eng());
    Hollowfield& root = *Hollowfield::Instance();
    struct Case {
        const char* name;
        int playthroughs;
        const char* pack;  // null: nothing made
    };
    for (const Case c :
         {Case{"Default", 1, "Default"}, Case{"football", 1, "Football"}, Case{"ww2", 1, "WW2"},
          Case{"WW2", 0, "Default"}, Case{"Zombies", 1, nullptr}, Case{"", 0, "Default"}}) {
        SCOPED_TRACE(c.name);
        root.playthroughs = c.playthroughs;
        ASSERT_TRUE(root.cacheManager);
        GameObject* made = root.cacheManager->LoadAssetBundle(c.name);
        if (!c.pack) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->name(), std::string(c.pack) + "(Clone)");
        auto* p = made->getComponent<script_zombiePack>();
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->dynamicZombieList.empty());
        EXPECT_EQ(p->deathZombies.size(), 2u);
        // This loop does not call SetUp, so the pack is destroyed and a frame run before the next
        // case makes its own.
        engine::destroy(made);
        runFrames(1);
    }
}

class ZombiePackSwitchTest : public RunFixture {};

TEST_F(ZombiePackSwitchTest, ASwitchReplacesEveryModelOfThePools) {
    makeReturningPlayer();
    loadRunScene();
    runFrames(1);  // the pack made its models
    GameObject* nodes = GameObject::find("zombiePool");
    // Counts models by template through the actors' own references, leaving out barrels and nodes
    // without a model.
    auto models = [&] {
        std::map<std::string, int> out;
        for (engine::Transform* n : nodes->transform().children())
            if (auto* a = n->gameObject().getComponent<script_enemyAction>();
                a && !a->is_barrel && a->zombie) {
                const std::string& name = a->zombie->name();
                ++out[name.substr(0, name.find('('))];
            }
        return out;
    };
    const auto before = models();
    int total = 0;
    for (const auto& [m, n] : before) total += n;
    EXPECT_EQ(total, hf::run::zombiePoolSize());
    EXPECT_GT(before.count("walker"), 0u);
    // Kept only to compare addresses after the switch; it must not be dereferenced then, as its
    // pack has been replaced.
    script_zombiePack* old = script_zombiePack::GetInstance();

    root->SetZombiePack("Football");
    runFrames(2);
    ASSERT_NE(script_zombiePack::GetInstance(), old);
    const auto after = models();
    EXPECT_EQ(after.count("walker"), 0u);
    // at() throws when a template is absent, so this also fails if either model was never made.
    EXPECT_GT(after.at("footballer"), after.at("referee"));
    int sideModels = 0;
    for (engine::Transform* m : GameObject::find("sideZombiePool")->transform().children()) {
        // rfind with position 0 is a prefix test: it gives npos unless the name begins with
        // "walker".
        EXPECT_EQ(m->gameObject().name().rfind("walker", 0), std::string::npos);
        ++sideModels;
    }
    EXPECT_EQ(sideModels, script_zombiePack::GetInstance()->sidePoolCount);
}

class WorldMoveTest : public EngineFixture {};

// Rows are pairs of time and speed. Halfway between 0 s at 10 and 10 s at 20 the speed is 10 +
// 10*5/10 = 15, and the way covered is about 5 * 12.5 = 62.5 units towards negative z.
TEST_F(WorldMoveTest, TheSpeedBlendsBetweenTheTableRowsAndHoldsAfterTheLast) {
    hf::run::ensureAppRoot();
    auto& move = GameObject::create("Camera_Move").addComponent<script_moveAction>();
    move.currentState = script_moveAction::GameState::GAME;
    GameObject& label = GameObject::create("speedLabel");
    auto& text = label.addComponent<engine::TextMesh>();
    auto& mover = GameObject::create("scenery").addComponent<script_worldMove>();
    mover.timeXPerSpeedY = {{0.0f, 10.0f}, {10.0f, 20.0f}};
    mover.debugSpeedObject = &label;
    runSeconds(5.0);
    EXPECT_NEAR(mover.forwardSpeed, 15.0f, 0.2f);
    EXPECT_LT(mover.transform().position().z, -55.0f);  // about 5 s at 10 to 15 units per second
    EXPECT_GT(mover.transform().position().z, -65.0f);
    // 11 s in all, past the last row, so the speed must be exactly 20 from here on.
    runSeconds(6.0);
    EXPECT_EQ(mover.forwardSpeed, 20.0f);
    runSeconds(5.0);
    EXPECT_EQ(mover.forwardSpeed, 20.0f);
    EXPECT_EQ(text.text, "20.0m/s");
    // Only while a run is going.
    move.currentState = script_moveAction::GameState::DEAD;
    const float z = mover.transform().position().z;
    runSeconds(1.0);
    EXPECT_EQ(mover.transform().position().z, z);
}

}  // namespace
}  // namespace hftest
