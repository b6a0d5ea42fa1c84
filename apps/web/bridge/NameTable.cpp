#include "NameTable.h"

namespace pb::web {

std::int32_t NameTable::Id(std::string_view name) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    names_.emplace_back(name);
    auto id = static_cast<std::int32_t>(names_.size() - 1);
    events_.Name(id, name);
    return id;
}

}  // namespace pb::web
