/*
 * Spreads one 64-bit seed over four 32-bit state words and steps them to give integers and floats.
 * Results depend on the seed and the order of draws, as each draw advances the shared state. The
 * static calls forward to the current engine's generator, so they all move one sequence.
 */
#include "engine/Random.h"

#include "engine/Engine.h"

namespace engine {
namespace {
inline std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

void Rng::seed_(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = std::uint32_t(a);
    s_[1] = std::uint32_t(a >> 32);
    s_[2] = std::uint32_t(b);
    s_[3] = std::uint32_t(b >> 32);
}

std::uint32_t Rng::nextU32() {
    const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Rng::range(int lo, int hi) {
    // Returns before drawing, so an empty range leaves the sequence where it was.
    if (hi <= lo) return lo;
    std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo));
    // The high half of the product scales the draw: a span of 10 and a draw of 0x80000000 give lo
    // + 5.
    return int(std::int64_t(lo) + std::int64_t((std::uint64_t(nextU32()) * span) >> 32));
}

// 24 bits fit a float exactly, so the largest draw gives exactly 1.
float Rng::value() { return float(nextU32() >> 8) / float((1u << 24) - 1); }

float Rng::range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::range(int lo, int hi) { return generator().range(lo, hi); }
float Random::range(float lo, float hi) { return generator().range(lo, hi); }
float Random::value() { return generator().value(); }
void Random::initState(std::uint64_t seed) { generator().reseed(seed); }
Rng& Random::generator() { return Engine::current().rng(); }

}  // namespace engine
