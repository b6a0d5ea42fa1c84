#pragma once
// Saves the progress into its SQLite file on a helper thread, so that no frame
// waits for the database or the disk: SQLite's commits, its checkpoints and the
// first commit after each checkpoint (which syncs the restarted log's header)
// cost milliseconds on a busy machine. The game thread hands over each frame's
// whole progress through three buffers and one atomic exchange: no lock, no
// system call, and no wake-up (a woken thread may take the game's processor);
// a newer frame replaces one not yet saved. The helper looks every quarter of
// a second, commits what changed, checkpoints it into the file itself
// (synced), then marks it saved in the frames file.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/store/FrameLog.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pb {

class StoreSaver {
    struct PassKey {};

  public:
    // How often the helper looks for a newer frame: how long a change may wait for its save.
    static constexpr std::chrono::milliseconds kDelay{250};
    using Saved = std::map<std::string, std::int32_t, std::less<>>;

    // Takes over `db` (WAL mode, the progress table ready; closed with the saver). `saved`
    // is what the file holds, as of frame `savedSeq`; `frames` (may be null) must outlive the
    // saver. Null, with the cause, when the statements cannot be prepared (`db` is then closed).
    static std::unique_ptr<StoreSaver> Start(sqlite3* db, FrameLog* frames, Saved saved,
                                             std::uint64_t savedSeq, std::string& why);
    StoreSaver(PassKey, sqlite3* db, sqlite3_stmt* upsert, FrameLog* frames, Saved saved,
               std::uint64_t savedSeq);
    StoreSaver(const StoreSaver&) = delete;
    StoreSaver& operator=(const StoreSaver&) = delete;
    // Tries once more to save what it was handed, then stops and closes the file.
    ~StoreSaver();

    // Game thread: hands over `record`, taking back a spare buffer in its place. Wait-free.
    void Offer(FrameRecord& record);
    // Blocks until frame `seq` is saved, or a second passed. Never in a frame.
    bool WaitUntilSaved(std::uint64_t seq);

    // Changes every time saving starts failing or works again; cheap, for every frame.
    std::uint32_t Reports() const { return reports_.load(std::memory_order_relaxed); }
    // Whether saving fails now, and why. Unless `mayWait`, false when it would wait.
    bool ReadState(bool mayWait, bool& failing, std::string& why, std::uint32_t& reports);

  private:
    void Run();
    // Helper thread: the newest frame handed over, if there is a newer one, into its buffer.
    void Take();
    bool Save(std::string& why);

    // The hand-over: the game's buffer, the one between (with kFresh when not yet
    // taken) and the helper's, each index owned by one side or the exchange.
    static constexpr unsigned kFresh = 4;
    FrameRecord buffers_[3];
    unsigned gameBuffer_ = 0;
    std::atomic<unsigned> between_{1};
    unsigned helperBuffer_ = 2;

    sqlite3* db_;
    sqlite3_stmt* upsert_;
    FrameLog* frames_;
    Saved saved_;  // the helper's own: what the file holds
    std::uint64_t helperSaved_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable savedCv_;
    std::uint64_t savedSeq_ = 0;
    bool hurry_ = false;
    bool stop_ = false;
    bool failing_ = false;
    std::string why_;
    std::atomic<std::uint32_t> reports_{0};
    std::thread thread_;
};

}  // namespace pb
