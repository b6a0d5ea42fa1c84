#include "platform/content/ComponentRegistry.h"

namespace pb {

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

const TypeInfo* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& t : types_) {
        if (t.cppType == type) {
            return &t;
        }
    }
    return nullptr;
}

}  // namespace pb
