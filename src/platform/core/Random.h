#pragma once
// One seeded generator per run, so a run with the same seed and input repeats exactly.

#include <cstdint>
#include <random>

namespace pb {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform in [a, b); returns a when the range is empty.
    int Range(int a, int b) {
        if (b <= a) {
            return a;
        }
        // Own mapping instead of std::uniform_int_distribution, whose output
        // differs between libstdc++ and libc++: native and web runs must agree.
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
        std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t r;
        do {
            r = engine_();
        } while (r >= limit);
        return static_cast<int>(a + static_cast<std::int64_t>(r % span));
    }

  private:
    std::mt19937_64 engine_;
};

}  // namespace pb
