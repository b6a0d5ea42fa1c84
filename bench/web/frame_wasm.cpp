// The browser build's frame run in the browser, for bench/web_budgets: the
// same driver as the native program, in a module of its own so that the
// allocation counter never ships with the game.

#include <algorithm>
#include <cstddef>

#include <emscripten/emscripten.h>

#include "FrameBench.h"
#include "support/AllocationCounter.h"

namespace {
constexpr std::size_t kMostGames = 64;
double result[7 + kMostGames];
}  // namespace

extern "C" {

// micros per frame (the median timed game), allocations per frame, frames
// per game, live, micros per frame of the first game, games played to warm
// up, games timed, then each timed game's micros per frame.
EMSCRIPTEN_KEEPALIVE const double* pb_frame_bench(int frames, int games) {
    pb::bench::FrameBenchOptions options;
    options.frames = frames;
    options.games = std::clamp(games, 1, static_cast<int>(kMostGames));
    const pb::bench::FrameBenchResult r =
        pb::bench::RunFrameBench("/content", options, g_allocations);
    result[0] = r.microsPerFrame;
    result[1] = r.allocationsPerFrame;
    result[2] = r.frames;
    result[3] = r.live ? 1 : 0;
    result[4] = r.coldMicrosPerFrame;
    result[5] = r.warmUpGames;
    result[6] = static_cast<double>(r.games.size());
    for (std::size_t i = 0; i < r.games.size(); ++i) {
        result[7 + i] = r.games[i];
    }
    return result;
}
}
