#pragma once
// The native progress store: one SQLite file, held whole in memory while the
// game runs. Reads never touch the file; the writes of a frame go to disk in
// one transaction at its end, so a killed process loses at most the frame in
// progress and never leaves a half-written store; a helper thread makes them
// safe from a power cut within a second, outside the frame. A file that cannot
// be used is set aside under a new name, never deleted; one that can be read
// but not written is played from, its progress kept in memory.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/ProgressStore.h"
#include "platform/store/WalCheckpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

class SqliteProgressStore final : public ProgressStore {
    struct PassKey {};

  public:
    // Never fails. A file that is not a usable store is renamed to <path>.broken-<N> (first
    // free N) and a fresh store is made at `path`; when even that is impossible the run goes
    // on with a store in memory. Both cases are logged as errors. Creates parent directories.
    // `log` must outlive the store.
    static std::unique_ptr<SqliteProgressStore> Open(const std::string& path, const Log& log);

    SqliteProgressStore(PassKey, const Log& log);
    ~SqliteProgressStore() override;

    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, std::int32_t value) override;

    void EndFrame() override;
    void Close() override;
    std::vector<std::pair<std::string, std::int32_t>> Snapshot() const override;

    // False when the store fell back to memory, the file is read-only, or after Close:
    // writes are no longer kept.
    bool IsPersistent() const { return persistent_; }
    // Blocks until every ended frame is safe from a power cut. Not for frames: for
    // shutdown and tests. False when that cannot be confirmed.
    bool WaitUntilDurable();

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    struct Entry {
        std::int32_t value;
        bool dirty;  // written since the last commit
    };
    using Values = std::map<std::string, Entry, std::less<>>;

    // Transient failures (locked by another process, disk full, out of memory) must not
    // get a good file set aside.
    // ReadOnly: a good store that this process may not write.
    enum class Attempt { Ok, Unusable, Transient, ReadOnly };
    Attempt Attach(const std::string& path, std::string& why);
    Attempt AttachReadOnly(const std::string& path, std::string& why);
    // Read only, so that a file found not to be ours keeps its bytes.
    static Attempt Inspect(sqlite3* db, bool& fresh, std::string& why);
    static Attempt Load(sqlite3* db, Values& loaded, std::string& why);
    static Attempt Failed(sqlite3* db, int rc, std::string& why);
    static int Prepare(sqlite3* db, const char* sql, Stmt& out);
    static int QueryInt(sqlite3* db, const char* sql, int& out);
    // False with the first failure's cause in `why`.
    bool Commit(std::string& why);
    void ForgetDirty();

    const Log* log_;
    Values values_;
    // Nodes of values_ written this frame; map nodes never move, and the buffer is reused.
    std::vector<Values::value_type*> dirty_;
    Db db_;
    Stmt begin_;
    Stmt upsert_;
    Stmt commit_;
    Stmt rollback_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    std::string path_;
    bool persistent_ = false;
    bool commitFailing_ = false;
};

}  // namespace pb
