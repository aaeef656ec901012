/*
 * Implements objects, their components and their transforms on top of Engine::current(), which
 * does the scheduling, tracking and destruction. A GameObject owns its components and derives its
 * active state from its own flag and its parent's state. A Transform stores local values and
 * computes world values on demand, with bits in valid_ telling which are current; a change clears
 * them down the subtree. Reparenting joins the two: it relinks the transforms, drops the caches,
 * refreshes the active flags and then tells the engine.
 */
#include "engine/Object.h"

#include <algorithm>
#include <charconv>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

// ---------------------------------------------------------------- method arguments

namespace detail {
std::string argAsString(const MethodArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) {
        // The shortest form of a float fits easily in 32 characters, so the error code can be
        // ignored: 0.5 becomes "0.5".
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        (void)ec;
        // to_chars writes no terminating zero, so the end pointer gives the length.
        return std::string(buf, p);
    }
    return {};
}
int argAsInt(const MethodArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2. The value must fit in an int.
    if (auto* f = std::get_if<float>(&a)) return int(*f);
    if (auto* s = std::get_if<std::string>(&a)) {
        int v = 0;
        // Reads a leading number and ignores the rest: "12abc" gives 12. Text that does not start
        // with a number, or one too large for an int, leaves 0.
        std::from_chars(s->data(), s->data() + s->size(), v);
        return v;
    }
    return 0;
}
float argAsFloat(const MethodArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return float(*i);
    if (auto* s = std::get_if<std::string>(&a)) {
        float v = 0;
        // As for int, the leading number counts: "1.5s" gives 1.5 and "abc" gives 0.
        std::from_chars(s->data(), s->data() + s->size(), v);
        return v;
    }
    return 0;
}
}  // namespace detail

// ---------------------------------------------------------------- Component

const std::string& Component::name() const { return go_->name(); }
const std::string& Component::tag() const { return go_->tag(); }
bool Component::compareTag(std::string_view t) const { return go_->compareTag(t); }
void Component::registerAnimated() {
    // The flag keeps a component from being tracked twice in the animated list.
    if (animated_) return;
    animated_ = true;
    Engine::current().track(*this, Engine::kAnimatedList);
}

// ---------------------------------------------------------------- Behaviour

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Set before the engine is told, so code run by the callback already sees the new state.
    enabled_ = on;
    Engine::current().onBehaviourEnabledChanged(*this);
}


// The result says whether the method was found, not whether it succeeded: a std::exception from it
// is logged and the call still returns true. Other thrown types pass through to the caller.
bool Behaviour::callMethod(std::string_view name, const MethodArg& arg) {
    const MethodInvoker* m = findMethod(name);
    if (!m) {
        Log::error(std::string(typeName()) + " has no method " + std::string(name));
        return false;
    }
    try {
        m->call(*this, arg);
    } catch (const std::exception& e) {
        Log::exception(std::string(typeName()) + "." + std::string(name) + ": " + e.what());
    }
    return true;
}

// The last argument is the repeat rate, and 0 goes with a single call.
void Behaviour::invoke(std::string_view method, float delay) { Engine::current().scheduleInvoke(*this, method, delay, 0); }
void Behaviour::invokeRepeating(std::string_view method, float delay, float rate) {
    Engine::current().scheduleInvoke(*this, method, delay, rate);
}
// Sends an empty name, so cancelInvoke("") and cancelInvoke() make the same engine call.
// isInvoking works the same way.
void Behaviour::cancelInvoke() { Engine::current().cancelInvoke(*this, {}); }
void Behaviour::cancelInvoke(std::string_view method) { Engine::current().cancelInvoke(*this, method); }
bool Behaviour::isInvoking(std::string_view method) const { return Engine::current().isInvoking(*this, method); }
bool Behaviour::isInvoking() const { return Engine::current().isInvoking(*this, {}); }

RoutineId Behaviour::startRoutine(Routine routine, std::string_view name) {
    return Engine::current().startRoutine(*this, std::move(routine), name);
}
void Behaviour::stopRoutine(RoutineId id) { Engine::current().stopRoutine(id); }
void Behaviour::stopAllRoutines() { Engine::current().stopRoutines(*this); }
std::size_t Behaviour::runningRoutines() const { return Engine::current().routineCount(*this); }

// ---------------------------------------------------------------- GameObject

GameObject& GameObject::create(std::string name) { return Engine::current().createObject(std::move(name)); }

// Recomputes whether this object is active, which needs its own flag and an active parent. A child
// of an inactive parent keeps its own flag, so it comes back by itself when the parent does.
void GameObject::refreshActive() {
    const Transform* p = transform_->parent_;
    const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the subtree below follows this one
    // Must be stored before the children are visited, because each child reads its parent's flag.
    activeInHierarchy_ = now;
    Engine::current().onObjectActiveChanged(*this);
    // Stops below any child whose state does not change. The child list must not change while this
    // loop runs.
    for (Transform* ch : transform_->children_) ch->gameObject().refreshActive();
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // Under an inactive parent the flag is only remembered: the hierarchy state stays false and
    // the engine hears nothing.
    bool parentActive = !transform_->parent_ || transform_->parent_->gameObject().activeInHierarchy();
    activeSelf_ = on;
    refreshActive();
    // Sent once, for the object that was switched, after the whole subtree has its new flags.
    // onObjectActiveChanged, by contrast, runs for each object whose state changed.
    if (parentActive) Engine::current().onActivationChanged(*this, on);
}

// Takes ownership of the component. The back pointers are set before onComponentAdded, so the
// engine can already use name() and the like on it.
void GameObject::attach(std::unique_ptr<Component> c) {
    if (c->engineMarksBody()) {
        ++bodyMarkers_;
        ++detail::g_bodyLinkVersion;
    }
    ++detail::g_componentVersion;
    c->go_ = this;
    c->tr_ = transform_;
    // Taken before the move, which leaves c null. The component itself stays where it is on the
    // heap, so the reference holds even if the list grows.
    Component& ref = *c;
    components_.push_back(std::move(c));
    Engine::current().onComponentAdded(ref);
}

std::vector<Behaviour*> GameObject::behaviours() const { return getComponents<Behaviour>(); }

// Calls the method on each behaviour of this object that has it, whether or not that behaviour is
// enabled. Children are not visited.
bool GameObject::sendMessage(std::string_view method, const MethodArg& arg, bool requireReceiver) {
    bool any = false;
    // By index over the components there were at the call (a receiver may add components).
    const std::size_t n = components_.size();
    // The second test covers a receiver that removes components during the call.
    for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
        Behaviour* b = componentAs<Behaviour>(components_[i].get());
        // Asked first because callMethod would log an error for every behaviour that lacks the
        // method.
        if (!b || !b->findMethod(method)) continue;
        any = true;
        b->callMethod(method, arg);
    }
    if (!any && requireReceiver) Log::error("SendMessage " + std::string(method) + " has no receiver! (" + name_ + ")");
    return any;
}

void GameObject::dontDestroyOnLoad() {
    // The mark goes on the root, so calling this on a child keeps its entire tree.
    transform_->root().gameObject().persistent_ = true;
    for (GameObject* g : Engine::current().objects())
        if (&g->transform().root() == &transform_->root()) g->sceneGen_ = 0;
}

// root() is not const but only walks up the parent links. The answer comes from the current root,
// so reparenting can change it.
bool GameObject::persistent() const { return const_cast<Transform*>(transform_)->root().gameObject().persistent_; }

// Returns the first active match in the engine's object order, or null. "Door" matches an object
// at any depth, "/Door" only a root.
GameObject* GameObject::find(std::string_view path) {
    Engine& e = Engine::current();
    bool rooted = !path.empty() && path.front() == '/';
    if (rooted) path.remove_prefix(1);
    auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (GameObject* g : e.objects()) {
            if (rooted && g->transform().parent()) continue;
            if (g->name() == path && g->activeInHierarchy()) return g;
        }
        return nullptr;
    }
    // A path: its first segment names a root object (or, failing that, any object).
    std::string_view head = path.substr(0, slash), rest = path.substr(slash + 1);
    // The first pass accepts only roots as the head, the second any object. For "Car/Wheel", a Car
    // without an active Wheel is passed over and the next Car is tried.
    for (int pass = 0; pass < 2; ++pass) {
        for (GameObject* g : e.objects()) {
            if (pass == 0 && g->transform().parent()) continue;
            // A leading slash demands a root, so the second pass is not made.
            if (pass == 1 && rooted) break;
            if (g->name() != head || !g->activeInHierarchy()) continue;
            Transform* t = g->transform().find(rest);
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
    }
    return nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    for (GameObject* g : Engine::current().objects())
        if (g->tag_ == tag && g->activeInHierarchy()) return g;
    return nullptr;
}

// Inactive objects are left out, as in findWithTag. The result is empty when nothing matches.
std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* g : Engine::current().objects())
        if (g->tag_ == tag && g->activeInHierarchy()) out.push_back(g);
    return out;
}

GameObject& createChild(GameObject& parent, std::string name, const Vec3& localPosition) {
    GameObject& g = GameObject::create(std::move(name));
    // With keepWorld false the position set next is relative to the parent.
    g.transform().setParent(&parent.transform(), false);
    g.transform().setLocalPosition(localPosition);
    return g;
}

// A null object is ignored, so callers need not test first.
void destroy(GameObject* obj, float delay) {
    if (obj) Engine::current().destroy(obj, delay);
}
void destroy(Component* c, float delay) {
    if (c) Engine::current().destroy(c, delay);
}

// ---------------------------------------------------------------- Transform

namespace {
// One counter for all transforms, so a new stamp is never equal to an earlier one of any
// transform.
std::uint64_t g_transformStamp = 0;
}

// Epochs are unique over every record, so a cursor never matches a record it did not read.
void ChildMoves::all() {
    static std::uint64_t epochs = 0;
    epoch_ = ++epochs;
}

const ChildMoves& Transform::childMoves() {
    // Created when first asked for. Until then invalidate skips the logging for this parent, so
    // transforms nobody watches pay nothing.
    if (!childMoves_) childMoves_.reset(new ChildMoves());
    return *childMoves_;
}

// Called after a change to this transform's own local values or parent. The stamp always moves
// here, even with no cache to drop, while invalidateTree moves it only for descendants that held
// one.
void Transform::invalidate() {
    stamp_ = ++g_transformStamp;
    if (parent_ && parent_->childMoves_) parent_->childMoves_->log(this);
    childrenChanged();
    if (valid_ == 0) return;  // nothing below holds a cache either
    valid_ = 0;
    for (Transform* c : children_) c->invalidateTree();
}

void Transform::invalidateTree() {
    childrenChanged();
    if (valid_ == 0) return;
    stamp_ = ++g_transformStamp;
    valid_ = 0;
    for (Transform* c : children_) c->invalidateTree();
}

// Each world value is computed exactly as the uncached chain would compute it, so cached and
// fresh reads agree to the bit.
const Mat4& Transform::worldMatrix() const {
    if (!(valid_ & kMatrix)) {
        // Scale first, then rotation, then translation. With a parent at x = 10 and scale 2, a
        // child at local x = 3 lands at 10 + 2 * 3 = 16.
        Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
        worldMatrix_ = parent_ ? parent_->worldMatrix() * local : local;
        valid_ |= kMatrix;
    }
    return worldMatrix_;
}
const Mat4& Transform::worldInverse() const {
    if (!(valid_ & kInverse)) {
        // Needs a nonzero scale on each axis here and in all ancestors, since a flattened matrix
        // has no inverse.
        worldInverse_ = glm::inverse(worldMatrix());
        valid_ |= kInverse;
    }
    return worldInverse_;
}

// A root marks its reads too: a child's cache is only ever current while its parent's is, which
// lets a change stop at a subtree that holds no cache.
void Transform::computePosition() const {
    // Requires a parent. Reading the parent's matrix also marks the parent's cache, which keeps
    // the rule above.
    worldPosition_ = Vec3(parent_->worldMatrix() * Vec4(localPosition_, 1.0f));
    valid_ |= kPosition;
}
void Transform::setPosition(const Vec3& p) {
    // Turns the world point into the parent's space: under a parent at x = 10 with scale 2, world
    // x = 16 is stored as 3.
    localPosition_ = parent_ ? Vec3(parent_->worldInverse() * Vec4(p, 1.0f)) : p;
    invalidate();
}
Quat Transform::rotation() const {
    if (!parent_) {
        valid_ |= kRotation;
        return localRotation_;
    }
    if (!(valid_ & kRotation)) {
        worldRotation_ = parent_->rotation() * localRotation_;
        valid_ |= kRotation;
    }
    return worldRotation_;
}
void Transform::setRotation(const Quat& q) {
    // Removes the parent's rotation from the left, the reverse of how rotation() combines them.
    // Normalising keeps rounding errors from building up over repeated calls.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    invalidate();
}
Vec3 Transform::lossyScale() const {
    if (!parent_) {
        valid_ |= kScale;
        return localScale_;
    }
    if (!(valid_ & kScale)) {
        // Multiplies axis by axis and leaves rotation out, so under a rotated, unevenly scaled
        // parent it is only an approximation.
        worldScale_ = parent_->lossyScale() * localScale_;
        valid_ |= kScale;
    }
    return worldScale_;
}

void Transform::translate(const Vec3& v, Space space) {
    // In Self space the step follows the object's own axes but not its scale: a step of 1 is one
    // world unit.
    setPosition(position() + (space == Space::Self ? rotation() * v : v));
}
void Transform::rotate(const Vec3& euler, Space space) {
    Quat q = math::fromEuler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(glm::normalize(localRotation_ * q));
    else setRotation(glm::normalize(q * rotation()));
}
void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) > 0) setRotation(math::lookRotation(d, worldUp));
}
Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(worldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldInverse() * Vec4(p, 1.0f)); }
// Applies rotation only, so unlike transformPoint it ignores position and scale and keeps the
// length.
Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

// Without keepWorld the local values stay as they are and the world pose follows the new parent.
// Passing null makes the object a root.
void Transform::setParent(Transform* p, bool keepWorld) {
    if (p == parent_ || p == this) return;
    for (Transform* t = p; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    bool wasActive = gameObject().activeInHierarchy();
    // The world pose must be read while the old parent is still linked.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_->childrenChanged();
    }
    parent_ = p;
    if (p) {
        // Room for a few children from the first: a pooled object that carries its model and,
        // now and then, a collider riding on it never grows its list in a frame.
        if (p->children_.capacity() == 0) p->children_.reserve(4);
        p->children_.push_back(this);
        p->childrenChanged();
    }
    ++detail::g_bodyLinkVersion;
    // Comes after the relinking, so the new parent's record logs the move and no cache from the
    // old chain is used below.
    invalidate();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1.0f);
        // Divides out the parent's scale: a world scale of 6 under a parent of 2 gives a local 3.
        // Where the parent's scale is 0, the world value is stored to avoid dividing by zero.
        setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // A reparented object keeps or changes its scene membership with its new root.
    GameObject& me = gameObject();
    // An object detached to become a root keeps the value it had.
    if (p) me.sceneGen_ = p->gameObject().sceneGen_;
    me.refreshActive();
    bool nowActive = me.activeInHierarchy();
    if (wasActive != nowActive) Engine::current().onActivationChanged(me, nowActive);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Follows child names down from this transform and returns this transform for an empty path.
// Inactive children match too.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skips empty segments, so "a//b" and "a/b/" work like "a/b" and "a/b".
        if (seg.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* ch : cur->children_)
            if (ch->gameObject().name() == seg) {
                // Only the first child of that name is followed. If the rest of the path is
                // missing below it, siblings with the same name are not tried.
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

// Counts the transform itself, so t.isChildOf(t) is true.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::siblingIndex() const {
    // Roots have no parent list, so their index is their place among the roots in the engine's
    // object order.
    if (!parent_) {
        int i = 0;
        for (GameObject* g : Engine::current().objects()) {
            if (g->transform().parent_) continue;
            if (&g->transform() == this) return i;
            ++i;
        }
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    std::erase(c, this);
    // Clamped after this child is taken out: among 4 children, index 10 becomes 3, the last place.
    index = std::clamp(index, 0, int(c.size()));
    c.insert(c.begin() + index, this);
    // Order affects no world value, so the caches stay and only the child list is reported as
    // changed.
    parent_->childrenChanged();
}

}  // namespace engine
