// The browser build's frame run natively: prints one line of numbers that
// bench/web_budgets sets beside the same run in Chromium.
//   pullback_web_framebench CONTENT_DIR [FRAMES [GAMES]]

#include <cstdio>
#include <cstdlib>

#include "FrameBench.h"
#include "support/AllocationCounter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR [FRAMES [GAMES]]\n", argv[0]);
        return 2;
    }
    pb::bench::FrameBenchOptions options;
    if (argc > 2) {
        options.frames = std::atoi(argv[2]);
    }
    if (argc > 3) {
        options.games = std::atoi(argv[3]);
    }
    const pb::bench::FrameBenchResult r = pb::bench::RunFrameBench(argv[1], options, g_allocations);
    std::printf(
        "{\"microsPerFrame\":%.4f,\"coldMicrosPerFrame\":%.4f,\"allocationsPerFrame\":%.4f,"
        "\"frames\":%d,\"warmUpGames\":%d,\"live\":%s,\"games\":[",
        r.microsPerFrame, r.coldMicrosPerFrame, r.allocationsPerFrame, r.frames, r.warmUpGames,
        r.live ? "true" : "false");
    for (std::size_t i = 0; i < r.games.size(); ++i) {
        std::printf("%s%.4f", i > 0 ? "," : "", r.games[i]);
    }
    std::printf("]}\n");
    return 0;
}
