#include "platform/store/SqliteProgressStore.h"

#include <cassert>
#include <climits>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

namespace pb {

namespace {

namespace fs = std::filesystem;

// Bumped when the table changes; a file with another version is not ours to read.
constexpr int kSchemaVersion = 1;

// The user_version written here is kSchemaVersion.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

constexpr const char* kUpsert =
    "INSERT INTO progress(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Companions that belong to a database file and must travel with it: a stale WAL left
// beside a fresh file would be replayed into it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal", "-frames"};

bool IsReadOnly(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

bool IsTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Moves `path` (and its companions) to the first free <path>.broken-<N>; "" when it cannot.
std::string SetAside(const std::string& path, std::error_code& ec) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".broken-" + std::to_string(n);
        bool taken = Exists(aside);
        for (const char* suffix : kCompanions) {
            taken = taken || Exists(aside + suffix);
        }
        if (!taken) {
            break;
        }
    }
    fs::rename(path, aside, ec);
    if (ec) {
        return {};
    }
    for (const char* suffix : kCompanions) {
        if (Exists(path + suffix)) {
            std::error_code companionEc;
            fs::rename(path + suffix, aside + suffix, companionEc);
        }
    }
    return aside;
}

}  // namespace

void SqliteProgressStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteProgressStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqliteProgressStore::SqliteProgressStore(PassKey, const Log& log) : log_(&log) {}

SqliteProgressStore::~SqliteProgressStore() { Close(); }

std::unique_ptr<SqliteProgressStore> SqliteProgressStore::Open(const std::string& path,
                                                               const Log& log) {
    auto store = std::make_unique<SqliteProgressStore>(PassKey{}, log);
    std::string why;
    Attempt attempt = Attempt::Transient;
    bool existed = false;
    if (path.empty()) {
        why = "no file name given";
    } else {
        fs::path parent = fs::path(path).parent_path();
        std::error_code ec;
        if (!parent.empty()) {
            fs::create_directories(parent, ec);
        }
        existed = Exists(path);
        attempt = store->Attach(path, why);
        if (attempt == Attempt::Ok) {
            return store;
        }
        if (ec && !existed) {
            why += "; cannot create " + parent.string() + ": " + ec.message();
        }
    }

    if (attempt == Attempt::ReadOnly) {
        // The progress is good: play on with it rather than set it aside.
        std::string readWhy;
        if (store->AttachReadOnly(path, readWhy) == Attempt::Ok) {
            log.Error("progress store " + path + " cannot be saved (" + why +
                      "): this run's progress is kept in memory only");
            return store;
        }
        why += "; reading it failed too: " + readWhy;
    }
    if (attempt == Attempt::Unusable && existed) {
        std::error_code ec;
        std::string aside = SetAside(path, ec);
        if (aside.empty()) {
            log.Error("progress store " + path + " cannot be read (" + why +
                      ") and cannot be set aside (" + ec.message() + ")");
        } else {
            log.Error("progress store " + path + " cannot be read (" + why + "); set aside as " +
                      aside + ", starting a fresh store");
            if (store->Attach(path, why) == Attempt::Ok) {
                return store;
            }
            log.Error("progress store " + path + " cannot be created (" + why + ")");
        }
    } else {
        log.Error("progress store " + path + " cannot be opened (" + why + ")");
    }

    log.Error("progress store: this run's progress is kept in memory only");
    return store;
}

int SqliteProgressStore::Prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    out.reset(stmt);
    return rc;
}

int SqliteProgressStore::QueryInt(sqlite3* db, const char* sql, int& out) {
    Stmt stmt;
    int rc = Prepare(db, sql, stmt);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt.get());
    }
    if (rc != SQLITE_ROW) {
        return rc;
    }
    out = sqlite3_column_int(stmt.get(), 0);
    return SQLITE_OK;
}

SqliteProgressStore::Attempt SqliteProgressStore::Failed(sqlite3* db, int rc, std::string& why) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (IsReadOnly(rc)) {
        return Attempt::ReadOnly;
    }
    return IsTransient(rc) ? Attempt::Transient : Attempt::Unusable;
}

SqliteProgressStore::Attempt SqliteProgressStore::Inspect(sqlite3* db, bool& fresh,
                                                          std::string& why) {
    // Garbage and damaged files fail here, on the first read.
    Stmt check;
    int rc = Prepare(db, "PRAGMA quick_check", check);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check.get());
    }
    if (rc != SQLITE_ROW) {
        return Failed(db, rc, why);
    }
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok") {
        why = std::string("integrity check failed: ") + (verdict ? verdict : "no verdict");
        return Attempt::Unusable;
    }
    int version = 0;
    int objects = 0;
    if ((rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
        return Failed(db, rc, why);
    }
    fresh = objects == 0 && version == 0;
    if (!fresh && version != kSchemaVersion) {
        why = "not a progress store (schema version " + std::to_string(version) + ")";
        return Attempt::Unusable;
    }
    return Attempt::Ok;
}

SqliteProgressStore::Attempt SqliteProgressStore::Load(sqlite3* db, Values& loaded,
                                                       std::string& why) {
    Stmt select;
    int rc = Prepare(db, "SELECT key, value FROM progress", select);
    if (rc != SQLITE_OK) {
        return Failed(db, rc, why);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
        if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT ||
            sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || value < INT32_MIN ||
            value > INT32_MAX) {
            why = "a row is not a text key with a 32-bit integer value";
            return Attempt::Unusable;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0));
        loaded.emplace(std::string(text, size), Entry{static_cast<std::int32_t>(value), false});
    }
    if (rc != SQLITE_DONE) {
        return Failed(db, rc, why);
    }
    // Keys without a unique constraint cannot take the upsert: not our table.
    Stmt trial;
    if ((rc = Prepare(db, kUpsert, trial)) != SQLITE_OK) {
        return Failed(db, rc, why);
    }
    return Attempt::Ok;
}

SqliteProgressStore::Attempt SqliteProgressStore::Attach(const std::string& path,
                                                         std::string& why) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        return Failed(db.get(), rc, why);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Before the first frame a wait is harmless: it rides out another process's commit.
    sqlite3_busy_timeout(db.get(), 200);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        why = "the file is read-only";
        return Attempt::ReadOnly;
    }
    // Until the file is known to be ours nothing may write to it, not even a checkpoint on
    // close: a file set aside keeps its bytes.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool fresh = false;
    Values loaded;
    Attempt attempt = Inspect(db.get(), fresh, why);
    if (attempt == Attempt::Ok && !fresh) {
        attempt = Load(db.get(), loaded, why);
    }
    if (attempt != Attempt::Ok) {
        return attempt;
    }

    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // synchronous=NORMAL: with WAL a commit is safe from a killed process once it has reached
    // the OS; only a power cut may drop the last frames, and it never corrupts the file.
    if ((rc = sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                           nullptr, nullptr)) != SQLITE_OK ||
        (fresh &&
         (rc = sqlite3_exec(db.get(), kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK)) {
        return Failed(db.get(), rc, why);
    }

    StoreSaver::Saved saved;
    for (const auto& [key, entry] : loaded) {
        saved.emplace(key, entry.value);
    }
    path_ = path;
    const bool recovered = Recover(fresh, loaded);
    // From now on the file is the saver's, on its own thread.
    saver_ = StoreSaver::Start(db.release(), frames_.get(), std::move(saved), seq_, why);
    if (!saver_) {
        frames_.reset();
        return Attempt::Transient;
    }
    values_ = std::move(loaded);
    dirty_.clear();
    saveFailing_ = false;
    framesFailing_ = false;
    seenReports_ = 0;
    if (recovered) {
        // What the last run ended but did not save: into the file, as a frame of its own,
        // kept in the frames file too until the next frame's slot is the other one.
        Encode();
        if (!frames_->Write(record_)) {
            log_->Error("progress store " + path_ + ": cannot write " + frames_->Path());
        }
        saver_->Offer(record_);
    }
    return Attempt::Ok;
}

bool SqliteProgressStore::Recover(bool fresh, Values& loaded) {
    seq_ = 0;
    std::string framesWhy;
    frames_ = FrameLog::Open(path_ + "-frames", framesWhy);
    if (!frames_) {
        // Saving still works, within a second; a killed process may lose that second.
        log_->Info("progress store " + path_ + ": no frames file (" + framesWhy + ")");
        return false;
    }
    FrameLog::Recovered found = frames_->Recover();
    seq_ = found.lastSeq;
    if (fresh) {
        // Frames of a file that is gone are not this one's; numbering goes on past them.
        if (found.newer && !frames_->MarkSaved(seq_)) {
            log_->Error("progress store " + path_ + ": cannot write " + frames_->Path());
        }
        return false;
    }
    if (!found.newer) {
        return false;
    }
    for (auto& [key, value] : found.entries) {
        loaded[key] = Entry{value, false};
    }
    return true;
}

SqliteProgressStore::Attempt SqliteProgressStore::AttachReadOnly(const std::string& path,
                                                                 std::string& why) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        return Failed(db.get(), rc, why);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 200);
    bool fresh = false;
    Values loaded;
    Attempt attempt = Inspect(db.get(), fresh, why);
    if (attempt == Attempt::Ok && !fresh) {
        attempt = Load(db.get(), loaded, why);
    }
    if (attempt != Attempt::Ok) {
        return attempt;
    }
    // Everything is in memory now; nothing will be written, so the file is let go.
    values_ = std::move(loaded);
    dirty_.clear();
    path_ = path;
    return Attempt::Ok;
}

bool SqliteProgressStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::int32_t SqliteProgressStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second.value;
}

void SqliteProgressStore::SetInt(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Entry{value, false}).first;
    } else if (it->second.value == value) {
        // Either the file already holds it or the key is already queued: nothing to write.
        return;
    } else {
        it->second.value = value;
    }
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(&*it);
    }
}

void SqliteProgressStore::EndFrame() {
    if (!saver_) {
        ForgetDirty();
        return;
    }
    if (!dirty_.empty()) {
        ForgetDirty();
        Encode();
        // The frame's one write, and its only system call: no lock, no sync, no wake-up.
        const bool written = !frames_ || frames_->Write(record_);
        if (written == framesFailing_) {
            framesFailing_ = !written;
            if (framesFailing_) {
                log_->Error("progress store " + path_ + ": cannot write " + frames_->Path() +
                            "; saving within a second only");
            }
        }
        saver_->Offer(record_);
    }
    if (saver_->Reports() != seenReports_) {
        ReportSaving(false);
    }
}

void SqliteProgressStore::Encode() {
    record_.Start(++seq_);
    for (const auto& [key, entry] : values_) {
        record_.Add(key, entry.value);
    }
    record_.Seal();
}

void SqliteProgressStore::ReportSaving(bool mayWait) {
    bool failing = false;
    std::string why;
    if (!saver_->ReadState(mayWait, failing, why, seenReports_) || failing == saveFailing_) {
        return;
    }
    saveFailing_ = failing;
    if (failing) {
        // Said once, not every frame; the frames stay safe from a killed process meanwhile.
        log_->Error("progress store " + path_ + ": cannot save (" + why + "), retrying");
    } else {
        log_->Info("progress store " + path_ + ": saving again");
    }
}

void SqliteProgressStore::ForgetDirty() {
    for (Values::value_type* entry : dirty_) {
        entry->second.dirty = false;
    }
    dirty_.clear();
}

bool SqliteProgressStore::WaitUntilDurable() {
    if (!saver_) {
        return false;
    }
    const bool saved = saver_->WaitUntilSaved(seq_);
    ReportSaving(true);
    return saved;
}

void SqliteProgressStore::Close() {
    if (!saver_) {
        return;
    }
    EndFrame();
    const bool saved = WaitUntilDurable();
    if (!saved) {
        log_->Error("progress store " + path_ + ": the last frames could not be saved" +
                    (frames_ && !framesFailing_ ? "; " + frames_->Path() + " keeps them" : ""));
    }
    saver_.reset();
    if (saved && frames_) {
        frames_->Remove();
    }
    frames_.reset();
}

std::vector<std::pair<std::string, std::int32_t>> SqliteProgressStore::Snapshot() const {
    std::vector<std::pair<std::string, std::int32_t>> all;
    all.reserve(values_.size());
    for (const auto& [key, entry] : values_) {
        all.emplace_back(key, entry.value);
    }
    return all;
}

}  // namespace pb
