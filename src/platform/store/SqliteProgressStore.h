#pragma once
// The native progress store: one SQLite file, held whole in memory while the
// game runs. Reads never touch the file. At the end of a frame that wrote, the
// whole progress goes to the frames file beside it in one write, so a killed
// process loses at most the frame in progress and never half a frame; a helper
// thread saves it into the SQLite file and syncs it within a second, outside
// the frame, so a power cut loses at most the last second. The next start
// takes a frame the SQLite file missed from the frames file. A file that
// cannot be used is set aside under a new name, never deleted; one that can be
// read but not written is played from, its progress kept in memory.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/FrameLog.h"
#include "platform/store/ProgressStore.h"
#include "platform/store/StoreSaver.h"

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
    bool IsPersistent() const { return saver_ != nullptr; }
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
    // Takes a frame the SQLite file missed from the frames file into `loaded`.
    bool Recover(bool fresh, Values& loaded);
    void Encode();
    // Logs when saving starts failing or works again, at most once each way.
    void ReportSaving(bool mayWait);
    void ForgetDirty();

    const Log* log_;
    Values values_;
    // Nodes of values_ written this frame; map nodes never move, and the buffer is reused.
    std::vector<Values::value_type*> dirty_;
    // The latest frame's whole progress, and its number.
    FrameRecord record_;
    std::uint64_t seq_ = 0;
    std::unique_ptr<FrameLog> frames_;
    std::unique_ptr<StoreSaver> saver_;  // saves into the file; null when nothing is kept
    std::uint32_t seenReports_ = 0;
    std::string path_;
    bool saveFailing_ = false;
    bool framesFailing_ = false;
};

}  // namespace pb
