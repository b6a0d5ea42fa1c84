// How the benchmarks read a time from their repetitions: the fastest. On a
// shared machine whole repetitions run at one of two speeds (other work on
// the same core, or none), and a median of a few flips with them; the
// fastest is the code's own cost, for both sides of a ratio alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace pullback::bench {

inline double FastestRepetition(const std::vector<double>& times) {
    return times.empty() ? NAN : *std::min_element(times.begin(), times.end());
}

}  // namespace pullback::bench
