// The trigger pass finds the same contacts, told in the same order, as testing every body
// against every collider, on randomized scenes that move, switch, reparent and gain or lose
// bodies between steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/Physics.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Compares the physics world with a slow but simple model of it. Listeners write each trigger
// event they hear into this shared log, while bruteForce lists the contacts a scene should have
// and expectedEvents turns two such lists into the event lines due between them. Every step edits
// the scene, asks the model, runs one frame and then compares both contacts and log, order
// included. The log must be emptied between steps, or old lines would count against the next one.
// A last test checks that distant colliders never become candidate pairs.
std::vector<std::string> g_log;

class Listener : public Behaviour {
    HF_BEHAVIOUR(Listener, Behaviour)
    void onTriggerEnter(Collider& other) override { g_log.push_back(name() + "+" + other.name()); }
    void onTriggerExit(Collider& other) override { g_log.push_back(name() + "-" + other.name()); }
};

using Contact = std::pair<Collider*, Collider*>;

// A collider takes part only if it is enabled, active through all its parents, and neither it nor
// any object above it is waiting to be destroyed. The walk up is needed because destroying a
// parent takes its children along.
bool live(const Collider* c) {
    if (!c->enabled() || !c->gameObject().activeInHierarchy()) return false;
    for (const Transform* t = &c->transform(); t; t = t->parent())
        if (t->gameObject().destroyPending()) return false;
    return !c->destroyPending();
}

// Every live body collider against every live collider, in creation order.
std::vector<Contact> bruteForce(const std::vector<Collider*>& all) {
    std::vector<Contact> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Collider* a = all[i];
        GameObject* ab = live(a) ? a->attachedBody() : nullptr;
        // A collider without a body never leads a pair, so two bodiless colliders never make a
        // contact.
        if (!ab) continue;
        for (std::size_t j = 0; j < all.size(); ++j) {
            Collider* b = all[j];
            if (j == i || !live(b)) continue;
            GameObject* bb = b->attachedBody();
            // Colliders of one body don't touch each other. Two bodies meet once, led by the lower
            // index: 2 and 5 give (2, 5), and the turn of 5 skips 2. A bodiless collider at 0 has
            // no turn of its own, so 5 must still pair with it, giving (5, 0).
            if (bb == ab || (bb && j < i)) continue;
            // At least one side must be a trigger; two solid colliders give no trigger contact.
            if (!a->isTrigger && !b->isTrigger) continue;
            if (overlaps(a->worldShape(), b->worldShape())) out.emplace_back(a, b);
        }
    }
    return out;
}

// The events the pairs that ended and began should tell, exits first.
std::vector<std::string> expectedEvents(const std::vector<Contact>& before,
                                        const std::vector<Contact>& after) {
    std::vector<std::string> out;
    auto tell = [&](const Contact& p, char sign) {
        // Each side hears about the other, and a body hears for colliders on its children. If
        // hand1 on body0 meets the bodiless thing20, the lines are hand1+thing20, body0+thing20,
        // thing20+hand1. The body is looked up now, so an exit goes to the collider's present body
        // even if it had another when the contact began.
        for (auto [self, other] : {p, Contact(p.second, p.first)}) {
            out.push_back(self->name() + sign + other->name());
            GameObject* body = self->attachedBody();
            if (body && body != &self->gameObject()) out.push_back(body->name() + sign + other->name());
        }
    };
    // An exit is told only while both colliders are live, so switching one off ends its contacts
    // silently. Pairs compare in order: if a bodiless thing with the lower index gains a body,
    // (20, 18) becomes (18, 20) and counts as one exit and one entry.
    for (const auto& p : before)
        if (std::find(after.begin(), after.end(), p) == after.end() && live(p.first) && live(p.second))
            tell(p, '-');
    for (const auto& p : after)
        if (std::find(before.begin(), before.end(), p) == before.end()) tell(p, '+');
    return out;
}

class BroadPhaseTest : public hftest::EngineFixture {};

TEST_F(BroadPhaseTest, RandomScenesMatchTheExhaustiveTest) {
    // A fresh engine and generator per seed keep the scenes independent. A seed repeats its scene
    // only on the same toolchain, since the results of the distributions and the order of argument
    // evaluation are left to the implementation.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        makeEngine();
        g_log.clear();
        std::mt19937 rng(seed);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        auto pick = [&](std::size_t n) {
            return std::size_t(std::uniform_int_distribution<int>(0, int(n) - 1)(rng));
        };
        auto spot = [&] { return Vec3(uni(-6, 6), uni(-1, 1), uni(-30, 30)); };
        std::vector<Collider*> all;
        std::vector<GameObject*> movers, shelves, bodies, things;
        for (int i = 0; i < 3; ++i) shelves.push_back(&GameObject::create("shelf" + std::to_string(i)));
        int n = 0;
        auto named = [&](const char* kind) { return std::string(kind) + std::to_string(n++); };
        // Bodies: a sphere or capsule trigger, some with a child collider of their own.
        for (int i = 0; i < 12; ++i) {
            GameObject& g = GameObject::create(named("body"));
            g.transform().setPosition(spot());
            g.addComponent<Listener>();
            if (i % 4 == 3)
                g.addComponent<CharacterController>().isTrigger = pick(2) == 0;
            else
                g.addComponent<Rigidbody>();
            if (i % 2 == 0) {
                auto& s = g.addComponent<SphereCollider>();
                s.radius = uni(0.3f, 1.5f);
                s.isTrigger = true;
                all.push_back(&s);
            } else if (i % 4 != 3) {
                auto& c = g.addComponent<CapsuleCollider>();
                c.radius = uni(0.2f, 0.8f);
                c.height = uni(1.0f, 3.0f);
                c.isTrigger = pick(3) != 0;
                all.push_back(&c);
            }
            // all must follow creation order, because the model's pair order and the expected
            // event order both come from the indices in it. Exactly one of the branches here adds
            // the body's own collider: sphere for even i, capsule for i % 4 == 1, controller for i
            // % 4 == 3.
            if (i % 4 == 3) all.push_back(g.getComponent<CharacterController>());
            if (i % 3 == 0) {
                GameObject& hand = createChild(g, named("hand"), Vec3(uni(-1, 1), 0, uni(-1, 1)));
                hand.addComponent<Listener>();
                auto& s = hand.addComponent<SphereCollider>();
                s.radius = 0.4f;
                s.isTrigger = true;
                all.push_back(&s);
            }
            movers.push_back(&g);
            bodies.push_back(&g);
        }
        // Colliders without a body: boxes (some rotated, some parented), spheres, capsules.
        for (int i = 0; i < 40; ++i) {
            GameObject& g = GameObject::create(named("thing"));
            g.addComponent<Listener>();
            if (i % 5 == 0) g.transform().setParent(&shelves[pick(shelves.size())]->transform(), false);
            // The world position is set after the parent, so a shelf does not decide where the
            // thing lands.
            g.transform().setPosition(spot());
            if (i % 3 == 0) g.transform().setEulerAngles(Vec3(0, uni(-60, 60), 0));
            Collider* c;
            if (i % 3 != 2) {
                auto& b = g.addComponent<BoxCollider>();
                b.size = Vec3(uni(0.5f, 3), uni(0.5f, 3), uni(0.5f, 3));
                c = &b;
            } else if (i % 2 == 0) {
                auto& s = g.addComponent<SphereCollider>();
                s.radius = uni(0.3f, 1.2f);
                c = &s;
            } else {
                auto& k = g.addComponent<CapsuleCollider>();
                k.height = uni(1, 4);
                c = &k;
            }
            c->isTrigger = pick(2) == 0;
            all.push_back(c);
            movers.push_back(&g);
            things.push_back(&g);
        }
        runFrames(1);
        // Nothing was edited since the frame, so the model sees the same scene the world just
        // tested. The entries from that first frame are then dropped from the log.
        std::vector<Contact> before = bruteForce(all);
        ASSERT_EQ(eng().service<PhysicsWorld>().contacts(), before) << "seed " << seed;
        g_log.clear();

        for (int step = 0; step < 150; ++step) {
            // A few edits between steps: moves (often small), switches, shape changes, a shelf
            // moving, a thing taken onto a body or a shelf or let go, a thing gaining or losing a
            // body of its own.
            for (int e = 0; e < 4; ++e) {
                // Two picks per edit: g for moves, switches and shape changes, thing for changes
                // of parent or body. Only rigid bodies are ever destroyed, never colliders or
                // objects, so the pointers in these lists stay valid for the whole seed.
                GameObject& g = *movers[pick(movers.size())];
                GameObject& thing = *things[pick(things.size())];
                // Three values in ten give a small move, which makes contacts that last over
                // several steps common; each other kind of edit has one value in ten.
                switch (pick(10)) {
                    case 0:
                    case 1:
                    case 2:
                        g.transform().translate(Vec3(uni(-0.6f, 0.6f), 0, uni(-1.5f, 1.5f)), Space::World);
                        break;
                    case 3:
                        g.transform().setPosition(spot());
                        break;
                    case 4:
                        g.setActive(!g.activeSelf());
                        break;
                    case 5:
                        if (auto* c = g.getComponent<Collider>()) c->setEnabled(!c->enabled());
                        break;
                    case 6:
                        if (auto* b = g.getComponent<BoxCollider>())
                            b->size = Vec3(uni(0.5f, 3));
                        else if (auto* s = g.getComponent<SphereCollider>())
                            s->radius = uni(0.3f, 1.5f);
                        break;
                    case 7:
                        shelves[pick(shelves.size())]->transform().translate(Vec3(0, 0, uni(-2, 2)));
                        break;
                    case 8: {
                        const std::size_t to = pick(3);
                        Transform* parent = to == 0   ? nullptr
                                            : to == 1 ? &bodies[pick(bodies.size())]->transform()
                                                      : &shelves[pick(shelves.size())]->transform();
                        // Under a body, the thing's collider belongs to that body and stops
                        // touching its other colliders. Under a shelf or with no parent it stands
                        // alone again, unless it has a body of its own.
                        thing.transform().setParent(parent, true);
                        break;
                    }
                    default:
                        // A body part removed stays one until the frame ends.
                        if (auto* rb = thing.getComponent<Rigidbody>()) {
                            // A second edit in the same step can pick the same thing while its
                            // body still waits for removal; it must be neither destroyed twice nor
                            // replaced.
                            if (!rb->destroyPending()) destroy(rb);
                        } else {
                            thing.addComponent<Rigidbody>();
                        }
                        break;
                }
            }
            // What the step sees is the scene as edited: the model reads it before the frame.
            const std::vector<Contact> after = bruteForce(all);
            const std::vector<std::string> events = expectedEvents(before, after);
            runFrames(1);
            ASSERT_EQ(eng().service<PhysicsWorld>().contacts(), after) << "seed " << seed << " step " << step;
            // Exchange takes the log and leaves it empty for the next step. Comparing whole lists
            // also catches a right event told in the wrong place.
            ASSERT_EQ(std::exchange(g_log, {}), events) << "seed " << seed << " step " << step;
            before = after;
        }
    }
}

TEST_F(BroadPhaseTest, FarApartCollidersAreNotPaired) {
    auto& body = GameObject::create("body");
    body.addComponent<Rigidbody>();
    body.addComponent<SphereCollider>().isTrigger = true;
    for (int i = 0; i < 50; ++i) {
        auto& g = GameObject::create("far");
        // The boxes stand at z = 10, 15 and so on up to 255, all on the same x and y as the body,
        // so only z can keep them apart. With the body's sphere that makes 51 live colliders.
        g.transform().setPosition(Vec3(0, 0, 10.0f + 5.0f * float(i)));
        g.addComponent<BoxCollider>();
    }
    runFrames(1);
    EXPECT_EQ(eng().service<PhysicsWorld>().liveCount(), 51u);
    EXPECT_EQ(eng().service<PhysicsWorld>().candidateCount(), 0u) << "the sweep along z skips them all";
}

}  // namespace
