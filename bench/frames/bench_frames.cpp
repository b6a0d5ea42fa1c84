// The game frame benchmark that runs both natively and as WebAssembly under
// node (bench/wasm runs the two side by side): a small timing harness of its
// own, since Google Benchmark is not built for the web. Drives the longest
// level of the catalogue with support/GameDriver.h, run after run with
// shorter and longer pulls, and prints microseconds per frame:
//   cold_driving_us  the first pass over the pulls, not counted (see below)
//   driving_us X     frames while a run is live (the median run)
//   at_rest_us Y     frames standing on the start line after "Play"
// Usage: bench_frames [--runs N] [--content DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/GameDriver.h"

namespace {

using pullback::bench::GameDriver;
using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Drive {
    double micros = 0;
    long frames = 0;
};

// One run of the level with pulls of `pull` steps, until it ends.
Drive DriveRun(const std::string& content, int level, int pull) {
    GameDriver driver(content, level, 1, pull);
    driver.Frames(30);
    const Clock::time_point start = Clock::now();
    long frames = 0;
    while (frames < 20000 && driver.Drive()) {
        ++frames;
    }
    return {Micros(Clock::now() - start), frames + 1};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 8;
    std::string content = PULLBACK_CONTENT_DIR;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--content") == 0) {
            content = argv[i + 1];
        }
    }
    const int level = GameDriver::LongestLevel(content);
    auto pull = [](int run) { return 25 + run % 16; };
    // A first pass over the same pulls is not counted: under a JIT (node's
    // WebAssembly) it mostly times the compiler on code the runs meet for the
    // first time (one pull crashes, another reaches the finish), which a
    // player meets once in the first runs of play. Warming up on one pull
    // only left the next run paying for its new paths (about a sixth more
    // per frame as WebAssembly, nothing natively). Printed for reference.
    Drive cold;
    for (int run = 0; run < std::min(runs, 16); ++run) {
        const Drive d = DriveRun(content, level, pull(run));
        cold.micros += d.micros;
        cold.frames += d.frames;
    }
    long drivingFrames = 0;
    std::vector<double> perFrame;
    std::string perRun;
    for (int run = 0; run < runs; ++run) {
        const Drive d = DriveRun(content, level, pull(run));
        drivingFrames += d.frames;
        perFrame.push_back(d.micros / static_cast<double>(d.frames));
        char text[32];
        std::snprintf(text, sizeof text, " %.3f", perFrame.back());
        perRun += text;
    }
    // The median run: a run the machine interrupted (another program, a
    // collection in node) does not move it.
    std::sort(perFrame.begin(), perFrame.end());
    const double driving = perFrame[perFrame.size() / 2];
    GameDriver resting(content, level);
    constexpr int kRestFrames = 3000;
    const Clock::time_point start = Clock::now();
    resting.Frames(kRestFrames);
    const double restMicros = Micros(Clock::now() - start);
    std::printf("level %d, %d runs, %ld driving frames\n", level, runs, drivingFrames);
    std::printf("cold_driving_us %.4f\n", cold.micros / static_cast<double>(cold.frames));
    std::printf("driving_us_per_run%s\n", perRun.c_str());
    std::printf("driving_us %.4f\n", driving);
    std::printf("at_rest_us %.4f\n", restMicros / kRestFrames);
    return 0;
}
