// A frame of the real game on the shipped content (support/GameDriver.h):
//  - driving on the longest level of the catalogue, and on the shortest, from
//    "Play" to the end of the run (frames after a crash or the finish do not
//    count; the next run, untimed, pulls a little less);
//  - at rest on the start line after "Play";
//  - driving on the longest level with 40 more pickup rows along its road.
// Each reports microseconds per frame and heap allocations per frame
// (operator new and malloc alike). A frame should cost what is near the
// car, not the whole road: the summary gives the ratio longest / shortest,
// then "check NAME VALUE" lines for bench/check.

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "support/FastestRepetition.h"
#include "support/GameDriver.h"

namespace {

using pullback::bench::GameDriver;

const std::string kContent = PULLBACK_CONTENT_DIR;

void Drive(benchmark::State& state, int level, int extraRows) {
    auto driver = std::make_unique<GameDriver>(kContent, level);
    driver->AddPickupRows(extraRows);
    driver->Frames(30);
    std::uint64_t allocations = 0;
    std::uint64_t runs = 1;
    for (auto _ : state) {
        const std::uint64_t before = g_allocations;
        const bool going = driver->Drive();
        allocations += g_allocations - before;
        if (!going) {
            // A new run of the same level, untimed.
            state.PauseTiming();
            driver =
                std::make_unique<GameDriver>(kContent, level, 1, 25 + static_cast<int>(runs % 16));
            driver->AddPickupRows(extraRows);
            driver->Frames(30);
            ++runs;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["level"] = level;
}

void BM_DrivingLongestLevel(benchmark::State& state) {
    Drive(state, GameDriver::LongestLevel(kContent), 0);
}
void BM_DrivingShortestLevel(benchmark::State& state) {
    Drive(state, GameDriver::ShortestLevel(kContent), 0);
}
void BM_DrivingWith40MoreRows(benchmark::State& state) {
    Drive(state, GameDriver::LongestLevel(kContent), 40);
}

void BM_AtRestOnTheStartLine(benchmark::State& state) {
    GameDriver driver(kContent, GameDriver::LongestLevel(kContent));
    driver.Frames(60);
    const std::uint64_t before = g_allocations;
    for (auto _ : state) {
        driver.Frames(1);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_DrivingLongestLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrivingShortestLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrivingWith40MoreRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtRestOnTheStartLine)->Unit(benchmark::kMicrosecond);

class Recorder : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
                auto it = run.counters.find("allocs/frame");
                if (it != run.counters.end()) {
                    double& most = allocations[run.run_name.function_name];
                    most = std::max(most, it->second.value);
                }
            }
        }
    }
    double Best(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? NAN : pullback::bench::FastestRepetition(it->second);
    }
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, double> allocations;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    const double longest = recorder.Best("BM_DrivingLongestLevel");
    const double shortest = recorder.Best("BM_DrivingShortestLevel");
    const double rows = recorder.Best("BM_DrivingWith40MoreRows");
    std::printf("\nCPU microseconds per frame (the fastest repetition)\n");
    std::printf("driving, longest level %.2f, shortest %.2f: ratio %.3f\n", longest, shortest,
                longest / shortest);
    std::printf("driving with 40 more pickup rows %.2f: ratio to without %.3f\n", rows,
                rows / longest);
    std::printf("at rest on the start line %.2f\n\n", recorder.Best("BM_AtRestOnTheStartLine"));
    if (!std::isnan(longest / shortest)) {
        std::printf("check game_longest_over_shortest_level %.4f\n", longest / shortest);
    }
    for (const auto& [name, allocs] : recorder.allocations) {
        std::printf("check game_allocations_per_frame_%s %.4f\n", name.c_str() + 3, allocs);
    }
    benchmark::Shutdown();
    return 0;
}
