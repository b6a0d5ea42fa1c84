/*
 * Keeps whole-frame snapshots in a small file of two header copies and two record slots, and finds
 * the newest usable one after a restart. A FrameRecord is built in memory by Start, then Add for
 * each key, then Seal. Write puts it in the slot its number selects, while MarkSaved notes in a
 * header how far the database has got. Recover reads both and accepts a slot only if its number is
 * above the saved one. File access passes explicit offsets, so no call depends on a shared file
 * position.
 */
#include "platform/store/FrameLog.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pb {

namespace {

// Record: magic, payload bytes, seq, payload, checksum of all before it.
// Payload entry: key bytes, value, key. Header copy: magic, version, saved seq, checksum.
constexpr std::uint32_t kRecordMagic = 0x52464250;  // "PBFR"
constexpr std::uint32_t kHeaderMagic = 0x48464250;  // "PBFH"
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kRecordHead = 4 + 4 + 8;
constexpr std::size_t kEntryHead = 4 + 4;
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 8;
// Two header copies in separate sectors, then the two slots.
constexpr off_t kHeaderAt[2] = {0, 512};
constexpr off_t kFirstSlot = 4096;

// Only the lowest bit of seq counts: 8 maps to 4096 and 7 to 4096 + 65536 = 69632. Consecutive
// frames therefore never overwrite each other, and Recover can pass a bare parity.
off_t SlotAt(std::uint64_t seq) {
    return kFirstSlot + static_cast<off_t>(seq % 2) * static_cast<off_t>(FrameRecord::kMaxBytes);
}

// Catches torn and stale bytes, not tampering: a word at a time, for the frame's sake.
std::uint64_t Checksum(const char* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    // Mixing in the size gives inputs that differ only by trailing zeros different starting
    // states.
    std::uint64_t h = 0xcbf29ce484222325ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * kPrime;
        // Multiplication carries changes only towards higher bits; the shift brings them back
        // down.
        h ^= h >> 31;
    }
    std::uint64_t tail = 0;
    // Takes the 0 to 7 bytes left over: 20 bytes make two words and a tail of 4.
    std::memcpy(&tail, data + i, size - i);
    h = (h ^ tail) * kPrime;
    return h ^ (h >> 29);
}

template <typename T>
void Put(std::vector<char>& out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

// Copies instead of casting, since keys of any length leave later fields unaligned. The caller
// must have checked that the bytes are there.
template <typename T>
T Get(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool ReadAll(int fd, char* into, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pread(fd, into, size, at);
        // End of file counts as failure too, so a header missing from a new file is simply skipped
        // by Recover.
        if (n <= 0) {
            return false;
        }
        into += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

bool WriteAll(int fd, const char* from, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, from, size, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 must end the loop, or it could spin without progress.
        if (n <= 0) {
            return false;
        }
        from += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

}  // namespace

void FrameRecord::Start(std::uint64_t seq) {
    seq_ = seq;
    bytes_.clear();
    Put(bytes_, kRecordMagic);
    // Placeholder for the payload size, which Seal fills in at offset 4.
    Put(bytes_, std::uint32_t{0});
    Put(bytes_, seq);
}

void FrameRecord::Add(std::string_view key, std::int32_t value) {
    Put(bytes_, static_cast<std::uint32_t>(key.size()));
    Put(bytes_, value);
    bytes_.insert(bytes_.end(), key.begin(), key.end());
}

void FrameRecord::Seal() {
    // One entry with key "ab" takes 8 + 2 bytes, so the payload is 10 and the checksum goes at
    // offset 26. The size is patched first because the checksum covers it.
    const auto payload = static_cast<std::uint32_t>(bytes_.size() - kRecordHead);
    std::memcpy(bytes_.data() + 4, &payload, sizeof payload);
    Put(bytes_, Checksum(bytes_.data(), bytes_.size()));
}

bool FrameRecord::Read(std::string_view bytes, std::uint64_t& seq,
                       std::vector<std::pair<std::string_view, std::int32_t>>& entries) {
    entries.clear();
    if (bytes.size() < kRecordHead + 8 || Get<std::uint32_t>(bytes.data()) != kRecordMagic) {
        return false;
    }
    const std::size_t payload = Get<std::uint32_t>(bytes.data() + 4);
    // The size check above keeps this subtraction from wrapping. A longer buffer is fine: a short
    // record leaves older bytes behind it in the slot.
    if (payload > bytes.size() - kRecordHead - 8) {
        return false;
    }
    const std::size_t end = kRecordHead + payload;
    if (Get<std::uint64_t>(bytes.data() + end) != Checksum(bytes.data(), end)) {
        return false;
    }
    seq = Get<std::uint64_t>(bytes.data() + 8);
    for (std::size_t at = kRecordHead; at < end;) {
        if (end - at < kEntryHead) {
            return false;
        }
        const std::size_t keyBytes = Get<std::uint32_t>(bytes.data() + at);
        const auto value = Get<std::int32_t>(bytes.data() + at + 4);
        at += kEntryHead;
        // Compared with the room left rather than by adding to at, so a huge length cannot slip
        // past. On false, entries may already hold some views.
        if (keyBytes > end - at) {
            return false;
        }
        entries.emplace_back(bytes.substr(at, keyBytes), value);
        at += keyBytes;
    }
    return true;
}

std::unique_ptr<FrameLog> FrameLog::Open(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    // Two writers would overwrite each other's slots.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = errno == EWOULDBLOCK ? "in use by another process" : std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return std::make_unique<FrameLog>(PassKey{}, fd, path);
}

FrameLog::FrameLog(PassKey, int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

FrameLog::~FrameLog() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

FrameLog::Recovered FrameLog::Recover() const {
    Recovered found;
    std::uint64_t saved = 0;
    for (off_t at : kHeaderAt) {
        char header[kHeaderBytes];
        if (ReadAll(fd_, header, sizeof header, at) && Get<std::uint32_t>(header) == kHeaderMagic &&
            Get<std::uint32_t>(header + 4) == kVersion &&
            Get<std::uint64_t>(header + 16) == Checksum(header, 16)) {
            saved = std::max(saved, Get<std::uint64_t>(header + 8));
        }
    }
    found.lastSeq = saved;
    std::vector<char> slot(FrameRecord::kMaxBytes);
    std::vector<std::pair<std::string_view, std::int32_t>> entries;
    for (std::uint64_t parity = 0; parity < 2; ++parity) {
        std::uint64_t seq = 0;
        const off_t at = SlotAt(parity);
        // A file cut short by a crash reads as zeros past its end.
        std::fill(slot.begin(), slot.end(), '\0');
        const ssize_t n = pread(fd_, slot.data(), slot.size(), at);
        // With 6 saved and slots holding 8 and 7, the first pass raises lastSeq to 8 and the
        // second rejects 7. The parity test rejects a record lying in the wrong slot.
        if (n <= 0 ||
            !FrameRecord::Read({slot.data(), static_cast<std::size_t>(n)}, seq, entries) ||
            seq % 2 != parity || seq <= found.lastSeq) {
            continue;
        }
        found.lastSeq = seq;
        found.newer = true;
        // Copies the keys into strings, as the views point into the buffer that the next pass
        // clears.
        found.entries.assign(entries.begin(), entries.end());
    }
    return found;
}

bool FrameLog::Write(const FrameRecord& record) const {
    const std::vector<char>& bytes = record.Bytes();
    // An oversized record is refused before any byte is written, since it would run into the other
    // slot or past the end of the layout.
    return bytes.size() <= FrameRecord::kMaxBytes &&
           WriteAll(fd_, bytes.data(), bytes.size(), SlotAt(record.Seq()));
}

bool FrameLog::MarkSaved(std::uint64_t seq) {
    std::vector<char> header;
    Put(header, kHeaderMagic);
    Put(header, kVersion);
    Put(header, seq);
    Put(header, Checksum(header.data(), header.size()));
    // Alternate copies: a torn header write leaves the other one standing.
    const off_t at = kHeaderAt[headerWrites_++ % 2];
    return WriteAll(fd_, header.data(), header.size(), at) && fdatasync(fd_) == 0;
}

void FrameLog::Remove() {
    unlink(path_.c_str());
    close(fd_);
    // Tells the destructor there is nothing left to close; the number may by then belong to
    // another file.
    fd_ = -1;
}

}  // namespace pb
