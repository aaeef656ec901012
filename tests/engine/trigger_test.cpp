// Trigger contacts: enter and exit on both sides, the body rule, silent leave on disable,
// deactivate and destroy, and the shape tests.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Physics.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks trigger contacts by recording each callback as a short string in this shared list. Most
// tests place a player and some boxes, run frames so that the fixed step finds the contacts, then
// drain the list with take() and compare both content and order. The list outlives each engine, so
// it has to be cleared whenever a new engine is made. The two TriggerShapes tests leave callbacks
// out and check the overlap function and the world shapes directly.
std::vector<std::string> g_events;

// Writes its own object's name first and the other collider's second, so "player+death" is the
// player being told about death, and a minus sign marks an exit. Each side of a contact needs its
// own ContactLog to show up.
class ContactLog : public Behaviour {
    HF_BEHAVIOUR(ContactLog, Behaviour)
    void onTriggerEnter(Collider& other) override { g_events.push_back(name() + "+" + other.name()); }
    void onTriggerExit(Collider& other) override { g_events.push_back(name() + "-" + other.name()); }
};

class TriggerTest : public hftest::EngineFixture {
  protected:
    // The fixture's SetUp comes first because it provides the engine; the clear then drops events
    // left by an earlier test.
    void SetUp() override {
        EngineFixture::SetUp();
        g_events.clear();
    }
    // The player: a body with a sphere trigger, as the run's player carries.
    SphereCollider& player(Vec3 at = Vec3(0.0f)) {
        auto& g = GameObject::create("player");
        g.transform().setPosition(at);
        g.addComponent<Rigidbody>();
        auto& s = g.addComponent<SphereCollider>();
        // One trigger in a pair is enough, so the boxes can stay plain colliders.
        s.isTrigger = true;
        g.addComponent<ContactLog>();
        return s;
    }
    // A box without a body or trigger flag, centred on the given point: the default size reaches
    // 0.5 to each side.
    BoxCollider& box(const std::string& name, Vec3 at, Vec3 size = Vec3(1.0f)) {
        auto& g = GameObject::create(name);
        g.transform().setPosition(at);
        auto& b = g.addComponent<BoxCollider>();
        b.size = size;
        g.addComponent<ContactLog>();
        return b;
    }
    // Returns the events so far and leaves the list empty, so each check sees only what happened
    // since the previous one.
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
};

using V = std::vector<std::string>;

TEST_F(TriggerTest, EnterAndExitReachBothSidesOnce) {
    auto& p = player(Vec3(0, 0, -5));
    box("death", Vec3(0, 0, 0));
    runFrames(2);
    EXPECT_EQ(take(), V{});
    // The sphere's radius is 0.5, so it now reaches z = -0.3, past the box face at -0.5. Three
    // frames of overlap still give a single enter on each side, the one with the body first.
    p.transform().setPosition(Vec3(0, 0, -0.8f));
    runFrames(3);
    EXPECT_EQ(take(), (V{"player+death", "death+player"}));
    p.transform().setPosition(Vec3(0, 0, 5));
    runFrames(2);
    EXPECT_EQ(take(), (V{"player-death", "death-player"}));
}

TEST_F(TriggerTest, APairNeedsABodyAndATrigger) {
    struct Case {
        const char* what;
        bool body, trigger;
        bool contact;
    };
    // The box brings neither a body nor a trigger, so the mover alone decides whether the pair
    // counts.
    const Case cases[] = {
        {"body and trigger", true, true, true},
        {"no body", false, true, false},
        {"no trigger", true, false, false},
    };
    for (const auto& c : cases) {
        makeEngine();
        g_events.clear();
        auto& g = GameObject::create("mover");
        if (c.body) g.addComponent<Rigidbody>();
        g.addComponent<SphereCollider>().isTrigger = c.trigger;
        box("zone", Vec3(0.0f));
        runFrames(1);
        EXPECT_EQ(!take().empty(), c.contact) << c.what;
    }
}

// The player's sphere and box and the child's sphere all overlap at the origin. They share the
// player's body, so no pair among them is reported, even though two are triggers.
TEST_F(TriggerTest, CollidersOfOneBodyNeverTouchEachOther) {
    auto& p = player();
    p.gameObject().addComponent<BoxCollider>().isTrigger = true;
    auto& child = GameObject::create("hand");
    child.transform().setParent(&p.transform());
    child.addComponent<SphereCollider>();
    runFrames(2);
    EXPECT_EQ(take(), V{});
}

// The head's sphere ends at z = 3.5 and the fence begins at 2.9, so they overlap, while the dog
// itself has no collider. The enter goes to the head and also to the object with the body. The
// fence hears of it once, with the head as the other collider.
TEST_F(TriggerTest, AChildColliderReportsToItselfAndToItsBody) {
    auto& body = GameObject::create("dog");
    body.addComponent<Rigidbody>();
    body.addComponent<ContactLog>();
    auto& head = GameObject::create("head");
    head.transform().setParent(&body.transform());
    head.transform().setLocalPosition(Vec3(0, 0, 3));
    head.addComponent<SphereCollider>().isTrigger = true;
    head.addComponent<ContactLog>();
    box("fence", Vec3(0, 0, 3.4f));
    runFrames(1);
    EXPECT_EQ(take(), (V{"head+fence", "dog+fence", "fence+head"}));
}

enum class Leave { Disable, Deactivate, DeactivateParent, Destroy };

// However the collider leaves, the contact is dropped without an exit call. Code that counts
// enters against exits can't rely on an exit here. When the collider comes back while still
// overlapping, both sides get a fresh enter.
TEST_F(TriggerTest, ALeavingColliderGoesSilentlyAndEntersAgainOnReturn) {
    const std::pair<Leave, const char*> cases[] = {{Leave::Disable, "disable"},
                                                   {Leave::Deactivate, "deactivate"},
                                                   {Leave::DeactivateParent, "deactivate parent"},
                                                   {Leave::Destroy, "destroy"}};
    for (const auto& [how, what] : cases) {
        makeEngine();
        g_events.clear();
        player();
        auto& root = GameObject::create("zoneRoot");
        auto& zone = box("glance", Vec3(0.0f));
        zone.transform().setParent(&root.transform());
        runFrames(1);
        ASSERT_EQ(take(), (V{"player+glance", "glance+player"})) << what;
        switch (how) {
            case Leave::Disable:
                zone.setEnabled(false);
                break;
            case Leave::Deactivate:
                zone.gameObject().setActive(false);
                break;
            case Leave::DeactivateParent:
                root.setActive(false);
                break;
            case Leave::Destroy:
                destroy(zone.gameObject());
                break;
        }
        runFrames(3);
        EXPECT_EQ(take(), V{}) << what << ": no exit";
        // Shows that the contact is really forgotten, not merely left unreported.
        EXPECT_EQ(eng().service<PhysicsWorld>().contactCount(), 0u) << what;
        // A destroyed zone can't return, and its reference must not be used after these frames.
        if (how == Leave::Destroy) continue;
        switch (how) {
            case Leave::Disable:
                zone.setEnabled(true);
                break;
            case Leave::Deactivate:
                zone.gameObject().setActive(true);
                break;
            // Only the deactivated parent reaches this branch, as the destroyed case has already
            // moved on.
            default:
                root.setActive(true);
                break;
        }
        runFrames(2);
        EXPECT_EQ(take(), (V{"player+glance", "glance+player"})) << what << ": enters again";
    }
}

TEST_F(TriggerTest, AColliderUnderAnObjectMarkedForDestructionMeetsNothing) {
    auto& p = player(Vec3(0, 0, -5));
    auto& root = GameObject::create("zoneRoot");
    auto& zone = box("glance", Vec3(0.0f));
    zone.transform().setParent(&root.transform());
    runFrames(1);
    ASSERT_EQ(take(), V{});
    destroy(root);  // takes effect at the frame's end, after its fixed step
    // The player now overlaps the zone while the zone still exists. The mark sits on the parent,
    // so this also shows that a collider is skipped because of an ancestor.
    p.transform().setPosition(Vec3(0.0f));
    runFrames(1);
    EXPECT_EQ(take(), V{});
}

// Collects a pickup: the handler turns the other collider off and destroys its object.
class Collector : public Behaviour {
    HF_BEHAVIOUR(Collector, Behaviour)
    void onTriggerEnter(Collider& other) override {
        g_events.push_back("collect " + other.name());
        // Takes effect at once, which keeps the coin's own enter from being called for this same
        // contact. The destroy below waits for the end of the frame.
        other.setEnabled(false);
        destroy(other.gameObject());
    }
};

// Each coin covers the player's centre, so both are met in the same step. The player's ContactLog
// was added before Collector and is called first. Losing coinA in the middle of the step must not
// stop coinB from being handled.
TEST_F(TriggerTest, AColliderRemovedByAHandlerIsNeverTouchedAgain) {
    auto& p = player();
    p.gameObject().addComponent<Collector>();
    box("coinA", Vec3(0.3f, 0, 0));
    box("coinB", Vec3(-0.3f, 0, 0));
    runFrames(1);
    EXPECT_EQ(take(), (V{"player+coinA", "collect coinA", "player+coinB", "collect coinB"}))
        << "the coin side is skipped once its collider is gone";
    runFrames(3);
    EXPECT_EQ(take(), V{});
    // Both coins are gone as objects, not just switched off.
    EXPECT_EQ(eng().findObjectsOfType<BoxCollider>(true).size(), 0u);
}

// The player is created last, yet its side is told first in each pair. Among the boxes, b comes
// before a because it was created first; names play no part.
TEST_F(TriggerTest, EntersFollowBodyThenColliderCreationOrder) {
    box("b", Vec3(0.0f));
    box("a", Vec3(0.0f));
    player();
    runFrames(1);
    EXPECT_EQ(take(), (V{"player+b", "b+player", "player+a", "a+player"}));
}

TEST_F(TriggerTest, NoContactsWhileTimeStands) {
    auto& p = player(Vec3(0, 0, -5));
    box("death", Vec3(0.0f));
    runFrames(1);
    // Contacts are found in the fixed step, which doesn't run at time scale 0. The overlap made
    // below stays unnoticed until time moves again, and then one frame is enough.
    Time::setTimeScale(0);
    p.transform().setPosition(Vec3(0.0f));
    runFrames(3);
    EXPECT_EQ(take(), V{});
    Time::setTimeScale(1);
    runFrames(1);
    EXPECT_EQ(take(), (V{"player+death", "death+player"}));
}

// No Rigidbody is added: the controller itself counts as the body of the pair, and the token
// supplies the trigger.
TEST_F(TriggerTest, ACharacterControllerMovesIntoATrigger) {
    auto& g = GameObject::create("player");
    auto& cc = g.addComponent<CharacterController>();
    g.addComponent<ContactLog>();
    box("perkToken", Vec3(0, 0, 3)).isTrigger = true;
    runFrames(1);
    EXPECT_EQ(take(), V{});
    cc.move(Vec3(0, 0, 2.2f));
    // The move changes the position at once and the trigger doesn't block it. The token's near
    // face is at z = 2.5, so the controller's radius has to bridge the last 0.3. The enter still
    // waits for the next frame.
    EXPECT_EQ(g.transform().position(), Vec3(0, 0, 2.2f));
    runFrames(1);
    EXPECT_EQ(take(), (V{"player+perkToken", "perkToken+player"}));
}

TEST_F(TriggerTest, ASphereRadiusScalesWithTheLargestWorldScale) {
    struct Case {
        Vec3 scale;
        float distance;  // from the sphere's centre to the box face
        bool contact;
    };
    // The radius is 0.5 times the largest scale by absolute value. A scale of (1, 3, 1) or (-3, 1,
    // 1) gives 1.5, which reaches a face at 1.4 but not one at 1.6; a scale of 0.5 gives 0.25,
    // short of 0.26.
    const Case cases[] = {
        {Vec3(1), 0.49f, true},       {Vec3(1), 0.51f, false},      {Vec3(1, 3, 1), 1.4f, true},
        {Vec3(-3, 1, 1), 1.4f, true}, {Vec3(3, 1, 1), 1.6f, false}, {Vec3(0.5f), 0.26f, false},
    };
    for (const auto& c : cases) {
        makeEngine();
        g_events.clear();
        auto& holder = GameObject::create("holder");
        holder.transform().setLocalScale(c.scale);
        auto& s = player();
        // Passing false keeps the local values, so the holder's scale really applies to the
        // sphere.
        s.transform().setParent(&holder.transform(), false);
        // Half the box is 0.5 wide, so this centre puts its near face exactly at c.distance.
        box("wall", Vec3(c.distance + 0.5f, 0, 0));
        runFrames(1);
        EXPECT_EQ(!take().empty(), c.contact) << c.scale.x << "," << c.scale.y << " at " << c.distance;
    }
}

TEST(TriggerShapes, OverlapTests) {
    auto boxShape = [](Vec3 mn, Vec3 mx) {
        WorldShape w;
        w.kind = WorldShape::Kind::Box;
        w.min = mn;
        w.max = mx;
        return w;
    };
    // Leaves kind at its default. A sphere is a capsule whose two ends are the same point.
    auto capsule = [](Vec3 a, Vec3 b, float r) {
        WorldShape w;
        w.a = a;
        w.b = b;
        w.radius = r;
        return w;
    };
    struct Case {
        const char* what;
        WorldShape s, t;
        bool overlap;
    };
    // Touching counts as overlap. At a corner the true distance decides: from 1.3 on each axis it
    // is 0.3 times the root of 3, about 0.52, beyond the radius 0.5, while from 1.2 it is about
    // 0.35. The long capsules end far from the box, so the middle of the segment has to be tested
    // too. The crossing pair is 0.15 apart against radii adding up to 0.2.
    const Case cases[] = {
        {"boxes sharing a face", boxShape(Vec3(0), Vec3(1)), boxShape(Vec3(1, 0, 0), Vec3(2, 1, 1)), true},
        {"boxes apart", boxShape(Vec3(0), Vec3(1)), boxShape(Vec3(1.01f, 0, 0), Vec3(2, 1, 1)), false},
        {"sphere near a box corner", capsule(Vec3(1.3f), Vec3(1.3f), 0.5f), boxShape(Vec3(0), Vec3(1)),
         false},
        {"sphere touching a box corner", capsule(Vec3(1.2f), Vec3(1.2f), 0.5f), boxShape(Vec3(0), Vec3(1)),
         true},
        {"capsule passing over a box", capsule(Vec3(-5, 1.4f, 0.5f), Vec3(5, 1.4f, 0.5f), 0.5f),
         boxShape(Vec3(0), Vec3(1)), true},
        {"capsule passing above a box", capsule(Vec3(-5, 1.6f, 0.5f), Vec3(5, 1.6f, 0.5f), 0.5f),
         boxShape(Vec3(0), Vec3(1)), false},
        {"crossing capsules", capsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f),
         capsule(Vec3(0, -1, 0.15f), Vec3(0, 1, 0.15f), 0.1f), true},
        {"skew capsules apart", capsule(Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.1f),
         capsule(Vec3(0, -1, 0.25f), Vec3(0, 1, 0.25f), 0.1f), false},
        {"parallel capsules", capsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f),
         capsule(Vec3(0.9f, 1, 0), Vec3(0.9f, 5, 0), 0.5f), true},
        {"spheres apart", capsule(Vec3(0), Vec3(0), 0.5f),
         capsule(Vec3(1.01f, 0, 0), Vec3(1.01f, 0, 0), 0.5f), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overlaps(c.s, c.t), c.overlap) << c.what;
        // The answer must not depend on the order of the arguments, also when the two kinds
        // differ.
        EXPECT_EQ(overlaps(c.t, c.s), c.overlap) << c.what << " (swapped)";
    }
}

TEST(TriggerShapes, WorldShapesFollowTheTransform) {
    // There is no fixture here, so the test brings its own folder. Declared before the engine, it
    // is also destroyed after it.
    hftest::TempDir dir;
    EngineConfig cfg;
    cfg.persistentDataPath = dir.path();
    Engine e(cfg);
    auto& g = GameObject::create("rotated");
    g.transform().setPosition(Vec3(10, 0, 0));
    g.transform().setEulerAngles(Vec3(0, 45, 0));
    auto& b = g.addComponent<BoxCollider>();
    b.size = Vec3(2, 2, 2);
    WorldShape w = b.worldShape();
    // A box of half size 1 turned by 45 degrees reaches the root of 2 along x and z, while y stays
    // at 1. The world shape is thus the axis-aligned bounds, larger than the turned box itself.
    const float h = std::sqrt(2.0f);
    EXPECT_NEAR(w.min.x, 10 - h, 1e-5f);
    EXPECT_NEAR(w.max.z, h, 1e-5f);
    EXPECT_NEAR(w.max.y, 1, 1e-5f);

    auto& c = GameObject::create("capsule").addComponent<CapsuleCollider>();
    c.center = Vec3(0, 1, 0);
    // The x scale of 2 doubles the radius to 1 while the height stays 2. Half the height minus the
    // radius is 0, so both ends fall on the centre.
    c.transform().setLocalScale(Vec3(2, 1, 1));
    WorldShape cw = c.worldShape();
    EXPECT_EQ(cw.radius, 1.0f);
    EXPECT_EQ(cw.a, Vec3(0, 1, 0)) << "height 2 with radius 1 leaves no segment";
    EXPECT_EQ(cw.b, Vec3(0, 1, 0));
}

}  // namespace
