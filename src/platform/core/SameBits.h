#pragma once
// Whether two values are the same bit for bit: -0 and 0 differ, a NaN is
// itself. Word by word: a memcmp is a call in WebAssembly (a small memcpy
// is not).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pb {

template <class T>
bool SameBits(const T& a, const T& b) {
    std::array<std::uint32_t, sizeof(T) / sizeof(std::uint32_t)> x, y;
    static_assert(sizeof(T) == sizeof(x));
    std::memcpy(x.data(), &a, sizeof(T));
    std::memcpy(y.data(), &b, sizeof(T));
    std::uint32_t differ = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        differ |= x[i] ^ y[i];
    }
    return differ == 0;
}

}  // namespace pb
