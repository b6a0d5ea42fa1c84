/*
 * Changes a saved integer by an amount: Add reads it, sums through Saturated and writes the held
 * result back.
 */
#include "boot/SavedNumbers.h"

#include <algorithm>
#include <limits>

#include "platform/store/ProgressStore.h"

namespace pullback::saved {

std::int32_t Saturated(std::int64_t value, std::int64_t delta) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Both sides are clamped first, so the 64-bit sum itself cannot overflow.
    const std::int64_t sum = std::clamp(value, kMin, kMax) + std::clamp(delta, 2 * kMin, 2 * kMax);
    // 2147483647 plus 5 stays 2147483647, while 3 minus 10 gives -7: zero is no limit here.
    return static_cast<std::int32_t>(std::clamp(sum, kMin, kMax));
}

std::int32_t Add(pb::ProgressStore& store, std::string_view key, std::int64_t delta) {
    const std::int32_t value = Saturated(store.GetInt(key), delta);
    store.SetInt(key, value);
    return value;
}

}  // namespace pullback::saved
