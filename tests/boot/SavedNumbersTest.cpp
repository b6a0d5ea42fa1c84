// Sums on saved integers hold at the 32-bit limits: a save may hold any value,
// and a wrapped balance would turn a rich player into a debtor.

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "boot/SavedNumbers.h"
#include "platform/store/MemoryProgressStore.h"

namespace pullback {
namespace {

// Kept in 64 bits so that the cases can do sums such as kMax - 5 and pass them on without
// wrapping; the expected values are cast back to 32 bits.
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(SavedNumbersTest, SumsHoldAtTheLimits) {
    struct Case {
        std::int64_t value, delta;
        std::int32_t expected;
    };
    // A sum past a limit stays at the limit: 2147483642 + 10 would be 2147483652 and gives
    // 2147483647. kMin + kMax is -1, which fits and must come out exact. The last two deltas lie
    // far outside 32 bits by themselves.
    const Case cases[] = {
        {250, 20, 270},
        {3, -1, 2},
        {0, -1, -1},
        {kMax, 1, static_cast<std::int32_t>(kMax)},
        {kMax, 20, static_cast<std::int32_t>(kMax)},
        {kMax - 5, 10, static_cast<std::int32_t>(kMax)},
        {kMax, -1, static_cast<std::int32_t>(kMax - 1)},
        {kMin, -1, static_cast<std::int32_t>(kMin)},
        {kMin, 1, static_cast<std::int32_t>(kMin + 1)},
        {kMin, kMax, -1},
        {0, std::numeric_limits<std::int64_t>::max(), static_cast<std::int32_t>(kMax)},
        {0, std::numeric_limits<std::int64_t>::min(), static_cast<std::int32_t>(kMin)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saved::Saturated(c.value, c.delta), c.expected) << c.value << " + " << c.delta;
    }
}

TEST(SavedNumbersTest, AddWritesTheHeldSumBack) {
    pb::MemoryProgressStore store;
    EXPECT_EQ(saved::Add(store, "Coin", 20), 20) << "a missing key reads as 0";
    store.SetInt("Coin", static_cast<std::int32_t>(kMax));
    // Both the returned and the stored value are checked, since a wrap could happen on the way
    // into the store alone.
    EXPECT_EQ(saved::Add(store, "Coin", 1), kMax);
    EXPECT_EQ(store.GetInt("Coin"), kMax);
    store.SetInt("Key", static_cast<std::int32_t>(kMin));
    EXPECT_EQ(saved::Add(store, "Key", -1), kMin);
    EXPECT_EQ(store.GetInt("Key"), kMin);
}

}  // namespace
}  // namespace pullback
