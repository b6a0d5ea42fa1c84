// What the progress store costs a frame: reads of present keys, a frame with
// nothing to save, and the commit of a typical frame's writes.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/store/MemoryProgressStore.h"
#include "platform/store/SqliteProgressStore.h"

namespace {

// A store file in its own temporary directory, removed afterwards.
class ScratchStore {
  public:
    ScratchStore() {
        char pattern[] = "/tmp/pb-bench-store-XXXXXX";
        if (mkdtemp(pattern)) {
            dir_ = pattern;
        }
        log_.SetEcho(false);
        store_ = pb::SqliteProgressStore::Open(dir_ + "/progress.sqlite", log_);
        for (const char* key : {"Coin", "Key", "Star", "level", "Spin", "Tutorial", "Item"}) {
            store_->SetInt(key, 1);
        }
        store_->EndFrame();
    }
    ~ScratchStore() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    pb::SqliteProgressStore& Store() { return *store_; }

  private:
    std::string dir_;
    pb::Log log_;
    std::unique_ptr<pb::SqliteProgressStore> store_;
};

void BM_SqliteGetIntPresent(benchmark::State& state) {
    ScratchStore scratch;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scratch.Store().GetInt("Tutorial"));
    }
}
BENCHMARK(BM_SqliteGetIntPresent);

void BM_MemoryGetIntPresent(benchmark::State& state) {
    pb::MemoryProgressStore store;
    store.SetInt("Tutorial", 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetInt("Tutorial"));
    }
}
BENCHMARK(BM_MemoryGetIntPresent);

// The common frame: nothing changed, or only a value rewritten unchanged.
void BM_SqliteEndFrameUnchanged(benchmark::State& state) {
    ScratchStore scratch;
    for (auto _ : state) {
        scratch.Store().SetInt("Item", 1);
        scratch.Store().EndFrame();
    }
}
BENCHMARK(BM_SqliteEndFrameUnchanged);

// A frame that picks up a coin and a star: two keys in one transaction.
void BM_SqliteEndFrameTwoKeys(benchmark::State& state) {
    ScratchStore scratch;
    std::int32_t n = 0;
    for (auto _ : state) {
        ++n;
        scratch.Store().SetInt("Coin", n);
        scratch.Store().SetInt("Star", n);
        scratch.Store().EndFrame();
    }
}
BENCHMARK(BM_SqliteEndFrameTwoKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
