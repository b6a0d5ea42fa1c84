// The browser build's frame run natively: prints one line of numbers that
// bench/web_budgets sets beside the same run in Chromium.
//   pullback_web_framebench CONTENT_DIR [FRAMES]

#include <cstdio>
#include <cstdlib>

#include "FrameBench.h"
#include "support/AllocationCounter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR [FRAMES]\n", argv[0]);
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 3000;
    const pb::bench::FrameBenchResult r = pb::bench::RunFrameBench(argv[1], frames, g_allocations);
    std::printf(
        "{\"microsPerFrame\":%.4f,\"coldMicrosPerFrame\":%.4f,\"allocationsPerFrame\":%.4f,"
        "\"frames\":%d,\"live\":%s}\n",
        r.microsPerFrame, r.coldMicrosPerFrame, r.allocationsPerFrame, r.frames,
        r.live ? "true" : "false");
    return 0;
}
