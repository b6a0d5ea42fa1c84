#pragma once
// The player's saved progress: named 32-bit integers. The game only ever uses
// HasKey, GetInt and SetInt; a written value reads back at once, and making it
// durable is the store's business, paced by the engine through EndFrame.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pb {

class ProgressStore {
  public:
    ProgressStore() = default;
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;
    virtual ~ProgressStore() = default;

    // True once a value has ever been stored under the key (even 0).
    virtual bool HasKey(std::string_view key) const = 0;
    // 0 when nothing was ever stored under the key.
    virtual std::int32_t GetInt(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;

    // Engine only: makes the frame's writes durable together. Called at the end of every frame.
    virtual void EndFrame() = 0;
    // Engine only: final commit on exit. Reads keep working afterwards.
    virtual void Close() = 0;
    // Every key with its value, sorted by key (byte order), for the trace's `end` line.
    virtual std::vector<std::pair<std::string, std::int32_t>> Snapshot() const = 0;
};

}  // namespace pb
