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
    for (Transform* t = &transform(); t; t = t->parent())
        if (t->gameObject().marksBody()) return &t->gameObject();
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

namespace {
// Bounds a little wider than the shape, so that the cheap rejection never turns away a pair
// the exact test would accept.
float pad(float v) {
    return 1e-4f * (1.0f + std::fabs(v));
}
void shapeBounds(const WorldShape& w, Vec3& mn, Vec3& mx) {
    if (w.kind == WorldShape::Kind::Box) {
        mn = w.min;
        mx = w.max;
    } else {
        mn = glm::min(w.a, w.b) - Vec3(w.radius);
        mx = glm::max(w.a, w.b) + Vec3(w.radius);
    }
    for (int i = 0; i < 3; ++i) {
        mn[i] -= pad(mn[i]);
        mx[i] += pad(mx[i]);
    }
}
bool pairLess(std::uint64_t ka, std::uint64_t kb, std::uint64_t la, std::uint64_t lb) {
    return ka != la ? ka < la : kb < lb;
}
}  // namespace

bool PhysicsWorld::eligible(const Collider* c) {
    if (!c || !c->gameObject().activeInHierarchy()) return false;
    return eligibleMember(*c);
}

// For the colliders of the engine's list, whose objects are active. One walk up the chain
// answers both whether an object on it is marked for destruction and which one is the body.
bool PhysicsWorld::eligibleMember(const Collider& m) {
    const Collider* c = &m;
    if (c->destroyPending() || !c->enabled()) return false;
    Collider::Cache& k = c->cache_;
    if (k.cleanMarks == detail::g_destroyMarks && k.cleanVersion == detail::g_bodyLinkVersion) return true;
    GameObject* body = nullptr;
    for (const Transform* t = &c->transform(); t; t = t->parent()) {
        GameObject& g = t->gameObject();
        if (g.destroyPending()) return false;
        if (!body && g.marksBody()) body = &g;
    }
    k.body = body;
    k.cleanMarks = detail::g_destroyMarks;
    k.cleanVersion = detail::g_bodyLinkVersion;
    return true;
}

void PhysicsWorld::refresh(Collider& c) {
    Collider::Cache& k = c.cache_;
    const ShapeParams params = c.shapeParams();
    const Transform& t = c.transform();
    if (k.shapeValid && k.stamp == t.worldStamp() && k.params == params) return;
    k.shape = c.worldShape();
    k.params = params;
    k.stamp = t.worldStamp();
    k.shapeValid = true;
    shapeBounds(k.shape, k.boundsMin, k.boundsMax);
}

// The step's buffers are kept between steps; sized ahead for a busy scene, so that a step that
// sees more colliders or contacts than any before it still allocates nothing.
PhysicsWorld::PhysicsWorld() {
    constexpr std::size_t kColliders = 512, kPairs = 128;
    live_.reserve(kColliders);
    order_.reserve(kColliders);
    slots_.reserve(kColliders);
    lastOrder_.reserve(kColliders);
    fresh_.reserve(kColliders);
    for (auto* pairs : {&current_, &next_, &enters_, &exits_}) pairs->reserve(kPairs);
    receivers_.reserve(kPairs);
}

void PhysicsWorld::fixedStep() {
    // Colliders on active objects, in creation order.
    live_.clear();
    Engine::current().activeList(Engine::kColliderList).walk([&](Component& comp) {
        auto* c = static_cast<Collider*>(&comp);
        if (!eligibleMember(*c)) return;
        refresh(*c);
        const Collider::Cache& k = c->cache_;
        live_.push_back({c, k.body, &k.shape, k.boundsMin, k.boundsMax, c->isTrigger});
    });

    next_.clear();
    sweep();
    // The order of the pairs: body side, then the other side, both in creation order (the
    // instance ids grow with creation).
    std::sort(next_.begin(), next_.end(),
              [](const Pair& p, const Pair& q) { return pairLess(p.ka, p.kb, q.ka, q.kb); });

    // Both lists are sorted: one merge finds what ended and what began.
    exits_.clear();
    enters_.clear();
    std::size_t i = 0, j = 0;
    while (i < current_.size() || j < next_.size()) {
        if (j == next_.size() ||
            (i < current_.size() && pairLess(current_[i].ka, current_[i].kb, next_[j].ka, next_[j].kb))) {
            const Pair& p = current_[i++];
            if (eligible(p.a.get()) && eligible(p.b.get())) exits_.push_back(p);
        } else if (i == current_.size() ||
                   pairLess(next_[j].ka, next_[j].kb, current_[i].ka, current_[i].kb)) {
            enters_.push_back(next_[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    std::swap(current_, next_);

    // Handlers may disable or destroy colliders: check again before each call, and drop a pair
    // whose side went away so it can enter again later.
    for (const auto& p : exits_)
        if (eligible(p.a.get()) && eligible(p.b.get())) deliver(p, false);
    for (const auto& p : enters_) {
        if (eligible(p.a.get()) && eligible(p.b.get())) {
            deliver(p, true);
        } else {
            auto at = std::lower_bound(current_.begin(), current_.end(), p, [](const Pair& x, const Pair& y) {
                return pairLess(x.ka, x.kb, y.ka, y.kb);
            });
            if (at != current_.end() && at->ka == p.ka && at->kb == p.kb) current_.erase(at);
        }
    }
    exits_.clear();
    enters_.clear();
}

std::vector<std::pair<Collider*, Collider*>> PhysicsWorld::contacts() const {
    std::vector<std::pair<Collider*, Collider*>> out;
    for (const auto& p : current_)
        if (p.a && p.b) out.emplace_back(p.a.get(), p.b.get());
    return out;
}

void PhysicsWorld::sweep() {
    // The last step's order, minus the colliders that left, then the newcomers; an insertion
    // sort by bounds start then costs little when few moved past each other.
    const std::size_t last = lastOrder_.size();
    slots_.assign(last, -1);
    fresh_.clear();
    for (std::size_t i = 0; i < live_.size(); ++i) {
        const Collider* c = live_[i].collider;
        const std::uint32_t s = c->cache_.sweepSlot;
        if (s < last && lastOrder_[s] == c) slots_[s] = std::int32_t(i);
        else fresh_.push_back(std::uint32_t(i));
    }
    order_.clear();
    for (std::int32_t s : slots_)
        if (s >= 0) order_.push_back(std::uint32_t(s));
    order_.insert(order_.end(), fresh_.begin(), fresh_.end());
    for (std::size_t i = 1; i < order_.size(); ++i) {
        const std::uint32_t v = order_[i];
        const float z = live_[v].boundsMin.z;
        std::size_t k = i;
        while (k > 0 && live_[order_[k - 1]].boundsMin.z > z) {
            order_[k] = order_[k - 1];
            --k;
        }
        order_[k] = v;
    }
    lastOrder_.resize(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Collider* c = live_[order_[i]].collider;
        c->cache_.sweepSlot = std::uint32_t(i);
        lastOrder_[i] = c;
    }

    candidates_ = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const std::uint32_t ia = order_[i];
        const Entry& x = live_[ia];
        for (std::size_t k = i + 1; k < order_.size(); ++k) {
            const std::uint32_t ib = order_[k];
            const Entry& y = live_[ib];
            if (y.boundsMin.z > x.boundsMax.z) break;
            if (!x.body && !y.body) continue;
            if (x.body == y.body) continue;
            if (!x.trigger && !y.trigger) continue;
            if (y.boundsMin.x > x.boundsMax.x || x.boundsMin.x > y.boundsMax.x || y.boundsMin.y > x.boundsMax.y ||
                x.boundsMin.y > y.boundsMax.y)
                continue;
            ++candidates_;
            // The body side first; of two bodies, the one made first.
            const bool xFirst = x.body && (!y.body || ia < ib);
            const Entry& a = xFirst ? x : y;
            const Entry& b = xFirst ? y : x;
            if (!overlaps(*a.shape, *b.shape)) continue;
            next_.push_back({Ref<Collider>(a.collider), Ref<Collider>(b.collider), a.collider->instanceId(),
                             b.collider->instanceId()});
        }
    }
}

void PhysicsWorld::tell(GameObject& target, const Ref<Collider>& other, bool enter) {
    // The receivers are fixed before the first call: a handler may add or remove behaviours.
    receivers_.clear();
    for (const auto& c : target.components())
        if (Behaviour* b = asBehaviour(c.get())) receivers_.emplace_back(b);
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        Behaviour* b = receivers_[i].get();
        Collider* o = other.get();
        if (!b || !o || b->destroyPending() || !b->isActiveAndEnabled()) continue;
        try {
            if (enter)
                b->onTriggerEnter(*o);
            else
                b->onTriggerExit(*o);
        } catch (const std::exception& e) {
            Log::exception(std::string(b->typeName()) + "." + (enter ? "onTriggerEnter" : "onTriggerExit") + ": " +
                           e.what());
        } catch (...) {
            Log::exception(std::string(b->typeName()) + "." + (enter ? "onTriggerEnter" : "onTriggerExit") +
                           ": unknown exception");
        }
    }
    receivers_.clear();
}

void PhysicsWorld::deliver(const Pair& p, bool enter) {
    // Each side's own object, then its body's object when that is another one. A handler of
    // the first side may have taken either collider away, which silences the second side.
    auto side = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* c = self.get();
        if (!eligible(c) || !eligible(other.get())) return;
        Ref<GameObject> own(&c->gameObject());
        GameObject* body = c->attachedBody();
        Ref<GameObject> bodyRef(body != &c->gameObject() ? body : nullptr);
        if (GameObject* g = own.get()) tell(*g, other, enter);
        if (GameObject* g = bodyRef.get()) tell(*g, other, enter);
    };
    side(p.a, p.b);
    side(p.b, p.a);
}

std::uint8_t Collider::engineLists() const { return std::uint8_t(1u << Engine::kColliderList); }

}  // namespace engine
