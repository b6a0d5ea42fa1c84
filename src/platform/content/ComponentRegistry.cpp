/*
 * Stores one TypeInfo per registration and finds it again by name or C++ type, scanning in
 * registration order and returning null when nothing matches.
 */
#include "platform/content/ComponentRegistry.h"

namespace pb {

// Duplicates are not rejected: a second entry under the same name is stored, but Find returns the
// first.
TypeInfo& ComponentRegistry::Add(std::string name, std::type_index cppType, bool isBehaviour,
                                 std::size_t size, std::unique_ptr<Component> (*create)(),
                                 bool (*isInstance)(const Component&)) {
    TypeInfo& info = types_.emplace_back();
    info.name = std::move(name);
    info.cppType = cppType;
    info.isBehaviour = isBehaviour;
    info.size = size;
    info.create = create;
    info.isInstance = isInstance;
    return info;
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t.name == name) {
            return &t;
        }
    }
    return nullptr;
}

// Matches the exact type only, so a base class does not find its derived types.
const TypeInfo* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& t : types_) {
        if (t.cppType == type) {
            return &t;
        }
    }
    return nullptr;
}

}  // namespace pb
