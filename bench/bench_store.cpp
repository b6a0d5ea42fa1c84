// What the progress store costs a frame: reads of present keys, a frame with
// nothing to save, the commit of a typical frame's writes, the worst frames
// over a long run (checkpoints included) beside SQLite's own checkpointing in
// the frame, and a frame while another process holds the file locked.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
    const std::string& Dir() const { return dir_; }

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

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Spread {
    double p50, p99, max;
    double over1ms;  // frames that spent more than a millisecond
};

Spread SpreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto slow = times.end() - std::upper_bound(times.begin(), times.end(), 1000.0);
    auto at = [&](std::size_t permille) { return times[permille * (times.size() - 1) / 1000]; };
    return {at(500), at(990), times.back(), static_cast<double>(slow)};
}

constexpr int kFrames = 10000;
// The rest of a frame, untimed. A game's frames are 16 ms apart; commits back to
// back with no gap at all would measure the kernel's writeback throttling instead.
constexpr auto kBetweenFrames = std::chrono::microseconds(250);

// The same frames committed the way SQLite does it by default: WAL with
// synchronous=NORMAL and its automatic checkpoint, which runs inside the commit.
std::vector<double> CommitsWithCheckpointsInTheFrame(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
                 "WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO progress(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                       -1, &upsert, nullptr);
    std::vector<double> times;
    times.reserve(kFrames);
    for (int frame = 1; frame <= kFrames; ++frame) {
        const auto start = Clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char* key : {"Coin", "Star"}) {
            sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, frame);
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.push_back(Micros(Clock::now() - start));
        std::this_thread::sleep_for(kBetweenFrames);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    return times;
}

// 10,000 frames that each save a coin and a star: the store's worst frames
// beside SQLite's own checkpointing, measured in the same run.
void BM_TenThousandFramesWithCheckpoints(benchmark::State& state) {
    for (auto _ : state) {
        ScratchStore scratch;
        std::vector<double> store;
        store.reserve(kFrames);
        for (int frame = 1; frame <= kFrames; ++frame) {
            const auto start = Clock::now();
            scratch.Store().SetInt("Coin", frame);
            scratch.Store().SetInt("Star", frame);
            scratch.Store().EndFrame();
            store.push_back(Micros(Clock::now() - start));
            std::this_thread::sleep_for(kBetweenFrames);
        }
        const Spread ours = SpreadOf(store);
        const Spread inFrame =
            SpreadOf(CommitsWithCheckpointsInTheFrame(scratch.Dir() + "/in-frame.sqlite"));
        state.counters["p50_us"] = ours.p50;
        state.counters["p99_us"] = ours.p99;
        state.counters["max_us"] = ours.max;
        state.counters["over_1ms"] = ours.over1ms;
        state.counters["inframe_p99_us"] = inFrame.p99;
        state.counters["inframe_max_us"] = inFrame.max;
        state.counters["inframe_over_1ms"] = inFrame.over1ms;
        state.counters["max_ratio"] = ours.max / inFrame.max;
    }
}
BENCHMARK(BM_TenThousandFramesWithCheckpoints)->Iterations(1)->Unit(benchmark::kMillisecond);

// A frame whose commit meets another process's write lock: it must give up at
// once and keep its writes for a later frame, not wait for the lock.
void BM_SqliteEndFrameWhileLocked(benchmark::State& state) {
    ScratchStore scratch;
    sqlite3* other = nullptr;
    sqlite3_open((scratch.Dir() + "/progress.sqlite").c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::int32_t n = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        scratch.Store().SetInt("Coin", ++n);
        scratch.Store().EndFrame();
        worst = std::max(worst, Micros(Clock::now() - start));
    }
    state.counters["max_us"] = worst;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
BENCHMARK(BM_SqliteEndFrameWhileLocked)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
