#pragma once
// The fixed-work reference every benchmark figure is a ratio to: a dependent chain of float and
// integer steps over a small table, about the size of a light frame, nothing the optimiser can fold
// away. The best of 31 timings, in microseconds.
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace hf::bench {

inline float referenceSink = 0;

inline double referenceKernelMicros() {
    using Clock = std::chrono::steady_clock;
    static float table[4096];
    for (int i = 0; i < 4096; ++i) table[i] = float(i % 97) * 0.25f;
    double best = 1e30;
    for (int rep = 0; rep < 31; ++rep) {
        const auto t0 = Clock::now();
        std::uint32_t x = 2463534242u;
        float acc = 0;
        for (int i = 0; i < 20000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            acc = acc * 0.999f + table[x & 4095u];
        }
        referenceSink += acc;
        const auto t1 = Clock::now();
        best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return best;
}

}  // namespace hf::bench
