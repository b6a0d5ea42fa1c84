#pragma once
// Random::Range outputs for one seed, drawn in this order. The native tests
// (libstdc++) and the web build's check under node (libc++) both hold the
// engine to them, so a run with one seed plays the same on every build.

#include <array>
#include <climits>
#include <cstdint>

namespace pb::pins {

inline constexpr std::uint64_t kSeed = 20261224;

struct Draw {
    int a, b;   // Range(a, b)
    int value;  // what it returned
};

inline constexpr std::array<Draw, 10> kDraws{{
    {0, 10, 3},
    {0, 10, 0},
    {0, 10, 1},
    {-5, 5, -3},
    {0, 2, 0},
    {1, 7, 4},
    {0, 1000000, 147397},
    {INT_MIN, INT_MAX, -1653346691},
    {-3, -1, -2},
    {0, 3, 0},
}};

}  // namespace pb::pins
