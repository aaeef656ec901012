#pragma once
// Generations for pooled objects. A pooled object counts its reuses; a PoolRef taken at one reuse
// reads as null once the object is reused again (or destroyed), so a recycled object is never
// mistaken for the one the holder meant.
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "engine/Object.h"

namespace engine {

// Mixed into a pooled behaviour, which calls recycle() each time it is handed out again.
class Pooled {
  public:
    std::uint32_t generation() const { return generation_; }
    void recycle() { ++generation_; }

  private:
    std::uint32_t generation_ = 0;
};

// Weak handle to one use of a pooled object.
template <typename T>
class PoolRef {
  public:
    PoolRef() = default;
    PoolRef(std::nullptr_t) {}
    PoolRef(T* p) : ref_(p), generation_(p ? p->generation() : 0) {}
    PoolRef(T& p) : PoolRef(&p) {}

    T* get() const {
        T* p = ref_.get();
        return p && p->generation() == generation_ ? p : nullptr;
    }
    T* operator->() const {
        T* g = get();
        assert(g && "dereferencing a dead or recycled PoolRef");
        return g;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() {
        ref_.reset();
        generation_ = 0;
    }
    friend bool operator==(const PoolRef& a, const PoolRef& b) { return a.get() == b.get(); }
    friend bool operator==(const PoolRef& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    Ref<T> ref_;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
