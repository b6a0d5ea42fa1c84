// What the progress store costs a frame: reads of present keys, a frame with
// nothing to save, the commit of a typical frame's writes, the worst frames
// over long runs (checkpoints included; frames nearly back to back, and at the
// game's pace) beside SQLite's own checkpointing in the frame and a plain write
// of the same page, and a frame while another process holds the file locked.
// Ends with the long runs' spreads and lines "check NAME VALUE" for
// bench/check: frames over 1 ms must be none.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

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

// The long runs' spreads, for the summary after the benchmarks.
struct Summary {
    Spread ours, inFrame, plain;
    bool ran = false;
};
// Frames nearly back to back: many commits, and checkpoints that never catch up with them.
constexpr int kFrames = 10000;
constexpr auto kBetweenFrames = std::chrono::microseconds(250);
Summary g_backToBack;
// Frames at the game's pace: each checkpoint catches up, so the next commit restarts
// SQLite's log (and syncs its header), as it does in play.
constexpr int kPacedFrames = 300;
constexpr auto kBetweenPacedFrames = std::chrono::microseconds(16000);
Summary g_paced;

// The same frames committed the way SQLite does it by default: WAL with
// synchronous=NORMAL and its automatic checkpoint, which runs inside the commit.
class DefaultSqlite {
  public:
    explicit DefaultSqlite(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                     "NULL) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO progress(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr);
    }
    ~DefaultSqlite() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void Commit(int frame) {
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char* key : {"Coin", "Star"}) {
            sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 2, frame);
            sqlite3_step(upsert_);
            sqlite3_reset(upsert_);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// What the file system itself costs a frame: the page a commit appends to the
// log, written with no database and no sync, the log starting over now and then.
class PlainWrites {
  public:
    explicit PlainWrites(const std::string& path)
        : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {}
    ~PlainWrites() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    void Write(int frame) {
        const auto at = static_cast<off_t>(frame % 1000) * static_cast<off_t>(sizeof page_);
        page_[0] = static_cast<char>(frame);
        [[maybe_unused]] const ssize_t written = pwrite(fd_, page_, sizeof page_, at);
    }

  private:
    int fd_;
    char page_[4096] = {};
};

// Frames that each save a coin and a star. Each frame is committed three ways
// side by side, so that all three meet the same moments of a shared, loaded
// machine: by our store, by SQLite with its checkpoints in the frame, and as a
// plain write of the same page (the file system's own hitches).
Summary CommitFrames(int frames, std::chrono::microseconds between) {
    ScratchStore scratch;
    DefaultSqlite inFrame(scratch.Dir() + "/in-frame.sqlite");
    PlainWrites plain(scratch.Dir() + "/plain.log");
    std::vector<double> store, inFrameTimes, plainTimes;
    store.reserve(static_cast<std::size_t>(frames));
    inFrameTimes.reserve(static_cast<std::size_t>(frames));
    plainTimes.reserve(static_cast<std::size_t>(frames));
    for (int frame = 1; frame <= frames; ++frame) {
        // Whichever runs first after the sleep pays for waking up (and is the likeliest to
        // be preempted on a busy machine): each way takes that place in turn.
        for (int turn = 0; turn < 3; ++turn) {
            const auto start = Clock::now();
            switch ((frame + turn) % 3) {
                case 0:
                    scratch.Store().SetInt("Coin", frame);
                    scratch.Store().SetInt("Star", frame);
                    scratch.Store().EndFrame();
                    store.push_back(Micros(Clock::now() - start));
                    break;
                case 1:
                    inFrame.Commit(frame);
                    inFrameTimes.push_back(Micros(Clock::now() - start));
                    break;
                default:
                    plain.Write(frame);
                    plainTimes.push_back(Micros(Clock::now() - start));
                    break;
            }
        }
        // The rest of the frame, untimed.
        std::this_thread::sleep_for(between);
    }
    return {SpreadOf(store), SpreadOf(inFrameTimes), SpreadOf(plainTimes), true};
}

void Report(benchmark::State& state, const Summary& s) {
    state.counters["p50_us"] = s.ours.p50;
    state.counters["p99_us"] = s.ours.p99;
    state.counters["max_us"] = s.ours.max;
    state.counters["over_1ms"] = s.ours.over1ms;
    state.counters["inframe_p99_us"] = s.inFrame.p99;
    state.counters["inframe_max_us"] = s.inFrame.max;
    state.counters["inframe_over_1ms"] = s.inFrame.over1ms;
    state.counters["plain_max_us"] = s.plain.max;
    state.counters["plain_over_1ms"] = s.plain.over1ms;
}

void BM_TenThousandFramesWithCheckpoints(benchmark::State& state) {
    for (auto _ : state) {
        g_backToBack = CommitFrames(kFrames, kBetweenFrames);
        Report(state, g_backToBack);
    }
}
BENCHMARK(BM_TenThousandFramesWithCheckpoints)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GamePacedFramesWithCheckpoints(benchmark::State& state) {
    for (auto _ : state) {
        g_paced = CommitFrames(kPacedFrames, kBetweenPacedFrames);
        Report(state, g_paced);
    }
}
BENCHMARK(BM_GamePacedFramesWithCheckpoints)->Iterations(1)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto table = [](const char* title, int frames, const Summary& s) {
        if (!s.ran) {
            return;
        }
        std::printf(
            "\nA frame's commit over %d frames %s, microseconds (p50 / p99 / max, frames "
            "over 1 ms)\n",
            frames, title);
        auto row = [](const char* what, const Spread& x) {
            std::printf("  %-36s %8.1f %8.1f %9.1f %6.0f\n", what, x.p50, x.p99, x.max, x.over1ms);
        };
        row("our store", s.ours);
        row("SQLite, checkpoints in the frame", s.inFrame);
        row("a plain write of the page, no sync", s.plain);
    };
    table("0.25 ms apart", kFrames, g_backToBack);
    table("16 ms apart (the game's pace)", kPacedFrames, g_paced);
    if (!g_backToBack.ran && !g_paced.ran) {
        return 0;
    }
    const Summary& worst =
        g_backToBack.ran && (!g_paced.ran || g_backToBack.ours.p99 >= g_paced.ours.p99)
            ? g_backToBack
            : g_paced;
    std::printf("\ncheck store_frames_over_1ms %.0f\n",
                g_backToBack.ours.over1ms + g_paced.ours.over1ms);
    std::printf("check store_p99_commit_ms %.4f\n", worst.ours.p99 / 1000);
    return 0;
}
