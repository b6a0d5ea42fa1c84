/*
 * Finds declared fields and operations by exact name, scanning in order. The result points into
 * the vector, so it holds only until that vector changes; an unknown name gives null.
 */
#include "platform/content/TypeInfo.h"

namespace pb {

const FieldInfo* RecordInfo::Find(std::string_view name) const {
    for (const auto& f : fields) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) {
            return &f;
        }
    }
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op) const {
    for (const auto& o : ops) {
        if (o.name == op) {
            return &o;
        }
    }
    return nullptr;
}

}  // namespace pb
