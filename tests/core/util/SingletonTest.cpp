/*
 * Checks three singleton bases that create their component when Instance() is first read. Each
 * probe stores what Instance() returned during its own wake-up, which shows whether a read in the
 * middle of creation finds the object being created. One shared routine takes every probe through
 * creation, a scene load, destruction and a second creation. The remaining tests cover instances
 * placed in scenes, the hidden carrier object and a change of engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/Singleton.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace {

// Each probe reads its own Instance() while waking, as a manager that registers itself would.
struct MonoProbe : MonoSingleton<MonoProbe> {
    HF_BEHAVIOUR(MonoProbe, MonoSingleton<MonoProbe>)
    MonoProbe* seenInAwake = nullptr;
    void awake() override { seenInAwake = Instance(); }
};

struct SingleProbe : Tavlin::Core::Singleton<SingleProbe> {
    HF_BEHAVIOUR(SingleProbe, Tavlin::Core::Singleton<SingleProbe>)
    SingleProbe* seenInAwake = nullptr;
    void awake() override { seenInAwake = Instance(); }
};

// This base also exposes the object that holds the component through Carrier(), so the two can be
// checked apart.
struct HiddenProbe : Tavlin::Core::SingletonBehaviour<HiddenProbe> {
    HF_BEHAVIOUR(HiddenProbe, Tavlin::Core::SingletonBehaviour<HiddenProbe>)
    HiddenProbe* seenInAwake = nullptr;
    void awake() override { seenInAwake = Instance(); }
};

// Found in the scenes as they were built.
struct ScenePlain : Tavlin::Core::Singleton<ScenePlain> {
    HF_BEHAVIOUR(ScenePlain, Tavlin::Core::Singleton<ScenePlain>)
};

class SingletonTest : public hftest::EngineFixture {
  protected:
    // Collects exact name matches among the engine's objects. The pointers are borrowed from the
    // engine, so they must not be used after the objects are destroyed.
    std::vector<engine::GameObject*> objectsNamed(std::string_view name) {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* g : eng().objects())
            if (g->name() == name) out.push_back(g);
        return out;
    }

    // The rules every base shares: one object however often it is read, found by its own
    // wake-up, kept across scene loads, and made again once the engine destroyed it.
    template <typename P>
    void expectCreatedOnceAndAgainAfterDestroy(std::string_view objectName) {
        P* first = P::Instance();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(P::Instance(), first);
        // awake() runs before the outer Instance() call has returned. A base that recorded its
        // instance only after that would fail here or create a second object, which the count
        // below would catch.
        EXPECT_EQ(first->seenInAwake, first);
        ASSERT_EQ(objectsNamed(objectName).size(), 1u);
        EXPECT_EQ(&first->gameObject(), objectsNamed(objectName).front());
        EXPECT_TRUE(first->gameObject().persistent());

        eng().loadSceneNow("other");
        EXPECT_EQ(P::Instance(), first);

        // After the destroy, first dangles. The Ref turns false instead, and the id is copied now
        // because it cannot be read later.
        const engine::Ref<P> firstRef(first);
        const auto firstId = first->instanceId();
        engine::destroy(first->gameObject());
        // The destroyed object is expected to be gone once a frame has run, so the checks wait for
        // one.
        runFrames(1);
        EXPECT_FALSE(firstRef);
        EXPECT_TRUE(objectsNamed(objectName).empty());
        P* second = P::Instance();
        ASSERT_NE(second, nullptr);
        // Ids are compared rather than addresses, since a new object may be given the memory of
        // the old one.
        EXPECT_NE(second->instanceId(), firstId);
        EXPECT_EQ(second->seenInAwake, second);
        EXPECT_EQ(objectsNamed(objectName).size(), 1u);
        EXPECT_TRUE(second->gameObject().persistent());
    }

    void SetUp() override {
        EngineFixture::SetUp();
        // The scene's function does nothing, so a singleton found after loading it was either kept
        // or newly created.
        eng().registerScene("other", 1, [] {});
    }
};

TEST_F(SingletonTest, MonoSingletonSpawnsUnderscoreTypeNameOnceAndAgainAfterDestroy) {
    expectCreatedOnceAndAgainAfterDestroy<MonoProbe>("_MonoProbe");
}

TEST_F(SingletonTest, SingletonWithNoneInTheScenesCreatesOneNamedAfterTheType) {
    expectCreatedOnceAndAgainAfterDestroy<SingleProbe>("SingleProbe");
}

TEST_F(SingletonTest, SingletonBehaviourCreatesAHiddenCarrierOnceAndAgainAfterDestroy) {
    expectCreatedOnceAndAgainAfterDestroy<HiddenProbe>("HiddenProbe");
    ASSERT_NE(HiddenProbe::Carrier(), nullptr);
    EXPECT_TRUE(HiddenProbe::Carrier()->hidden());
    // The component sits on the carrier itself, not on a second object.
    EXPECT_EQ(&HiddenProbe::Instance()->gameObject(), HiddenProbe::Carrier());
}

// The carrier outlives its component here. The next read must add a component to that same object
// instead of creating another carrier.
TEST_F(SingletonTest, SingletonBehaviourRefillsItsCarrierWhenOnlyTheComponentWasDestroyed) {
    const engine::Ref<HiddenProbe> first(HiddenProbe::Instance());
    engine::GameObject* carrier = HiddenProbe::Carrier();
    // This passes the component, not its GameObject, so the carrier stays alive.
    engine::destroy(first.get());
    runFrames(1);
    ASSERT_FALSE(first);
    HiddenProbe* second = HiddenProbe::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->gameObject(), carrier);
    EXPECT_EQ(second->seenInAwake, second);
    EXPECT_EQ(objectsNamed("HiddenProbe").size(), 1u);
}

// Inactive objects do not count against an active one: with alpha off and beta on, beta is used.
// Two active ones give null and a log line naming both owners.
TEST_F(SingletonTest, SingletonUsesWhatTheScenesHoldAndRefusesSeveral) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> objects;  // name, active
        const char* expectedOwner;                          // null: no instance
    };
    const Case cases[] = {
        {"one active", {{"alpha", true}}, "alpha"},
        {"one active, one inactive", {{"alpha", false}, {"beta", true}}, "beta"},
        {"two active", {{"alpha", true}, {"beta", true}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        for (const auto& [name, active] : c.objects) {
            engine::GameObject& go = engine::GameObject::create(name);
            go.addComponent<ScenePlain>();
            // The component is added first, so an inactive case still holds one in the scene.
            go.setActive(active);
        }
        ScenePlain* found = ScenePlain::Instance();
        // Neither finding one nor refusing several may lead to a newly created object.
        EXPECT_TRUE(objectsNamed("ScenePlain").empty());
        if (!c.expectedOwner) {
            EXPECT_EQ(found, nullptr);
            EXPECT_TRUE(
                engine::Log::contains("Multiple instances of ScenePlain attached to alpha, beta objects: "));
            EXPECT_EQ(ScenePlain::Instance(), nullptr);  // still none: nothing was stored
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->gameObject().name(), c.expectedOwner);
        // An instance found in a scene is left non-persistent, unlike one the base creates itself.
        EXPECT_FALSE(found->gameObject().persistent());
        EXPECT_FALSE(engine::Log::contains("Multiple instances"));
    }
}

// The replacement is recognised by its name and persistence. sceneOne is not touched after the
// load, because its object went with the scene.
TEST_F(SingletonTest, ASceneOwnedSingletonGoesWithItsSceneAndIsReplaced) {
    engine::GameObject::create("scene manager").addComponent<ScenePlain>();
    ScenePlain* sceneOne = ScenePlain::Instance();
    ASSERT_NE(sceneOne, nullptr);
    eng().loadSceneNow("other");
    ScenePlain* created = ScenePlain::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject().name(), "ScenePlain");
    EXPECT_TRUE(created->gameObject().persistent());
}

// The old pointers belong to the replaced engine and are not used again. The carrier and the
// object count are read before Instance(), since that call would create what they are meant to
// find missing.
TEST_F(SingletonTest, ANewEngineStartsWithNoInstances) {
    MonoProbe* mono = MonoProbe::Instance();
    SingleProbe* single = SingleProbe::Instance();
    HiddenProbe* hidden = HiddenProbe::Instance();
    ASSERT_TRUE(mono && single && hidden);
    makeEngine();
    EXPECT_EQ(HiddenProbe::Carrier(), nullptr);
    EXPECT_EQ(objectsNamed("_MonoProbe").size(), 0u);
    ASSERT_NE(MonoProbe::Instance(), nullptr);
    ASSERT_NE(SingleProbe::Instance(), nullptr);
    ASSERT_NE(HiddenProbe::Instance(), nullptr);
    EXPECT_EQ(objectsNamed("_MonoProbe").size(), 1u);
    EXPECT_EQ(objectsNamed("SingleProbe").size(), 1u);
    EXPECT_EQ(objectsNamed("HiddenProbe").size(), 1u);
}

}  // namespace
