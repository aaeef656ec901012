// The app root's managers by type: registered by a subsystem, found from anywhere, with the
// class's own instance where no root holds one.
#include <gtest/gtest.h>

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/app_root/AppRootFixture.h"
#include "engine/Object.h"

namespace {

// It has no static instance() of its own, unlike Ladder, so when no root holds one the lookup has
// nothing to fall back on and gives null.
class Registry : public engine::Behaviour {
    HF_BEHAVIOUR(Registry, engine::Behaviour)
};

// A manager with its own instance, as the progression managers have.
class Ladder : public engine::Behaviour {
    HF_BEHAVIOUR(Ladder, engine::Behaviour)
    static Ladder* instance() { return s_instance.get(); }
    void awake() override {
        // Only the first Ladder to wake claims the instance. A later one leaves it alone, so a
        // test can hold two Ladders and tell the root's from the class's own.
        if (!s_instance) s_instance = this;
    }
    static inline engine::Ref<Ladder> s_instance;
};

class ManagersTest : public hftest::AppRootFixture {
  protected:
    void TearDown() override {
        // The static outlasts a single test, so it is emptied here while the engine is still up. A
        // reference left set would keep the next test's Ladder from claiming the instance in
        // awake().
        Ladder::s_instance.reset();
        AppRootFixture::TearDown();
    }
};

TEST_F(ManagersTest, ARegisteredManagerIsFoundOnTheLiveRootUntilItGoes) {
    Hollowfield& root = makeBareRoot();
    ASSERT_EQ(Hollowfield::Instance(), &root);
    EXPECT_EQ(hf::core::manager<Registry>(), nullptr);
    auto& first = hf::core::addManager(root, root.gameObject().addComponent<Registry>());
    EXPECT_EQ(hf::core::manager<Registry>(), &first);
    EXPECT_EQ(hf::core::manager<Registry>(root), &first);
    EXPECT_EQ(hf::core::manager<Ladder>(root), nullptr) << "a type is its own key";

    // This one sits on a separate object, so destroying it below leaves the root and the first
    // component in place. The null that follows shows that the replaced registration does not come
    // back.
    auto& second = hf::core::addManager(root, engine::GameObject::create("other").addComponent<Registry>());
    EXPECT_EQ(hf::core::manager<Registry>(), &second) << "a later registration replaces the earlier";
    engine::destroy(second.gameObject());
    runFrames(1);
    EXPECT_EQ(hf::core::manager<Registry>(), nullptr) << "a destroyed manager is not handed out";

    // The first component is still on the root, so it can be registered again without being added
    // again.
    hf::core::addManager(root, first);
    hf::core::removeManager<Registry>(root);
    EXPECT_EQ(hf::core::manager<Registry>(), nullptr);
    EXPECT_NE(root.getComponent<Registry>(), nullptr) << "taking it off the registry leaves the component";
}

TEST_F(ManagersTest, WithoutARootOrItsManagerTheClassesOwnInstanceAnswers) {
    Ladder& alone = engine::GameObject::create("ladder").addComponent<Ladder>();
    EXPECT_EQ(Hollowfield::Instance(), nullptr);
    EXPECT_EQ(hf::core::manager<Ladder>(), &alone) << "no root: the instance";
    EXPECT_EQ(hf::core::manager<Registry>(), nullptr) << "no root and no instance: null";

    Hollowfield& root = makeBareRoot();
    EXPECT_EQ(hf::core::manager<Ladder>(), &alone) << "a root without one: the instance";
    // The instance already points to the Ladder made earlier, so this one is held by the root
    // alone and the next check can tell the two sources apart.
    auto& held = hf::core::addManager(root, root.gameObject().addComponent<Ladder>());
    EXPECT_EQ(hf::core::manager<Ladder>(), &held) << "the root's comes first";
    EXPECT_EQ(hf::core::manager<Ladder>(root), &held);
}

TEST_F(ManagersTest, ASecondRootKeepsItsOwnRegistry) {
    Hollowfield& live = makeBareRoot();
    // The first root stays the live one. The lookup without a root argument therefore gives null,
    // although this second root holds a Registry.
    Hollowfield& other = engine::GameObject::create("Hollowfield 2").addComponent<Hollowfield>();
    auto& mine = hf::core::addManager(other, other.gameObject().addComponent<Registry>());
    EXPECT_EQ(hf::core::manager<Registry>(other), &mine);
    EXPECT_EQ(hf::core::manager<Registry>(live), nullptr);
    EXPECT_EQ(hf::core::manager<Registry>(), nullptr) << "the lookup asks the live root";
}

}  // namespace
