// The run's random numbers: pinned outputs for one seed, reseeding, and the
// empty range.

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/RandomPins.h"

namespace pb {
namespace {

// Each test seeds a generator and compares what Range returns with the pinned draws. The draws
// must be made in table order, because each one depends on how many came before it.
TEST(RandomTest, RangeGivesThePinnedOutputsForTheSeed) {
    Random random(pins::kSeed);
    for (const pins::Draw& d : pins::kDraws) {
        EXPECT_EQ(random.Range(d.a, d.b), d.value) << "Range(" << d.a << ", " << d.b << ")";
    }
}

TEST(RandomTest, ReseedingStartsTheSameSequenceAgain) {
    Random random(7);
    // Moves the generator on first, so that the match below shows that Seed discards the old
    // state.
    random.Range(0, 100);
    random.Seed(pins::kSeed);
    EXPECT_EQ(random.Range(pins::kDraws[0].a, pins::kDraws[0].b), pins::kDraws[0].value);
}

TEST(RandomTest, AnEmptyOrBackwardRangeGivesItsStartAndDrawsNothing) {
    Random random(pins::kSeed);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(pins::kDraws[0].a, pins::kDraws[0].b), pins::kDraws[0].value)
        << "the empty ranges used up no number";
}

}  // namespace
}  // namespace pb
