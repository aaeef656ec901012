#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {

float dot(const Vec3& a, const Vec3& b) {
    return glm::dot(a, b);
}

float sqrDistancePointBox(const Vec3& p, const Vec3& mn, const Vec3& mx) {
    float d = 0;
    for (int i = 0; i < 3; ++i) {
        float v = p[i] < mn[i] ? mn[i] - p[i] : p[i] > mx[i] ? p[i] - mx[i] : 0.0f;
        d += v * v;
    }
    return d;
}

// The squared distance from a point of the segment to the box is convex along the segment,
// so a ternary search finds its minimum.
float sqrDistanceSegmentBox(const Vec3& a, const Vec3& b, const Vec3& mn, const Vec3& mx) {
    if (a == b) return sqrDistancePointBox(a, mn, mx);
    float lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (sqrDistancePointBox(a + (b - a) * m1, mn, mx) <= sqrDistancePointBox(a + (b - a) * m2, mn, mx))
            hi = m2;
        else
            lo = m1;
    }
    float best = sqrDistancePointBox(a + (b - a) * ((lo + hi) / 2), mn, mx);
    return std::min({best, sqrDistancePointBox(a, mn, mx), sqrDistancePointBox(b, mn, mx)});
}

// Closest points of segments p1q1 and p2q2.
float sqrDistanceSegments(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    float s = 0, t = 0;
    constexpr float kEps = 1e-12f;
    if (a <= kEps && e <= kEps) {
        // Both are points.
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = dot(d1, d2), denom = a * e - b * b;
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return dot(diff, diff);
}

float maxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

WorldShape capsuleShape(const Transform& tr, const Vec3& center, float radius, float height) {
    const Vec3 s = tr.lossyScale();
    WorldShape w;
    w.kind = WorldShape::Kind::Capsule;
    w.radius = radius * maxAbs(s.x, s.z);
    const float half = std::max(0.0f, height * std::fabs(s.y) * 0.5f - w.radius);
    const Vec3 c = tr.transformPoint(center);
    const Vec3 up = tr.rotation() * Vec3(0, 1, 0);
    w.a = c - up * half;
    w.b = c + up * half;
    return w;
}

bool destroyPendingInChain(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().destroyPending()) return true;
    return false;
}

}  // namespace

bool overlaps(const WorldShape& s, const WorldShape& t) {
    using K = WorldShape::Kind;
    if (s.kind == K::Box && t.kind == K::Box) {
        for (int i = 0; i < 3; ++i)
            if (s.max[i] < t.min[i] || t.max[i] < s.min[i]) return false;
        return true;
    }
    if (s.kind == K::Box) return overlaps(t, s);
    if (t.kind == K::Box) return sqrDistanceSegmentBox(s.a, s.b, t.min, t.max) <= s.radius * s.radius;
    const float r = s.radius + t.radius;
    return sqrDistanceSegments(s.a, s.b, t.a, t.b) <= r * r;
}

// ---------------------------------------------------------------- colliders

Collider::Collider() {
    Engine::current().service<PhysicsWorld>().add(*this);
}

Transform* Collider::parent() const {
    return transform().parent();
}

GameObject* Collider::attachedBody() const {
    for (Transform* t = &transform(); t; t = t->parent()) {
        GameObject& g = t->gameObject();
        if (g.getComponent<Rigidbody>() || g.getComponent<CharacterController>()) return &g;
    }
    return nullptr;
}

WorldShape BoxCollider::worldShape() const {
    const Mat4 m = transform().localToWorldMatrix();
    const Vec3 h = size * 0.5f;
    WorldShape w;
    w.kind = WorldShape::Kind::Box;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner = center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        const Vec3 p = Vec3(m * Vec4(corner, 1.0f));
        w.min = i == 0 ? p : glm::min(w.min, p);
        w.max = i == 0 ? p : glm::max(w.max, p);
    }
    return w;
}

WorldShape SphereCollider::worldShape() const {
    const Vec3 s = transform().lossyScale();
    WorldShape w;
    w.kind = WorldShape::Kind::Capsule;
    w.a = w.b = transform().transformPoint(center);
    w.radius = radius * std::max(std::fabs(s.x), maxAbs(s.y, s.z));
    return w;
}

WorldShape CapsuleCollider::worldShape() const {
    return capsuleShape(transform(), center, radius, height);
}

WorldShape CharacterController::worldShape() const {
    return capsuleShape(transform(), center, radius, height);
}

void CharacterController::move(const Vec3& motion) {
    transform().setPosition(transform().position() + motion);
}

// ---------------------------------------------------------------- the trigger pass

bool PhysicsWorld::eligible(const Collider* c) {
    return c && !c->destroyPending() && c->enabled() && c->gameObject().activeInHierarchy() &&
           !destroyPendingInChain(c->gameObject());
}

bool PhysicsWorld::has(const std::vector<Pair>& set, const Pair& p) {
    for (const auto& q : set)
        if (q.ka == p.ka && q.kb == p.kb) return true;
    return false;
}

void PhysicsWorld::fixedStep() {
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r; });
    live_.clear();
    for (const auto& r : colliders_) {
        Collider* c = r.get();
        if (!eligible(c)) continue;
        live_.push_back({c, c->attachedBody(), c->worldShape()});
    }

    next_.clear();
    for (std::size_t i = 0; i < live_.size(); ++i) {
        const Entry& a = live_[i];
        if (!a.body) continue;
        for (std::size_t j = 0; j < live_.size(); ++j) {
            const Entry& b = live_[j];
            if (j == i || b.body == a.body) continue;
            if (b.body && j < i) continue;  // tested from b's side already
            if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
            if (!overlaps(a.shape, b.shape)) continue;
            next_.push_back({Ref<Collider>(a.collider), Ref<Collider>(b.collider), a.collider->instanceId(),
                             b.collider->instanceId()});
        }
    }

    exits_.clear();
    enters_.clear();
    for (const auto& p : current_)
        if (!has(next_, p) && eligible(p.a.get()) && eligible(p.b.get())) exits_.push_back(p);
    for (const auto& p : next_)
        if (!has(current_, p)) enters_.push_back(p);
    std::swap(current_, next_);

    // Handlers may disable or destroy colliders: check again before each call, and drop a pair
    // whose side went away so it can enter again later.
    for (const auto& p : exits_)
        if (eligible(p.a.get()) && eligible(p.b.get())) deliver(p, false);
    for (const auto& p : enters_) {
        if (eligible(p.a.get()) && eligible(p.b.get())) {
            deliver(p, true);
        } else {
            std::erase_if(current_, [&](const Pair& q) { return q.ka == p.ka && q.kb == p.kb; });
        }
    }
}

void PhysicsWorld::deliver(const Pair& p, bool enter) {
    const char* hook = enter ? "onTriggerEnter" : "onTriggerExit";
    auto tell = [&](GameObject& target, const Ref<Collider>& other) {
        std::vector<Ref<Behaviour>> receivers;
        for (Behaviour* b : target.behaviours()) receivers.emplace_back(b);
        for (const auto& r : receivers) {
            Behaviour* b = r.get();
            Collider* o = other.get();
            if (!b || !o || b->destroyPending() || !b->isActiveAndEnabled()) continue;
            try {
                if (enter)
                    b->onTriggerEnter(*o);
                else
                    b->onTriggerExit(*o);
            } catch (const std::exception& e) {
                Log::exception(std::string(b->typeName()) + "." + hook + ": " + e.what());
            } catch (...) {
                Log::exception(std::string(b->typeName()) + "." + hook + ": unknown exception");
            }
        }
    };
    // Each side's own object, then its body's object when that is another one. A handler of
    // the first side may have taken either collider away, which silences the second side.
    auto side = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* c = self.get();
        if (!eligible(c) || !eligible(other.get())) return;
        Ref<GameObject> own(&c->gameObject());
        GameObject* body = c->attachedBody();
        Ref<GameObject> bodyRef(body != &c->gameObject() ? body : nullptr);
        if (GameObject* g = own.get()) tell(*g, other);
        if (GameObject* g = bodyRef.get()) tell(*g, other);
    };
    side(p.a, p.b);
    side(p.b, p.a);
}

}  // namespace engine
