#pragma once
// The engine's seeded generator (xoshiro128**), the same sequence on every build.
#include <cstdint>

namespace engine {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 1) { seed_(seed); }
    void reseed(std::uint64_t seed) { seed_(seed); }
    std::uint32_t nextU32();
    // [lo, hi): hi excluded; returns lo when hi <= lo.
    int range(int lo, int hi);
    // [lo, hi]: both ends included.
    float range(float lo, float hi);
    // [0, 1]
    float value();

private:
    void seed_(std::uint64_t seed);
    std::uint32_t s_[4]{};
};

// Facade over the current engine's generator.
class Random {
public:
    static int range(int lo, int hi);
    static float range(float lo, float hi);
    static float value();
    static void initState(std::uint64_t seed);
    static Rng& generator();
};

}  // namespace engine
