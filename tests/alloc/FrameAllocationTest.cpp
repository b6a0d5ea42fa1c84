// Heap allocations in frames of the real game on the shipped content, counted
// for operator new and malloc alike: every frame of the game scene, from its
// load on: the road laid and the rows placed, the start line, "Play",
// launches, pickups, contacts, traffic, debris, roll-backs, then "Restart"
// and a second run on the reloaded scene. Only a frame that loads a scene may
// allocate (it reads and builds content); every other frame, those that copy
// templates included, must not. (The boot scene's frames are not counted:
// its first sets up the advert network and asks for the first adverts, whose
// requests are built then.) Its own program, since counting replaces the
// allocator of the whole process.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/FrameTally.h"
#include "support/GameDriver.h"

namespace {

using pullback::bench::GameDriver;

using LoadCounter = pullback::bench::SceneLoadCounter;
using Tally = pullback::bench::FrameTally;

// Runs one step (a driver's action between frames, then a frame) and checks
// that it allocated nothing unless it loaded a scene. False when the step
// says the run has ended.
template <class Step>
bool Counted(GameDriver& driver, LoadCounter& loads, Tally& tally, const char* phase, Step step) {
    const std::uint64_t created = driver.world().creations();
    const int loadsBefore = loads.loads;
    const std::uint64_t before = g_allocations;
    const bool going = step();
    const std::uint64_t allocations = g_allocations - before;
    ++tally.frames;
    if (loads.loads != loadsBefore) {
        ++tally.loading;
        return going;
    }
    if (driver.world().creations() != created) {
        ++tally.building;
    }
    EXPECT_EQ(allocations, 0u) << phase << ", frame " << tally.frames << " allocated"
                               << (driver.world().creations() != created ? " (it copied a template)"
                                                                         : "");
    return going;
}

TEST(FrameAllocation, NoFrameOfTheGameAllocatesButSceneLoads) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds give pooled blocks the heap, to catch use after free";
#endif
    struct Case {
        const char* what;
        int level;
        int pull;
    };
    const Case cases[] = {{"level 1, full pulls", 1, 40},
                          {"level 1, short pulls", 1, 26},
                          {"level 6", 6, 30},
                          {"level 8, traffic", 8, 38},
                          {"level 14", 14, 38},
                          {"level 15", 15, 30},
                          {"level 19", 19, 30},
                          {"level 26", 26, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver driver(PULLBACK_CONTENT_DIR, c.level, 1, c.pull, GameDriver::Start::AtBoot);
        LoadCounter loads;
        driver.world().SetObserver(&loads);
        Tally tally;
        auto frames = [&](const char* phase, int n) {
            for (int i = 0; i < n; ++i) {
                Counted(driver, loads, tally, phase, [&] {
                    driver.Frames(1);
                    return true;
                });
            }
        };
        auto press = [&](const char* button) {
            Counted(driver, loads, tally, button, [&] {
                driver.Press(button);
                driver.Frames(1);
                return true;
            });
        };
        // Frames of a run until it ends (a crash or the finish) or `most` have passed.
        auto run = [&](const char* phase, int most) {
            int n = 0;
            while (n < most &&
                   Counted(driver, loads, tally, phase, [&] { return driver.Drive(); })) {
                ++n;
            }
            return n;
        };
        for (int boot = 0; boot < 600 && loads.loads == 0; ++boot) {
            driver.Frames(1);
        }
        ASSERT_EQ(loads.loads, 1) << "the game scene never loaded";
        frames("start", 120);  // its road and rows, the start line
        const int built = tally.building;
        press("Play");
        const int played = run("first run", 600);
        // "Restart" reloads the scene; its road, rows and a second run follow.
        press("Restart");
        frames("restarted", 90);
        press("Play");
        const int replayed = run("second run", 300);
        EXPECT_GE(played, 300) << "the run ended early: too few frames counted";
        EXPECT_GT(built, 0) << "no frame laid the road or placed rows";
        EXPECT_EQ(loads.loads, 2) << "the game scene, then again at the restart";
        EXPECT_EQ(tally.loading, 1) << "only the restart's frame loads a scene";
        driver.world().SetObserver(nullptr);
        std::printf("%s: %d frames (%d + %d of play), %d copied templates, %d loaded a scene\n",
                    c.what, tally.frames, played, replayed, tally.building, tally.loading);
    }
}

}  // namespace
