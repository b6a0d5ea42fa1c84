#pragma once
// Whether two texts are equal, for the names a frame compares (sounds, tags,
// animated properties). The standard compare ends in memcmp, which in
// WebAssembly is a call into a libc that compares byte by byte; this
// compares eight bytes at a time, inline.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pb {

inline bool SameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) {
            return false;
        }
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace pb
