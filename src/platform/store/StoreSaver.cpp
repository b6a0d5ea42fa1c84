#include "platform/store/StoreSaver.h"

#include <climits>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace pb {

namespace {

// A save that could not finish (the file locked by another process, the disk full) is
// tried again this much later.
constexpr std::chrono::milliseconds kRetry{50};

constexpr const char* kUpsert =
    "INSERT INTO progress(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::unique_ptr<StoreSaver> StoreSaver::Start(sqlite3* db, FrameLog* frames, Saved saved,
                                              std::uint64_t savedSeq, std::string& why) {
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Off the game's thread a short wait is harmless: it rides out another process's commit.
    sqlite3_busy_timeout(db, 100);
    // Checkpoints run right after each save, on this thread, never inside a commit.
    sqlite3_wal_autocheckpoint(db, 0);
    return std::make_unique<StoreSaver>(PassKey{}, db, upsert, frames, std::move(saved), savedSeq);
}

StoreSaver::StoreSaver(PassKey, sqlite3* db, sqlite3_stmt* upsert, FrameLog* frames, Saved saved,
                       std::uint64_t savedSeq)
    : db_(db),
      upsert_(upsert),
      frames_(frames),
      saved_(std::move(saved)),
      helperSaved_(savedSeq),
      savedSeq_(savedSeq) {
    thread_ = std::thread([this] { Run(); });
}

StoreSaver::~StoreSaver() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sqlite3_finalize(upsert_);
    // The last connection to close checkpoints what is left and removes the log.
    sqlite3_close_v2(db_);
}

void StoreSaver::Offer(FrameRecord& record) {
    buffers_[gameBuffer_].Swap(record);
    gameBuffer_ = between_.exchange(gameBuffer_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

void StoreSaver::Take() {
    if ((between_.load(std::memory_order_relaxed) & kFresh) != 0) {
        helperBuffer_ = between_.exchange(helperBuffer_, std::memory_order_acq_rel) & ~kFresh;
    }
}

bool StoreSaver::WaitUntilSaved(std::uint64_t seq) {
    std::unique_lock<std::mutex> lock(mutex_);
    hurry_ = true;
    wake_.notify_one();
    savedCv_.wait_for(lock, std::chrono::seconds(1), [&] { return savedSeq_ >= seq || stop_; });
    return savedSeq_ >= seq;
}

bool StoreSaver::ReadState(bool mayWait, bool& failing, std::string& why, std::uint32_t& reports) {
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (mayWait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        return false;
    }
    failing = failing_;
    why = why_;
    reports = reports_.load(std::memory_order_relaxed);
    return true;
}

bool StoreSaver::Save(std::string& why) {
    const FrameRecord& work = buffers_[helperBuffer_];
    std::vector<std::pair<std::string_view, std::int32_t>> entries;
    std::uint64_t seq = 0;
    if (!FrameRecord::Read({work.Bytes().data(), work.Bytes().size()}, seq, entries)) {
        why = "a frame's progress was damaged in memory";
        return false;
    }
    std::vector<std::pair<std::string_view, std::int32_t>> changed;
    for (const auto& entry : entries) {
        auto it = saved_.find(entry.first);
        if (it == saved_.end() || it->second != entry.second) {
            changed.push_back(entry);
        }
    }
    auto fail = [&] {
        // The cause is read at the failing step: a rollback would reset it.
        why = sqlite3_errmsg(db_);
        if (sqlite3_get_autocommit(db_) == 0) {
            Exec(db_, "ROLLBACK");
        }
        return false;
    };
    if (!changed.empty()) {
        if (!Exec(db_, "BEGIN IMMEDIATE")) {
            return fail();
        }
        for (const auto& [key, value] : changed) {
            if (key.size() > static_cast<std::size_t>(INT_MAX)) {
                continue;
            }
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 2, value);
            const int rc = sqlite3_step(upsert_);
            sqlite3_reset(upsert_);
            if (rc != SQLITE_DONE) {
                return fail();
            }
        }
        if (!Exec(db_, "COMMIT")) {
            return fail();
        }
        for (const auto& [key, value] : changed) {
            auto it = saved_.find(key);
            if (it == saved_.end()) {
                saved_.emplace(std::string(key), value);
            } else {
                it->second = value;
            }
        }
    }
    // synchronous=NORMAL: the commit reached the OS; the checkpoint syncs the log, copies it
    // into the file and syncs that. Only then is the frame safe from a power cut.
    int logFrames = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) !=
        SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    if (logFrames < 0 || copied < logFrames) {
        why = "another program is reading an older state of the file";
        return false;
    }
    if (frames_ && !frames_->MarkSaved(seq)) {
        why = "cannot write " + frames_->Path();
        return false;
    }
    return true;
}

void StoreSaver::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::chrono::milliseconds pause = kDelay;
    for (;;) {
        // Woken early only off the frame: to hurry, or to stop (which saves at once).
        wake_.wait_for(lock, pause, [&] { return stop_ || hurry_; });
        const bool stopping = stop_;
        hurry_ = false;
        lock.unlock();
        Take();
        const std::uint64_t seq = buffers_[helperBuffer_].Seq();
        std::string why;
        const bool pending = seq > helperSaved_;
        const bool ok = !pending || Save(why);
        if (pending && ok) {
            helperSaved_ = seq;
        }
        lock.lock();
        if (pending) {
            if (ok) {
                savedSeq_ = seq;
            } else {
                why_ = why;
            }
            if (failing_ == ok) {
                failing_ = !ok;
                reports_.fetch_add(1, std::memory_order_relaxed);
            }
            savedCv_.notify_all();
        }
        if (stopping) {
            break;  // the last try was made
        }
        pause = ok ? kDelay : kRetry;
    }
    savedCv_.notify_all();
}

}  // namespace pb
