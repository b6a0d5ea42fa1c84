#pragma once
// Arithmetic on saved integers. A save file can hold any 32-bit value, also
// ones the game never writes, so every sum holds at the limits instead of
// wrapping into a negative balance.

#include <cstdint>
#include <string_view>

namespace pb {
class ProgressStore;
}

namespace pullback::saved {

// value + delta, held within the 32-bit range.
std::int32_t Saturated(std::int64_t value, std::int64_t delta);

// Read-modify-write of one saved integer; returns the value written.
std::int32_t Add(pb::ProgressStore& store, std::string_view key, std::int64_t delta);

}  // namespace pullback::saved
