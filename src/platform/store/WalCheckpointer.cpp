#include "platform/store/WalCheckpointer.h"

#include <string_view>

#include <sqlite3.h>

namespace pb {

namespace {
// A checkpoint that could not finish (another process reading an old snapshot) is
// tried again this much later.
constexpr std::chrono::milliseconds kRetry{50};

bool InWalMode(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        wal = mode != nullptr && std::string_view(mode) == "wal";
    }
    sqlite3_finalize(stmt);
    return wal;
}
}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Off the game's thread a short wait is harmless and saves a retry.
    sqlite3_busy_timeout(db, 100);
    // A connection learns that the file is in WAL mode on its first read; until then a
    // checkpoint would quietly do nothing.
    if (!InWalMode(db)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::make_unique<WalCheckpointer>(PassKey{}, db);
}

WalCheckpointer::WalCheckpointer(PassKey, sqlite3* db) : db_(db) {
    thread_ = std::thread([this] { Run(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sqlite3_close_v2(db_);
}

void WalCheckpointer::Committed() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++committed_;
    }
    wake_.notify_one();
}

bool WalCheckpointer::WaitUntilDurable() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t target = committed_;
    hurry_ = true;
    wake_.notify_one();
    return durable_.wait_for(lock, std::chrono::seconds(1), [&] {
        return durable_upto_ >= target || stop_;
    }) && durable_upto_ >= target;
}

bool WalCheckpointer::CheckpointOnce() {
    int logFrames = 0;
    int copied = 0;
    // Passive: never waits for the game's connection, which may be committing.
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    return rc == SQLITE_OK && logFrames >= 0 && copied >= logFrames;
}

void WalCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        wake_.wait(lock, [&] { return stop_ || committed_ > durable_upto_; });
        if (stop_) {
            break;
        }
        // Gather the commits of the next few frames into one checkpoint.
        wake_.wait_for(lock, kDelay, [&] { return stop_ || hurry_; });
        if (stop_) {
            break;
        }
        const std::uint64_t target = committed_;
        lock.unlock();
        const bool done = CheckpointOnce();
        lock.lock();
        if (done) {
            durable_upto_ = target;
            hurry_ = false;
            durable_.notify_all();
        } else {
            wake_.wait_for(lock, kRetry, [&] { return stop_; });
        }
    }
    durable_.notify_all();
}

}  // namespace pb
