/*
 * Reports a write to the trace only when it changes what the inner store holds.
 */
#include "TracingStore.h"

namespace pb::cli {

void TracingStore::SetInt(std::string_view key, std::int32_t value) {
    // Must be worked out before the write, after which old and new would be equal. A missing key
    // counts as changed whatever GetInt returns for it.
    const bool changed = !inner_.HasKey(key) || inner_.GetInt(key) != value;
    inner_.SetInt(key, value);
    if (changed) {
        trace_.Set(key, value);
    }
}

}  // namespace pb::cli
