// The trace's end line against the number of saved keys: it must grow
// linearly (the fitted complexity is printed as BigO).

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "cli/Trace.h"

namespace {

void BM_TraceEndLine(benchmark::State& state) {
    std::vector<std::pair<std::string, std::int32_t>> store;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        std::string digits = std::to_string(i);
        store.emplace_back("isWeapon" + std::string(7 - digits.size(), '0') + digits + "Purchased",
                           1);
    }
    for (auto _ : state) {
        std::ostringstream out;
        pb::cli::Trace trace(out);
        trace.End(store, pb::cli::RunFlags{}, std::nullopt);
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TraceEndLine)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
