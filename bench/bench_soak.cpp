// A long session: the game scene loaded again and again (as "Restart"
// does), each time driven for a second. Prints, per tenth of the loads, the
// CPU time of a frame, the physics table's size and the resident memory;
// all three must stay flat. Usage: bench_soak [LOADS], 10,000 by default.
//
// "check" lines (for bench/check) compare the last tenth with the second
// (the first holds the warm-up).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

#include "platform/physics/PhysicsSystem.h"
#include "support/GameDriver.h"

namespace {

using pullback::bench::GameDriver;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

struct Tenth {
    double frameMicros = 0;
    double slots = 0;
    double residentMiB = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int loads = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    GameDriver driver(PULLBACK_CONTENT_DIR, 1);
    pb::World& world = driver.world();
    std::vector<Tenth> tenths(10);
    std::vector<double> frames;
    for (int load = 0; load < loads; ++load) {
        world.LoadScene(2);
        driver.Frames(1);   // the load happens at the end of this frame
        driver.Frames(30);  // Begin, the road
        driver.Play();
        frames.clear();
        for (int f = 0; f < 60; ++f) {
            const double start = ThreadSeconds();
            const bool going = driver.Drive();
            frames.push_back(ThreadSeconds() - start);
            if (!going) {
                break;
            }
        }
        // Time a plain frame too: the car may have stopped already.
        const double start = ThreadSeconds();
        driver.Frames(1);
        frames.push_back(ThreadSeconds() - start);
        std::sort(frames.begin(), frames.end());
        Tenth& t = tenths[static_cast<std::size_t>(load) * 10 / static_cast<std::size_t>(loads)];
        const double n = static_cast<double>(loads) / 10;
        t.frameMicros += frames[frames.size() / 2] * 1e6 / n;
        t.slots = static_cast<double>(world.physics().colliderSlots());
        t.residentMiB = ResidentMiB();
    }
    std::printf("%6s %12s %14s %12s\n", "loads", "frame us", "collider slots", "resident MiB");
    for (std::size_t i = 0; i < tenths.size(); ++i) {
        std::printf("%6zu %12.2f %14.0f %12.1f\n", (i + 1) * static_cast<std::size_t>(loads) / 10,
                    tenths[i].frameMicros, tenths[i].slots, tenths[i].residentMiB);
    }
    const Tenth& early = tenths[1];
    const Tenth& late = tenths[9];
    std::printf("\ncheck soak_frame_time_growth %.4f\n", late.frameMicros / early.frameMicros);
    std::printf("check soak_collider_slots_growth %.4f\n", late.slots / early.slots);
    std::printf("check soak_resident_memory_growth %.4f\n", late.residentMiB / early.residentMiB);
    return 0;
}
