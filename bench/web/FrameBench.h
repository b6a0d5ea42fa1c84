#pragma once
// The browser build's frame, driven the same way natively and in the browser
// so the two can be compared side by side: the game scene of the shipped
// content with a launched car rolling down level 1's road, each frame
// followed by the read-back the page does (render state, interface values).
// The game is played twice; the first, under a JIT mostly the compiler at
// work, is reported apart and not counted.

#include <cstdint>
#include <string>

namespace pb::bench {

struct FrameBenchResult {
    double microsPerFrame = 0;
    double coldMicrosPerFrame = 0;  // the first game, not counted
    double allocationsPerFrame = 0;
    int frames = 0;
    bool live = false;  // the run was still live at the end (the car kept moving)
};

// `allocations` is the program's running count of heap allocations.
FrameBenchResult RunFrameBench(const std::string& contentDir, int frames,
                               const std::uint64_t& allocations);

}  // namespace pb::bench
