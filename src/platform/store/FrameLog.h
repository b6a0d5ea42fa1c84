#pragma once
// The frames file beside the progress database. A frame that wrote progress
// leaves the whole progress here in one write, to one of two slots in turn, so
// that a killed process keeps every ended frame without the frame waiting for
// the database or the disk. A torn slot fails its checksum and the other slot,
// one frame older, stands. The header names the last frame the database holds
// durably; only a slot of a later frame is what the database is missing. The
// file is the one machine's scratch, so numbers are in its own byte order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {

// One frame's progress, whole: every key with its value, and the frame's number.
class FrameRecord {
  public:
    // A slot's room; a record of more keys than fit is still saved, by the database alone.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    void Start(std::uint64_t seq);
    void Add(std::string_view key, std::int32_t value);
    // Closes the record with its checksum.
    void Seal();
    std::uint64_t Seq() const { return seq_; }
    const std::vector<char>& Bytes() const { return bytes_; }
    // Reads a sealed record's entries into `entries` (views into `bytes`). False when the
    // bytes are not a whole record: torn, zeros, or garbage.
    static bool Read(std::string_view bytes, std::uint64_t& seq,
                     std::vector<std::pair<std::string_view, std::int32_t>>& entries);

    void Swap(FrameRecord& other) noexcept {
        bytes_.swap(other.bytes_);
        std::swap(seq_, other.seq_);
    }

  private:
    std::vector<char> bytes_;
    std::uint64_t seq_ = 0;
};

class FrameLog {
    struct PassKey {};

  public:
    // What a run that did not close cleanly left behind.
    struct Recovered {
        std::uint64_t lastSeq = 0;  // the highest frame number in the file
        bool newer = false;         // a frame the database may not hold
        std::vector<std::pair<std::string, std::int32_t>> entries;  // that frame's progress
    };

    // Null, with the cause, when the file cannot be opened or another process uses it.
    static std::unique_ptr<FrameLog> Open(const std::string& path, std::string& why);
    FrameLog(PassKey, int fd, std::string path);
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;
    ~FrameLog();

    Recovered Recover() const;
    // The frame's one write; no sync. Safe beside MarkSaved on another thread.
    bool Write(const FrameRecord& record) const;
    // The database holds every frame up to `seq` durably: says so, synced. One thread only.
    bool MarkSaved(std::uint64_t seq);
    // After a clean close, when the database holds everything.
    void Remove();
    const std::string& Path() const { return path_; }

  private:
    int fd_;
    std::string path_;
    unsigned headerWrites_ = 0;
};

}  // namespace pb
