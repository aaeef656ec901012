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

// What a collider's world shape is made from besides its transform.
struct ShapeParams {
    Vec3 center{0.0f}, size{0.0f};
    float radius = 0, height = 0;
    bool operator==(const ShapeParams&) const = default;
};

class Collider : public Component {
    HF_COMPONENT(Collider, Component)
    Collider();
    std::uint8_t engineLists() const override;

    bool isTrigger = false;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    Transform* parent() const;

    virtual WorldShape worldShape() const = 0;
    virtual ShapeParams shapeParams() const = 0;
    // The object whose Rigidbody or CharacterController carries this collider, or null.
    GameObject* attachedBody() const;

  private:
    friend class PhysicsWorld;
    // The trigger pass keeps the last world shape and body; they are made again only when the
    // transform or the shape's fields changed, or (the body) when a parent link or a body
    // marker changed anywhere.
    struct Cache {
        WorldShape shape;
        Vec3 boundsMin{0.0f}, boundsMax{0.0f};  // a box around the shape, a little wider
        ShapeParams params;
        std::uint64_t stamp = 0;
        // When no object up the chain was found marked for destruction and the body was found
        // (nothing marked, reparented or made a body since then keeps both so).
        std::uint64_t cleanMarks = 0, cleanVersion = 0;
        GameObject* body = nullptr;
        bool shapeValid = false;
        std::uint32_t sweepSlot = ~0u;  // place in the last step's sweep order
    };
    bool enabled_ = true;
    mutable Cache cache_;
};

class BoxCollider : public Collider {
    HF_COMPONENT(BoxCollider, Collider)
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    // The box of the transformed corners.
    WorldShape worldShape() const override;
    ShapeParams shapeParams() const override { return {center, size, 0, 0}; }
};

class SphereCollider : public Collider {
    HF_COMPONENT(SphereCollider, Collider)
    Vec3 center{0.0f};
    float radius = 0.5f;
    // The radius scales with the largest absolute world scale.
    WorldShape worldShape() const override;
    ShapeParams shapeParams() const override { return {center, Vec3(0.0f), radius, 0}; }
};

// Vertical along the local y axis; height includes both caps.
class CapsuleCollider : public Collider {
    HF_COMPONENT(CapsuleCollider, Collider)
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    WorldShape worldShape() const override;
    ShapeParams shapeParams() const override { return {center, Vec3(0.0f), radius, height}; }
};

// A body marker: its colliders (and its children's) take part in trigger contacts.
class Rigidbody : public Component {
    HF_COMPONENT(Rigidbody, Component)
    bool isKinematic = false;
    bool useGravity = true;
    bool engineMarksBody() const override { return true; }
};

// A capsule body that moves by translation only.
class CharacterController : public Collider {
    HF_COMPONENT(CharacterController, Collider)
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    WorldShape worldShape() const override;
    ShapeParams shapeParams() const override { return {center, Vec3(0.0f), radius, height}; }
    bool engineMarksBody() const override { return true; }
    // Moves by the world-space translation; nothing blocks it.
    void move(const Vec3& motion);
};

// The trigger pass, run in every fixed step. A sweep along z over the live colliders' bounds
// finds the candidate pairs; the order of the sweep is kept from step to step, so a scene that
// barely moved is re-sorted in one pass. Shapes are remade only for colliders that moved.
class PhysicsWorld : public Service {
  public:
    PhysicsWorld();
    void add(Collider& c) { Engine::current().track(c, Engine::kColliderList); }
    void fixedStep() override;
    // Pairs overlapping after the last step.
    std::size_t contactCount() const { return current_.size(); }
    // Those pairs, body side first, in the order their events are told.
    std::vector<std::pair<Collider*, Collider*>> contacts() const;
    // Live colliders and candidate pairs of the last step (for tests and benchmarks).
    std::size_t liveCount() const { return live_.size(); }
    std::size_t candidateCount() const { return candidates_; }

  private:
    struct Entry {
        Collider* collider;
        GameObject* body;
        const WorldShape* shape;
        Vec3 boundsMin, boundsMax;
        bool trigger;
    };
    struct Pair {
        Ref<Collider> a, b;  // a is the body side
        std::uint64_t ka, kb;
    };
    static bool eligible(const Collider* c);
    static bool eligibleMember(const Collider& c);
    static void refresh(Collider& c);
    void sweep();
    void deliver(const Pair& p, bool enter);
    void tell(GameObject& target, const Ref<Collider>& other, bool enter);

    std::vector<Entry> live_;           // this step's live colliders, creation order
    std::vector<std::uint32_t> order_;  // live_ indexes by bounds start on z
    std::vector<std::int32_t> slots_;   // last order's places, filled with live_ indexes
    std::vector<const Collider*> lastOrder_;
    std::vector<std::uint32_t> fresh_;
    std::vector<Pair> current_, next_, enters_, exits_;
    std::vector<Ref<Behaviour>> receivers_;
    std::size_t candidates_ = 0;
};

}  // namespace engine
