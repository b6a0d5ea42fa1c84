// The game frame benchmark that runs both natively and as WebAssembly under
// node (bench/wasm runs the two side by side): a small timing harness of its
// own, since Google Benchmark is not built for the web. Drives the longest
// level of the catalogue with support/GameDriver.h, run after run with
// shorter and longer pulls, and prints microseconds per frame:
//   driving_us X     frames while a run is live
//   at_rest_us Y     frames standing on the start line after "Play"
// Usage: bench_frames [--runs N] [--content DIR]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/GameDriver.h"

namespace {

using pullback::bench::GameDriver;
using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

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
    double drivingMicros = 0;
    long drivingFrames = 0;
    for (int run = 0; run < runs; ++run) {
        GameDriver driver(content, level, 1, 25 + run % 16);
        driver.Frames(30);
        const Clock::time_point start = Clock::now();
        long frames = 0;
        while (frames < 20000 && driver.Drive()) {
            ++frames;
        }
        drivingMicros += Micros(Clock::now() - start);
        drivingFrames += frames + 1;
    }
    GameDriver resting(content, level);
    constexpr int kRestFrames = 3000;
    const Clock::time_point start = Clock::now();
    resting.Frames(kRestFrames);
    const double restMicros = Micros(Clock::now() - start);
    std::printf("level %d, %d runs, %ld driving frames\n", level, runs, drivingFrames);
    std::printf("driving_us %.4f\n", drivingMicros / static_cast<double>(drivingFrames));
    std::printf("at_rest_us %.4f\n", restMicros / kRestFrames);
    return 0;
}
