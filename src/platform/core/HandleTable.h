#pragma once
// Slots of live objects and components, each with a generation. A Ref keeps
// an index and the generation it saw; a freed slot bumps its generation, so
// a stale Ref reads as empty instead of pointing at freed memory.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pb {

struct Handle {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
    friend bool operator==(Handle, Handle) = default;
};

class HandleTable {
  public:
    HandleTable() {
        // Objects come and go in play: reuse should not allocate.
        slots_.reserve(4096);
        free_.reserve(4096);
    }

    Handle Add(void* target) {
        if (!free_.empty()) {
            std::uint32_t index = free_.back();
            free_.pop_back();
            slots_[index].target = target;
            return {index, slots_[index].generation};
        }
        slots_.push_back({target, 1});
        return {static_cast<std::uint32_t>(slots_.size() - 1), 1};
    }
    void Remove(Handle h) {
        if (Get(h) == nullptr) {
            return;
        }
        slots_[h.index].target = nullptr;
        ++slots_[h.index].generation;
        free_.push_back(h.index);
    }
    void* Get(Handle h) const {
        if (h.index >= slots_.size() || slots_[h.index].generation != h.generation) {
            return nullptr;
        }
        return slots_[h.index].target;
    }

    // Room for `count` slots in all, so that adding and removing up to there
    // takes no memory.
    void Reserve(std::size_t count) {
        slots_.reserve(count);
        free_.reserve(count);
    }

    // Slots ever used, live or free for reuse.
    std::size_t size() const { return slots_.size(); }

  private:
    struct Slot {
        void* target;
        std::uint32_t generation;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace pb
