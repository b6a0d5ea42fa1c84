#pragma once
// Moves SQLite's checkpoints out of the game's frames. A commit in WAL mode with
// synchronous=NORMAL only appends to the log, which survives a killed process
// at once; the fsyncs that make it survive a power cut come with a checkpoint.
// SQLite would run those inside a commit every thousand pages (three fsyncs,
// milliseconds of a frame). This helper thread runs them instead, on its own
// connection, soon after each commit.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace pb {

class WalCheckpointer {
    struct PassKey {};

  public:
    // How long after a commit its checkpoint may wait, gathering later commits.
    static constexpr std::chrono::milliseconds kDelay{250};

    // Null when the file cannot be opened a second time; the caller then keeps
    // SQLite's own checkpoints.
    static std::unique_ptr<WalCheckpointer> Start(const std::string& path);

    WalCheckpointer(PassKey, sqlite3* db);
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;
    // Stops the thread; commits not yet checkpointed stay safe in the log.
    ~WalCheckpointer();

    // After each commit. Cheap: takes a lock no one holds for long and wakes the thread.
    void Committed();
    // Blocks until every commit made before the call has been checkpointed (or the
    // checkpoint keeps failing for a second). For shutdown and tests, never in a frame.
    bool WaitUntilDurable();

  private:
    void Run();
    bool CheckpointOnce();

    sqlite3* db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable durable_;
    std::uint64_t committed_ = 0;  // commits reported
    std::uint64_t durable_upto_ = 0;
    bool hurry_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pb
