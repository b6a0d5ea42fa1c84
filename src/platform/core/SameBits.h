#pragma once
// Whether two floats are the same bit for bit: -0 and 0 differ, a NaN is
// itself. Word by word, no memcmp, which is a call in WebAssembly.

#include <cstdint>
#include <cstring>

namespace pb {

inline bool SameBits(float a, float b) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, &a, sizeof a);
    std::memcpy(&y, &b, sizeof b);
    return x == y;
}

}  // namespace pb
