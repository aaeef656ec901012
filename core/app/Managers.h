#pragma once
// The app root's managers by type. A subsystem adds its manager to the root from its own
// start-up step (addManager, usually in its CoreHooks.cpp); code anywhere asks manager<T>().
// Neither needs core/Hollowfield.h, so a new manager touches no header of core/.
#include <concepts>

#include "engine/Object.h"

class Hollowfield;

namespace hf::core {
namespace detail {

// One key per manager type: the address of its variable.
template <typename T>
inline constexpr char kManagerKey = 0;

// The manager registered under `key` on `root` (on the live app root when `root` is null); null
// when there is no such root, none was registered or it was destroyed.
engine::Behaviour* findManager(const Hollowfield* root, const void* key);
void addManager(Hollowfield& root, const void* key, engine::Behaviour& manager);
void removeManager(Hollowfield& root, const void* key);

template <typename T>
concept HasInstance = requires {
    { T::instance() } -> std::convertible_to<T*>;
};

}  // namespace detail

// Registers `m` as `root`'s T, replacing an earlier one.
template <typename T>
T& addManager(Hollowfield& root, T& m) {
    detail::addManager(root, &detail::kManagerKey<T>, m);
    return m;
}

// Takes `root`'s T off the registry (the manager itself stays).
template <typename T>
void removeManager(Hollowfield& root) {
    detail::removeManager(root, &detail::kManagerKey<T>);
}

// The T registered on `root`; null when none is.
template <typename T>
T* manager(const Hollowfield& root) {
    return static_cast<T*>(detail::findManager(&root, &detail::kManagerKey<T>));
}

// The live app root's T; without a root or without a T on it, T::instance() where T has one
// (a scene loaded alone, tests), else null.
template <typename T>
T* manager() {
    if (engine::Behaviour* m = detail::findManager(nullptr, &detail::kManagerKey<T>))
        return static_cast<T*>(m);
    if constexpr (detail::HasInstance<T>)
        return T::instance();
    else
        return nullptr;
}

}  // namespace hf::core
