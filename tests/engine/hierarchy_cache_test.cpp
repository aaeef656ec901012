// Cached world transforms and active-in-hierarchy flags against values computed afresh from
// the local fields, through reparenting, moves of ancestors and activation changes; component
// lookup by type.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The world values as the uncached chain computes them.
Mat4 freshMatrix(const Transform& t) {
    Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                 glm::scale(Mat4(1.0f), t.localScale());
    return t.parent() ? freshMatrix(*t.parent()) * local : local;
}
Vec3 freshPosition(const Transform& t) {
    return t.parent() ? Vec3(freshMatrix(*t.parent()) * Vec4(t.localPosition(), 1.0f)) : t.localPosition();
}
Quat freshRotation(const Transform& t) {
    return t.parent() ? freshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 freshScale(const Transform& t) {
    return t.parent() ? freshScale(*t.parent()) * t.localScale() : t.localScale();
}
bool freshActive(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

class HierarchyCacheTest : public hftest::EngineFixture {
  protected:
    // Every cached value equals the fresh one, bit for bit.
    static void expectFresh(const std::vector<GameObject*>& all, const std::string& step) {
        for (GameObject* g : all) {
            const Transform& t = g->transform();
            EXPECT_EQ(t.position(), freshPosition(t)) << g->name() << " after " << step;
            EXPECT_EQ(t.rotation(), freshRotation(t)) << g->name() << " after " << step;
            EXPECT_EQ(t.lossyScale(), freshScale(t)) << g->name() << " after " << step;
            EXPECT_EQ(t.localToWorldMatrix(), freshMatrix(t)) << g->name() << " after " << step;
            EXPECT_EQ(t.worldToLocalMatrix(), glm::inverse(freshMatrix(t))) << g->name() << " after " << step;
            EXPECT_EQ(g->activeInHierarchy(), freshActive(*g)) << g->name() << " after " << step;
        }
    }
};

TEST_F(HierarchyCacheTest, MovingAParentMovesTheCachedChildren) {
    auto& grand = GameObject::create("grand");
    auto& parent = createChild(grand, "parent", Vec3(1, 0, 0));
    auto& child = createChild(parent, "child", Vec3(0, 0, 2));
    EXPECT_EQ(child.transform().position(), Vec3(1, 0, 2));  // cached now
    grand.transform().setPosition(Vec3(10, 0, 0));
    EXPECT_EQ(child.transform().position(), Vec3(11, 0, 2));
    parent.transform().setLocalScale(Vec3(2));
    EXPECT_EQ(child.transform().position(), Vec3(11, 0, 4));
    EXPECT_EQ(child.transform().lossyScale(), Vec3(2));
    grand.transform().setEulerAngles(Vec3(0, 90, 0));
    const Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 10 + 4, 1e-4f);
    EXPECT_NEAR(p.z, -1, 1e-4f);
    expectFresh({&grand, &parent, &child}, "turning the grandparent");
}

TEST_F(HierarchyCacheTest, ReparentingTakesTheNewAncestorsPlacement) {
    auto& a = GameObject::create("a");
    a.transform().setPosition(Vec3(5, 0, 0));
    auto& b = GameObject::create("b");
    b.transform().setPosition(Vec3(0, 7, 0));
    auto& leaf = createChild(a, "leaf", Vec3(1, 0, 0));
    auto& below = createChild(leaf, "below", Vec3(0, 0, 1));
    EXPECT_EQ(below.transform().position(), Vec3(6, 0, 1));
    leaf.transform().setParent(&b.transform(), false);  // keeps the local placement
    EXPECT_EQ(below.transform().position(), Vec3(1, 7, 1));
    leaf.transform().setParent(&a.transform(), true);  // keeps the world placement
    EXPECT_EQ(below.transform().position(), Vec3(1, 7, 1));
    a.transform().setPosition(Vec3(6, 0, 0));
    EXPECT_EQ(below.transform().position(), Vec3(2, 7, 1));
    expectFresh({&a, &b, &leaf, &below}, "reparenting");
}

TEST_F(HierarchyCacheTest, ActivatingAGrandparentReachesEveryDescendant) {
    auto& grand = GameObject::create("grand");
    auto& parent = createChild(grand, "parent");
    auto& child = createChild(parent, "child");
    auto& offChild = createChild(parent, "offChild");
    offChild.setActive(false);
    grand.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(parent.activeInHierarchy());
    grand.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_FALSE(offChild.activeInHierarchy()) << "its own switch is still off";
    // Moving under an inactive object deactivates; moving out again activates.
    auto& shelf = GameObject::create("shelf");
    shelf.setActive(false);
    parent.transform().setParent(&shelf.transform());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.transform().setParent(nullptr);
    EXPECT_TRUE(child.activeInHierarchy());
    expectFresh({&grand, &parent, &child, &offChild, &shelf}, "activation");
}

// Random edits of a small forest, with reads in between that fill the caches.
TEST_F(HierarchyCacheTest, RandomEditsAlwaysReadAsFreshValues) {
    std::mt19937 rng(11);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](std::size_t n) { return std::size_t(std::uniform_int_distribution<int>(0, int(n) - 1)(rng)); };
    std::vector<GameObject*> all;
    for (int i = 0; i < 12; ++i) {
        GameObject& g = GameObject::create("n" + std::to_string(i));
        if (i > 0 && i % 3 != 0) g.transform().setParent(&all[pick(all.size())]->transform(), false);
        all.push_back(&g);
    }
    for (int step = 0; step < 400; ++step) {
        GameObject& g = *all[pick(all.size())];
        Transform& t = g.transform();
        std::string what;
        switch (pick(9)) {
            case 0: t.setLocalPosition(Vec3(uni(-5, 5), uni(-5, 5), uni(-5, 5))), what = "local position"; break;
            case 1: t.setPosition(Vec3(uni(-5, 5), uni(-5, 5), uni(-5, 5))), what = "position"; break;
            case 2: t.setEulerAngles(Vec3(uni(-90, 90), uni(-180, 180), 0)), what = "rotation"; break;
            case 3: t.setLocalScale(Vec3(uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2))), what = "scale"; break;
            case 4: t.rotate(Vec3(0, uni(-30, 30), 0)), what = "rotate"; break;
            case 5: t.translate(Vec3(uni(-1, 1), 0, uni(-1, 1))), what = "translate"; break;
            case 6: {
                Transform* p = pick(4) == 0 ? nullptr : &all[pick(all.size())]->transform();
                t.setParent(p, pick(2) == 0);
                what = "reparent";
                break;
            }
            case 7: g.setActive(!g.activeSelf()), what = "switch"; break;
            default: t.setSiblingIndex(0), what = "sibling order"; break;
        }
        // Read a few values so that some caches are filled before the next edit.
        for (int r = 0; r < 3; ++r) {
            const Transform& rt = all[pick(all.size())]->transform();
            (void)rt.position();
            (void)rt.rotation();
            (void)rt.worldToLocalMatrix();
        }
        if (step % 10 == 0) expectFresh(all, what + " at step " + std::to_string(step));
    }
    expectFresh(all, "the last edit");
}

TEST_F(HierarchyCacheTest, ADestroyedParentLeavesNoStaleFlags) {
    auto& parent = GameObject::create("parent");
    auto& child = createChild(parent, "child");
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    child.transform().setParent(nullptr);
    EXPECT_TRUE(child.activeInHierarchy());
    destroy(parent);
    runFrames(1);
    EXPECT_TRUE(child.activeInHierarchy());
}

// ---------------------------------------------------------------- children's moves

// A reader that keeps the world position of every child of a parent and rereads only the
// children the parent's record names (or all of them when the record says so).
struct ChildReader {
    explicit ChildReader(Transform& p) : parent(&p) {}
    Transform* parent;
    ChildMoves::Cursor cursor;
    std::vector<std::pair<const Transform*, Vec3>> kept;
    int fullReads = 0;

    void read() {
        const bool partial = parent->childMoves().since(cursor, [&](Transform& c) {
            for (auto& k : kept)
                if (k.first == &c) k.second = c.position();
        });
        if (partial) return;
        ++fullReads;
        kept.clear();
        for (Transform* c : parent->children()) kept.emplace_back(c, c->position());
    }
    void expectCurrent(const std::string& step) const {
        ASSERT_EQ(kept.size(), parent->childCount()) << step;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].first, parent->child(i)) << "child " << i << " after " << step;
            EXPECT_EQ(kept[i].second, freshPosition(*parent->child(i))) << "child " << i << " after " << step;
        }
    }
};

TEST_F(HierarchyCacheTest, ChildMovesNameTheMovedChildrenOrAskForAFullRead) {
    auto& pool = GameObject::create("pool");
    std::vector<GameObject*> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(&createChild(pool, "n" + std::to_string(i), Vec3(float(i), 0, 0)));
    ChildMoves::Cursor cursor;
    std::vector<std::string> named;
    auto since = [&] {
        named.clear();
        return pool.transform().childMoves().since(cursor, [&](Transform& t) { named.push_back(t.gameObject().name()); });
    };
    EXPECT_FALSE(since()) << "a fresh cursor reads everything";
    EXPECT_TRUE(since());
    EXPECT_TRUE(named.empty());

    nodes[2]->transform().setLocalPosition(Vec3(9, 0, 0));
    createChild(*nodes[1], "grandchild").transform().setLocalPosition(Vec3(1, 1, 1));
    nodes[1]->transform().child(0)->setLocalPosition(Vec3(2, 2, 2));  // below a child: not a child's move
    EXPECT_TRUE(since());
    EXPECT_EQ(named, (std::vector<std::string>{"n2"}));

    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case wholesale[] = {
        {"the parent moved", [&] { pool.transform().setPosition(Vec3(0, 0, -100)); }},
        {"a child came", [&] { createChild(pool, "n4"); }},
        {"a child left", [&] { nodes[0]->transform().setParent(nullptr); }},
        {"the order changed", [&] { nodes[3]->transform().setSiblingIndex(0); }},
        {"too many moves", [&] {
             for (std::size_t i = 0; i <= ChildMoves::kCapacity; ++i)
                 nodes[1]->transform().setLocalPosition(Vec3(float(i), 0, 0));
         }},
    };
    for (const Case& c : wholesale) {
        c.edit();
        EXPECT_FALSE(since()) << c.what;
        EXPECT_TRUE(named.empty()) << c.what;
        EXPECT_TRUE(since()) << c.what << ": the cursor is current again";
    }

    ChildMoves::Cursor other = cursor;
    auto& elsewhere = GameObject::create("elsewhere");
    EXPECT_FALSE(elsewhere.transform().childMoves().since(other, [](Transform&) {}))
        << "a cursor never matches a record it did not read";
}

// Random edits of a forest whose parents are followed through their records: the kept
// positions always equal fresh ones.
TEST_F(HierarchyCacheTest, ReadersOfChildMovesStayCurrentThroughRandomEdits) {
    std::mt19937 rng(23);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](std::size_t n) { return std::size_t(std::uniform_int_distribution<int>(0, int(n) - 1)(rng)); };
    auto& top = GameObject::create("top");
    std::vector<GameObject*> all{&top};
    for (int i = 1; i < 16; ++i) {
        GameObject& g = createChild(*all[pick(all.size())], "n" + std::to_string(i), Vec3(uni(-3, 3), 0, uni(-3, 3)));
        all.push_back(&g);
    }
    std::vector<ChildReader> readers;
    for (int i = 0; i < 4; ++i) readers.emplace_back(all[std::size_t(i)]->transform());
    for (auto& r : readers) r.read();
    int partialReads = 0;
    for (int step = 0; step < 600; ++step) {
        Transform& t = all[pick(all.size())]->transform();
        std::string what;
        switch (pick(7)) {
            case 0: t.setLocalPosition(Vec3(uni(-5, 5), 0, uni(-5, 5))), what = "local position"; break;
            case 1: t.setPosition(Vec3(uni(-5, 5), uni(-5, 5), uni(-5, 5))), what = "position"; break;
            case 2: t.setEulerAngles(Vec3(0, uni(-180, 180), 0)), what = "rotation"; break;
            case 3: t.setLocalScale(Vec3(uni(0.5f, 2))), what = "scale"; break;
            case 4: {
                Transform* p = &all[pick(all.size())]->transform();
                t.setParent(pick(5) == 0 ? nullptr : p, pick(2) == 0);
                what = "reparent";
                break;
            }
            case 5: t.setSiblingIndex(0), what = "sibling order"; break;
            default: (void)t.position(), what = "a read"; break;
        }
        if (pick(3) == 0) continue;  // several edits between some reads
        for (auto& r : readers) {
            const int before = r.fullReads;
            r.read();
            partialReads += r.fullReads == before ? 1 : 0;
            r.expectCurrent(what + " at step " + std::to_string(step));
        }
    }
    EXPECT_GT(partialReads, 100) << "most reads follow the named moves only";
}

// ---------------------------------------------------------------- component lookup

class Base : public Behaviour {
    HF_BEHAVIOUR(Base, Behaviour)
};
class Derived : public Base {
    HF_BEHAVIOUR(Derived, Base)
};
// A type that does not declare itself: it must still be told apart from its base.
class Undeclared : public Base {};
struct Marker {
    virtual ~Marker() = default;
};
class Marked : public Behaviour, public Marker {
    HF_BEHAVIOUR(Marked, Behaviour)
};

TEST_F(HierarchyCacheTest, ComponentLookupFollowsTheTypeTree) {
    auto& g = GameObject::create("g");
    auto& base = g.addComponent<Base>();
    auto& derived = g.addComponent<Derived>();
    auto& undeclared = g.addComponent<Undeclared>();
    auto& marked = g.addComponent<Marked>();
    g.addComponent<SphereCollider>();
    EXPECT_EQ(g.getComponent<Base>(), &base);
    EXPECT_EQ(g.getComponent<Derived>(), &derived);
    EXPECT_EQ(g.getComponent<Undeclared>(), &undeclared);
    EXPECT_EQ(g.getComponents<Base>().size(), 3u);
    EXPECT_EQ(g.getComponent<Marker>(), static_cast<Marker*>(&marked));
    EXPECT_EQ(g.getComponent<Behaviour>(), &base);
    EXPECT_NE(g.getComponent<Collider>(), nullptr);
    EXPECT_EQ(g.getComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(g.getComponent<Transform>(), &g.transform());
    EXPECT_EQ(g.getComponents<Component>().size(), 6u);

    auto& other = GameObject::create("other");
    other.addComponent<Base>();
    EXPECT_EQ(other.getComponent<Derived>(), nullptr) << "a base is not its derived type";
    EXPECT_EQ(other.getComponent<Undeclared>(), nullptr);
    destroy(&derived);
    runFrames(1);
    EXPECT_EQ(g.getComponent<Derived>(), nullptr);
    EXPECT_EQ(g.getComponents<Base>().size(), 2u);
}

}  // namespace
