/*
 * Serves progress reads and writes from one sorted map, with nothing written to disk.
 */
#include "platform/store/MemoryProgressStore.h"

namespace pb {

bool MemoryProgressStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::int32_t MemoryProgressStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void MemoryProgressStore::SetInt(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        // An owned string is built only for a new key.
        values_.emplace(std::string(key), value);
    }
}

// The map's order is already the byte order that ProgressStore asks for, so no sort is needed.
std::vector<std::pair<std::string, std::int32_t>> MemoryProgressStore::Snapshot() const {
    return {values_.begin(), values_.end()};
}

}  // namespace pb
