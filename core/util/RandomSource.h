#pragma once
// The random source the list helpers draw from. Anything with `int range(int lo, int hi)`
// (hi excluded) fits, the engine's generator included; RandomSource is the virtual form.
#include <concepts>
#include <functional>

namespace hf {

template <typename R>
concept IntRangeRandom = requires(R& r, int lo, int hi) {
    { r.range(lo, hi) } -> std::convertible_to<int>;
};

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Uniform in [lo, hi); lo when hi <= lo.
    virtual int range(int lo, int hi) = 0;

    // The process-wide source used by the helpers called without one. Until one is set this is
    // a fixed-seed generator, so results are repeatable.
    static RandomSource& current();
    // Replaces it and returns the previous one; nullptr restores the built-in generator.
    static RandomSource* setCurrent(RandomSource* source);
};

// Adapts any callable int(int lo, int hi).
class FunctionRandomSource final : public RandomSource {
  public:
    explicit FunctionRandomSource(std::function<int(int, int)> f) : f_(std::move(f)) {}
    int range(int lo, int hi) override { return f_(lo, hi); }

  private:
    std::function<int(int, int)> f_;
};

}  // namespace hf
