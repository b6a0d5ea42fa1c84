/*
 * Numbers names upward from 0: Id searches the stored spans through Text and appends a miss, so a
 * number once given keeps its name.
 */
#include "NameTable.h"

namespace pb::web {

// The id is not checked, so -1 must not get here.
std::string_view NameTable::Text(std::int32_t id) const {
    const Span s = names_[static_cast<std::size_t>(id)];
    return std::string_view(texts_).substr(s.offset, s.size);
}

std::int32_t NameTable::Id(std::string_view name) {
    const auto count = static_cast<std::int32_t>(names_.size());
    for (std::int32_t id = 0; id < count; ++id) {
        if (Text(id) == name) {
            return id;
        }
    }
    names_.push_back(
        {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(name.size())});
    texts_.append(name);
    events_.Name(count, name);
    return count;
}

}  // namespace pb::web
