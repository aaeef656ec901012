#pragma once
// Scene objects, components, behaviours and weak references.
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Methods.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider;
class Routine;

// Base of everything a Ref can point at. The life token dies with the object, which
// happens at the end of the frame in which it was destroyed.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<const void> lifeToken() const { return life_; }
    bool destroyPending() const { return destroyPending_; }
    std::uint64_t instanceId() const { return id_; }

protected:
    friend class Engine;
    std::shared_ptr<const int> life_;
    bool destroyPending_ = false;
    std::uint64_t id_;
};

// Weak handle: reads as null once the object is gone.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p) life_ = static_cast<const Object*>(p)->lifeToken();
    }
    Ref(T& p) : Ref(&p) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return life_.expired() ? nullptr : p_; }
    T* operator->() const {
        T* g = get();
        assert(g && "dereferencing a dead Ref");
        return g;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() {
        p_ = nullptr;
        life_.reset();
    }
    template <typename U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* p_ = nullptr;
    std::weak_ptr<const void> life_;
};

namespace detail {
// Each concrete component type gets a small id when its first instance is added; a lookup
// answers "is this component a T" once per (id, T) and keeps the answer.
inline std::uint32_t g_nextComponentTypeId = 1;
template <typename T>
inline std::uint32_t g_componentTypeId = 0;
// Answers by component type id: 0 not known yet, 1 no, 2 yes. Fixed storage, so a first
// look-up never allocates; ids past it are answered by a cast each time.
inline constexpr std::uint32_t kMaxComponentTypes = 1024;
template <typename T>
inline std::array<unsigned char, kMaxComponentTypes> g_isA{};
template <typename T>
std::uint32_t componentTypeId() {
    std::uint32_t& id = g_componentTypeId<T>;
    if (id == 0) id = g_nextComponentTypeId++;
    return id;
}
// Bumped whenever a parent link changes, or a component that makes its object a body
// (Component::engineMarksBody) is added or removed, anywhere.
inline std::uint64_t g_bodyLinkVersion = 1;
// Bumped whenever a component is added or removed anywhere.
inline std::uint64_t g_componentVersion = 1;
// Bumped whenever an object is marked for destruction (a component's own mark does not count).
inline std::uint64_t g_destroyMarks = 1;
}  // namespace detail

class Component : public Object {
public:
    virtual std::string_view typeName() const = 0;
    // The id of the component's own (most derived) type.
    std::uint32_t typeId() const { return typeId_; }
    bool isBehaviour() const { return isBehaviour_; }
    template <typename T>
    bool is() const;
    // Changes whenever any object gains or loses a component.
    static std::uint64_t componentVersion() { return detail::g_componentVersion; }

    GameObject& gameObject() const { return *go_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;

    template <typename T>
    T* getComponent() const;
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* getComponentInParent() const;

    std::uint64_t componentSeq() const { return seq_; }

    // Engine-internal: the engine's per-frame lists (a bit per Engine::ActiveListId) that a
    // component of this kind may join while it lives.
    virtual std::uint8_t engineLists() const { return 0; }
    // Engine-internal: the object carrying this component is a body for the trigger pass.
    virtual bool engineMarksBody() const { return false; }
    // Engine-internal: recorded components that advance in the animation phase.
    virtual void engineAnimate(float scaledDt, float unscaledDt) {
        (void)scaledDt;
        (void)unscaledDt;
    }

protected:
    // Makes engineAnimate run every animation phase while the object is active.
    void registerAnimated();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* go_ = nullptr;
    Transform* tr_ = nullptr;  // its object's, which never changes
    std::uint64_t seq_ = 0;
    std::uint32_t typeId_ = 0;
    bool isBehaviour_ = false;
    bool animated_ = false;
    std::uint8_t tracked_ = 0;  // the engine's active lists this component belongs to
};

template <typename T>
bool Component::is() const {
    if constexpr (std::is_same_v<T, Component>) {
        return true;
    } else {
        if (typeId_ >= detail::kMaxComponentTypes) return dynamic_cast<const T*>(this) != nullptr;
        unsigned char& known = detail::g_isA<T>[typeId_];
        if (known == 0) known = dynamic_cast<const T*>(this) != nullptr ? 2 : 1;
        return known == 2;
    }
}

// The component as a T, or null; the cast itself is decided once per type.
template <typename T>
T* componentAs(Component* c) {
    if (!c || !c->is<T>()) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);
}

using RoutineId = std::uint64_t;

// Where a behaviour runs in a phase: type priority, object creation, component order.
struct ExecKey {
    int priority = 0;
    std::uint64_t object = 0, component = 0;
    friend bool operator<(const ExecKey& a, const ExecKey& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.object != b.object) return a.object < b.object;
        return a.component < b.component;
    }
};

class Behaviour : public Component {
public:
    std::string_view typeName() const override { return "Behaviour"; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks. The every-frame ones left as they are here tell the engine, on their
    // first call, that this behaviour has none, and are not called again; an override has no
    // need to call them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() { lacks_ |= kLacksUpdate; }
    virtual void lateUpdate() { lacks_ |= kLacksLateUpdate; }
    virtual void fixedUpdate() { lacks_ |= kLacksFixedUpdate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    virtual void onApplicationPause(bool paused) { (void)paused; }
    virtual void onApplicationFocus(bool focused) { (void)focused; }
    virtual void onPreRender() {}
    virtual void onPostRender() {}
    virtual void onBecameVisible() {}

    // Calls by name (see Methods.h).
    virtual const MethodInvoker* findMethod(std::string_view name) const {
        (void)name;
        return nullptr;
    }
    bool hasMethod(std::string_view name) const { return findMethod(name) != nullptr; }
    // Calls a method from the table now; false (and an error line) when it has none.
    bool callMethod(std::string_view name, const MethodArg& arg = {});

    // Timed calls, in scaled time. They run while the object is inactive and are dropped
    // when it is destroyed. A delay of 0 runs on the next frame.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;
    bool isInvoking() const;

    // Routines run until they end, are stopped, or the object is deactivated or destroyed.
    RoutineId startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    std::size_t runningRoutines() const;

    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

private:
    friend class Engine;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;   // waits for its first start
    bool startWaiting_ = false;  // in the engine's list of starts that can run (active, enabled)
    bool startDeferred_ = false; // queued during the start phase: joins that list after it
    bool enableCalled_ = false;  // onEnable ran and onDisable has not
    bool inRunning_ = false;     // in the engine's list of started, enabled behaviours
    std::uint8_t runningHooks_ = 0;  // which of the engine's per-hook lists hold it
    enum : std::uint8_t { kLacksUpdate = 1, kLacksLateUpdate = 2, kLacksFixedUpdate = 4 };
    std::uint8_t lacks_ = 0;
    int priority_ = 0;
    ExecKey runningKey_;
    std::uint64_t startSeq_ = 0;  // queueing order of the first start
};

// The component as a behaviour, or null.
inline Behaviour* asBehaviour(Component* c) {
    return c && c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
}

enum class Space { Self, World };

// A parent's record of which direct children moved, for readers that follow many children (a
// pool) and revisit only those that moved. Kept once a reader asks for it.
class ChildMoves {
public:
    static constexpr std::size_t kCapacity = 256;
    // A reader's place in the record; a fresh one reads everything first.
    struct Cursor {
        std::uint64_t epoch = 0, moves = 0;
    };
    // Calls moved(Transform&) for each child whose world placement may have changed since the
    // cursor (a child may come more than once) and answers true. Answers false, calling
    // nothing, when the reader must look at every child instead: on its first read, after the
    // children changed, after the parent (or an ancestor) moved, or after too many moves.
    template <typename F>
    bool since(Cursor& c, F&& moved) const {
        const bool partial = c.epoch == epoch_ && moves_ - c.moves <= kCapacity;
        if (partial)
            for (std::uint64_t i = c.moves; i < moves_; ++i) moved(*ring_[i % kCapacity]);
        c.epoch = epoch_;
        c.moves = moves_;
        return partial;
    }

private:
    friend class Transform;
    ChildMoves() { all(); }
    void log(Transform* child) { ring_[moves_++ % kCapacity] = child; }
    void all();

    std::array<Transform*, kCapacity> ring_{};
    std::uint64_t epoch_ = 0, moves_ = 0;
};

class Transform : public Component {
    HF_COMPONENT(Transform, Component)

    // World values are cached; a change here or in any ancestor clears the cache of the
    // subtree.
    Vec3 position() const {
        if (!parent_) {
            valid_ |= kPosition;  // a root marks its reads too (see Transform::invalidate)
            return localPosition_;
        }
        if (!(valid_ & kPosition)) computePosition();
        return worldPosition_;
    }
    void setPosition(const Vec3& p);
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        invalidate();
    }
    Quat rotation() const;
    void setRotation(const Quat& q);
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = q;
        invalidate();
    }
    Vec3 eulerAngles() const { return math::toEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(math::fromEuler(e)); }
    Vec3 localEulerAngles() const { return math::toEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) {
        localRotation_ = math::fromEuler(e);
        invalidate();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        invalidate();
    }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    void translate(const Vec3& v, Space space = Space::Self);
    void rotate(const Vec3& euler, Space space = Space::Self);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    Mat4 localToWorldMatrix() const { return worldMatrix(); }
    Mat4 worldToLocalMatrix() const { return worldInverse(); }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;
    Vec3 inverseTransformDirection(const Vec3& d) const;

    // Changes whenever the world placement of this transform may have changed.
    std::uint64_t worldStamp() const { return stamp_; }

    Transform* parent() const { return parent_; }
    void setParent(Transform* p, bool keepWorld = true);
    Transform& root();
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    // "a/b/c" below this transform, inactive children included.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // The record of this transform's children's moves (made on the first call).
    const ChildMoves& childMoves();
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(int(1u << 30)); }

private:
    friend class Engine;
    friend class GameObject;
    enum : std::uint8_t { kMatrix = 1, kPosition = 2, kRotation = 4, kScale = 8, kInverse = 16 };
    const Mat4& worldMatrix() const;
    const Mat4& worldInverse() const;
    void computePosition() const;
    void invalidate();
    void invalidateTree();
    void childrenChanged() {
        if (childMoves_) childMoves_->all();
    }

    // Position reads touch the first few fields only.
    Transform* parent_ = nullptr;
    mutable std::uint8_t valid_ = 0;  // which world values below are current
    Vec3 localPosition_{0.0f};
    mutable Vec3 worldPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    mutable Vec3 worldScale_{1.0f};
    std::uint64_t stamp_ = 0;
    std::vector<Transform*> children_;
    mutable Mat4 worldMatrix_{1.0f};
    mutable Mat4 worldInverse_{1.0f};
    std::unique_ptr<ChildMoves> childMoves_;
};

class GameObject : public Object {
public:
    // A new object in the loaded scene (or in what is being built).
    static GameObject& create(std::string name = "GameObject");
    // Active objects only: a plain name searches every object, "a/b" walks from a root.
    static GameObject* find(std::string_view nameOrPath);
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    // Whether a component makes this object a body (Component::engineMarksBody).
    bool marksBody() const { return bodyMarkers_ != 0; }

    Transform& transform() const { return *transform_; }

    template <typename T, typename... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        c->typeId_ = detail::componentTypeId<T>();
        c->isBehaviour_ = std::is_base_of_v<Behaviour, T>;
        attach(std::move(c));
        return ref;
    }
    template <typename T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (T* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (T* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Calls f(T&) for each component that is a T, without building a list.
    template <typename T, typename F>
    void forEachComponent(F&& f) const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (T* t = componentAs<T>(components_[i].get())) f(*t);
    }
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // The same into a list the caller keeps (cleared first), so a repeated call need not allocate.
    template <typename T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <typename T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    std::vector<Behaviour*> behaviours() const;

    // Calls the method on every behaviour of this object that has it.
    bool sendMessage(std::string_view method, const MethodArg& arg = {}, bool requireReceiver = true);

    void dontDestroyOnLoad();
    bool persistent() const;
    void setHidden(bool h) { hidden_ = h; }
    bool hidden() const { return hidden_; }
    std::uint64_t creationSeq() const { return seq_; }
    // Which load of the scenes it belongs to; 0 for the persistent objects.
    std::uint64_t sceneGeneration() const { return sceneGen_; }

private:
    friend class Engine;
    friend class Transform;
    GameObject() = default;
    void attach(std::unique_ptr<Component> c);
    // Brings the cached activeInHierarchy of this subtree up to date.
    void refreshActive();
    template <typename F>
    void walk(F&& f, bool includeInactive) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool hidden_ = false;
    std::uint16_t bodyMarkers_ = 0;  // components that make it a body
    std::uint64_t seq_ = 0;
    std::uint64_t sceneGen_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return *tr_; }
inline bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

// A new object under the parent at a local position, for scene and template builders.
GameObject& createChild(GameObject& parent, std::string name, const Vec3& localPosition = Vec3(0.0f));

// Destruction takes effect at the end of the frame; until then the object still counts.
void destroy(GameObject* obj, float delay = 0.0f);
void destroy(Component* c, float delay = 0.0f);
inline void destroy(GameObject& obj) { destroy(&obj); }

template <typename F>
void GameObject::walk(F&& f, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    if (!f(*this)) return;
    for (Transform* ch : transform_->children()) {
        ch->gameObject().walk(f, includeInactive);
    }
}

template <typename T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    walk(
        [&](const GameObject& g) {
            if (found) return false;
            found = g.getComponent<T>();
            return found == nullptr;
        },
        includeInactive);
    return found;
}

template <typename T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    getComponentsInChildren(out, includeInactive);
    return out;
}

template <typename T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    walk(
        [&](const GameObject& g) {
            for (const auto& c : g.components_)
                if (T* t = componentAs<T>(c.get())) out.push_back(t);
            return true;
        },
        includeInactive);
}

template <typename T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <typename T>
T* Component::getComponent() const {
    return go_->getComponent<T>();
}
template <typename T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return go_->getComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::getComponentInParent() const {
    return go_->getComponentInParent<T>();
}

}  // namespace engine
