// The browser build's frame run in the browser, for bench/web_budgets: the
// same driver as the native program, in a module of its own so that the
// allocation counter never ships with the game.

#include <emscripten/emscripten.h>

#include "FrameBench.h"
#include "support/AllocationCounter.h"

namespace {
double result[5];
}

extern "C" {

// micros per frame, allocations per frame, frames, live, micros per frame of the first round.
EMSCRIPTEN_KEEPALIVE const double* pb_frame_bench(int frames) {
    const pb::bench::FrameBenchResult r =
        pb::bench::RunFrameBench("/content", frames, g_allocations);
    result[0] = r.microsPerFrame;
    result[1] = r.allocationsPerFrame;
    result[2] = r.frames;
    result[3] = r.live ? 1 : 0;
    result[4] = r.coldMicrosPerFrame;
    return result;
}
}
