#pragma once
// Single-instance bases for behaviours, over the engine's objects. Each is a template over the
// derived type (class X : public MonoSingleton<X>), which declares itself with HF_BEHAVIOUR so
// its name is known. The instance is held as a Ref: once the engine has destroyed it, it counts
// as none and the next read of Instance() makes (or finds) a new one.
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/StaticRegistry.h"

namespace hf::singleton_detail {

// Registers the reset of a template's static fields once, on first use, so a new engine starts
// with no instance.
template <typename Fn>
void registerResetOnce(Fn reset) {
    static const bool registered = [&] {
        engine::StaticRegistry::add(reset);
        return true;
    }();
    (void)registered;
}

// Marks the object an Instance() read is creating, so a read from the new behaviour's own
// wake-up hooks finds it instead of creating another one.
class SpawnMark {
  public:
    SpawnMark(engine::Ref<engine::GameObject>& slot, engine::GameObject& go) : slot_(slot) { slot_ = &go; }
    ~SpawnMark() { slot_.reset(); }
    SpawnMark(const SpawnMark&) = delete;
    SpawnMark& operator=(const SpawnMark&) = delete;

  private:
    engine::Ref<engine::GameObject>& slot_;
};

template <typename T>
T* componentOn(const engine::Ref<engine::GameObject>& go) {
    return go ? go->getComponent<T>() : nullptr;
}

}  // namespace hf::singleton_detail

// The game's base: the first read spawns "_" + the type name, kept across scene loads.
template <typename T>
class MonoSingleton : public engine::Behaviour {
  public:
    static T* Instance() {
        if (!_instance) {
            if (T* waking = hf::singleton_detail::componentOn<T>(s_spawning)) return waking;
            Spawn();
        }
        return _instance.get();
    }

    // A new object "_<type>" that survives scene loads, carrying a new T, which becomes the instance.
    static T* Spawn() {
        hf::singleton_detail::registerResetOnce([] {
            _instance.reset();
            s_spawning.reset();
        });
        engine::GameObject& go = engine::GameObject::create("_" + std::string(T::TypeName));
        go.dontDestroyOnLoad();
        hf::singleton_detail::SpawnMark mark(s_spawning, go);
        T& added = go.template addComponent<T>();
        _instance = &added;
        return _instance.get();
    }

  protected:
    static inline engine::Ref<T> _instance;

  private:
    static inline engine::Ref<engine::GameObject> s_spawning;
};

namespace Tavlin::Core {

// The library's base: the one active T in the loaded scenes, or a new object named after the type.
// Several active Ts log their objects and leave the instance unset.
template <typename T>
class Singleton : public engine::Behaviour {
  public:
    static T* Instance() {
        if (!s_instance) {
            hf::singleton_detail::registerResetOnce([] { s_instance.reset(); });
            const auto found = engine::Engine::current().findObjectsOfType<T>();
            if (found.empty()) {
                engine::GameObject& go = engine::GameObject::create(std::string(T::TypeName));
                // A read from the new T's wake-up finds it as the only one.
                T& added = go.template addComponent<T>();
                s_instance = &added;
                go.dontDestroyOnLoad();
            } else if (found.size() == 1) {
                s_instance = found.front();
            } else {
                std::string names;
                for (const T* t : found) {
                    if (!names.empty()) names += ", ";
                    names += t->gameObject().name();
                }
                engine::Log::error("Multiple instances of " + std::string(T::TypeName) + " attached to " +
                                   names + " objects: ");
            }
        }
        return s_instance.get();
    }

  protected:
    static inline engine::Ref<T> s_instance;
};

// The library's base for hidden service objects: the first read creates a hidden object named
// after the type, kept across scene loads, that carries the instance.
template <typename T>
class SingletonBehaviour : public engine::Behaviour {
  public:
    static T* Instance() {
        if (!s_instance) {
            hf::singleton_detail::registerResetOnce([] {
                s_instance.reset();
                s_gameObject.reset();
            });
            // The carrier already holds a T while that T wakes up.
            if (T* waking = hf::singleton_detail::componentOn<T>(s_gameObject)) {
                s_instance = waking;
                return waking;
            }
            // A carrier whose T alone was destroyed is used again rather than left behind empty.
            if (!s_gameObject) {
                engine::GameObject& go = engine::GameObject::create(std::string(T::TypeName));
                go.setHidden(true);
                s_gameObject = &go;
            }
            engine::GameObject& carrier = *s_gameObject;
            T& added = carrier.template addComponent<T>();
            s_instance = &added;
            carrier.dontDestroyOnLoad();
        }
        return s_instance.get();
    }

    // The hidden object that carries the instance (none before the first read).
    static engine::GameObject* Carrier() { return s_gameObject.get(); }

  protected:
    static inline engine::Ref<T> s_instance;
    static inline engine::Ref<engine::GameObject> s_gameObject;
};

}  // namespace Tavlin::Core
