// Heap allocations in frames of the real game: a few hundred frames of play
// on the shipped content (the start line, launches, pickups, contacts,
// roll-backs) counted for operator new and malloc alike. Its own program,
// since counting replaces the allocator of the whole process. A frame that
// builds no new object must not allocate; frames that copy a template
// (debris, traffic, pickup rows) are counted and shown.

#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/GameDriver.h"

namespace {

using pullback::bench::GameDriver;

TEST(FrameAllocation, FramesOfPlayThatBuildNothingDoNotAllocate) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds give sequence frames the heap, to catch use after free";
#endif
    struct Case {
        const char* what;
        int level;
        int pull;
    };
    const Case cases[] = {{"level 1, full pulls", 1, 40},
                          {"level 1, short pulls", 1, 26},
                          {"level 3", 3, 34},
                          {"level 6", 6, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver driver(PULLBACK_CONTENT_DIR, c.level, 1, c.pull);
        driver.Frames(120);  // lists and tables at their working size
        int frames = 0;
        int building = 0;
        std::uint64_t whileBuilding = 0;
        for (; frames < 600; ++frames) {
            const std::uint64_t created = driver.world().creations();
            const std::uint64_t before = g_allocations;
            const bool going = driver.Drive();
            const std::uint64_t allocations = g_allocations - before;
            if (driver.world().creations() != created) {
                ++building;
                whileBuilding += allocations;
            } else {
                ASSERT_EQ(allocations, 0u) << "frame " << frames << " of play allocated";
            }
            if (!going) {
                break;
            }
        }
        EXPECT_GE(frames, 300) << "the run ended early: too few frames counted";
        std::printf("%s: %d frames, %d of them built objects (%llu allocations)\n", c.what, frames,
                    building, static_cast<unsigned long long>(whileBuilding));
    }
}

}  // namespace
