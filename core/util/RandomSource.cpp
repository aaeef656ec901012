/*
 * Holds the process-wide random source as a pointer that starts at a built-in generator and can be
 * swapped.
 */
#include "core/util/RandomSource.h"

#include <cstdint>

#include "engine/Engine.h"
#include "engine/Random.h"

namespace hf {
namespace {

// The engine's seeded generator while an engine runs; SplitMix64 with a fixed seed otherwise.
class BuiltInRandom final : public RandomSource {
  public:
    int range(int lo, int hi) override {
        if (engine::Engine::hasCurrent()) return engine::Random::range(lo, hi);
        // Also keeps the modulo below from dividing by zero.
        if (hi <= lo) return lo;
        // Widened to 64 bits because the distance between two ints can exceed an int: from
        // -2147483648 to 2147483647 it is 4294967295.
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
        return static_cast<int>(lo + static_cast<std::int64_t>(next() % span));
    }

  private:
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_ = 1;
};

BuiltInRandom g_builtIn;
RandomSource* g_current = &g_builtIn;

}  // namespace

RandomSource& RandomSource::current() {
    return *g_current;
}

RandomSource* RandomSource::setCurrent(RandomSource* source) {
    RandomSource* previous = g_current;
    // Only the pointer is kept, so the caller owns the source and must keep it alive until it is
    // replaced.
    g_current = source ? source : &g_builtIn;
    return previous;
}

}  // namespace hf
