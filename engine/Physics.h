#pragma once
// Trigger contacts with simple shapes. There is no collision response and no ray casting: each
// fixed step finds which collider pairs overlap and tells both sides' behaviours when a pair
// starts or stops overlapping.
//
// A pair counts when one side belongs to a body (its object or an ancestor carries a Rigidbody
// or a CharacterController), the two sides are not on the same body, and at least one side is
// a trigger. A collider that is disabled, deactivated or destroyed leaves its pairs silently
// (no exit) and enters again when it comes back.
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace engine {

// A collider's shape in world space: an axis-aligned box, or a capsule (a segment swept by a
// radius; a sphere is a capsule of zero length).
struct WorldShape {
    enum class Kind { Box, Capsule };
    Kind kind = Kind::Capsule;
    Vec3 min{0.0f}, max{0.0f};  // box
    Vec3 a{0.0f}, b{0.0f};      // capsule segment
    float radius = 0;
};

bool overlaps(const WorldShape& s, const WorldShape& t);

class Collider : public Component {
    HF_COMPONENT(Collider, Component)
    Collider();

    bool isTrigger = false;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    Transform* parent() const;

    virtual WorldShape worldShape() const = 0;
    // The object whose Rigidbody or CharacterController carries this collider, or null.
    GameObject* attachedBody() const;

  private:
    bool enabled_ = true;
};

class BoxCollider : public Collider {
    HF_COMPONENT(BoxCollider, Collider)
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    // The box of the transformed corners.
    WorldShape worldShape() const override;
};

class SphereCollider : public Collider {
    HF_COMPONENT(SphereCollider, Collider)
    Vec3 center{0.0f};
    float radius = 0.5f;
    // The radius scales with the largest absolute world scale.
    WorldShape worldShape() const override;
};

// Vertical along the local y axis; height includes both caps.
class CapsuleCollider : public Collider {
    HF_COMPONENT(CapsuleCollider, Collider)
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    WorldShape worldShape() const override;
};

// A body marker: its colliders (and its children's) take part in trigger contacts.
class Rigidbody : public Component {
    HF_COMPONENT(Rigidbody, Component)
    bool isKinematic = false;
    bool useGravity = true;
};

// A capsule body that moves by translation only.
class CharacterController : public Collider {
    HF_COMPONENT(CharacterController, Collider)
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    WorldShape worldShape() const override;
    // Moves by the world-space translation; nothing blocks it.
    void move(const Vec3& motion);
};

// The trigger pass, run in every fixed step.
class PhysicsWorld : public Service {
  public:
    void add(Collider& c) { colliders_.emplace_back(&c); }
    void fixedStep() override;
    // Pairs overlapping after the last step.
    std::size_t contactCount() const { return current_.size(); }

  private:
    struct Entry {
        Collider* collider;
        GameObject* body;
        WorldShape shape;
    };
    struct Pair {
        Ref<Collider> a, b;  // a is the body side
        std::uint64_t ka, kb;
    };
    static bool eligible(const Collider* c);
    static bool has(const std::vector<Pair>& set, const Pair& p);
    void deliver(const Pair& p, bool enter);

    std::vector<Ref<Collider>> colliders_;  // creation order
    std::vector<Entry> live_;
    std::vector<Pair> current_, next_, enters_, exits_;
};

}  // namespace engine
