#pragma once
// What the engine knows of a component type: its name in scene data, how to
// make one, its declared fields (used alike by loader, cloner and validator),
// its named operations and, for behaviours with a static slot, that slot.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/OpArg.h"

namespace pb {

class Component;
template <class T>
class Declaration;
class FieldContext;
class CloneMap;

struct FieldInfo {
    std::string name;
    std::string kind;  // "float", "ref", "[template]", ... for validators and docs
    std::string doc;
    // `owner` is the component or record that holds the field.
    std::function<void(void* owner, const nlohmann::json& value, FieldContext& ctx)> load;
    std::function<void(const void* src, void* dst, const CloneMap& map)> copy;
};

// Fields of a plain record (a sound entry, a level) nested in a component.
struct RecordInfo {
    std::vector<FieldInfo> fields;
    const FieldInfo* Find(std::string_view name) const;
};

struct OpInfo {
    std::string name;
    OpArg::Kind arg = OpArg::Kind::None;
    // Returns false when the argument cannot be turned into the parameter.
    std::function<bool(Component&, const OpArg&)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    bool isBehaviour = false;
    // A behaviour with a Tick or PhysicsTick of its own: the world calls
    // only those (the others' are Behaviour's empty ones).
    bool ticks = false;
    bool physicsTicks = false;
    std::size_t size = 0;  // of the C++ object, for the memory a copy of a template takes
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<Component*()> slot;

    const FieldInfo* FindField(std::string_view field) const;
    const OpInfo* FindOp(std::string_view op) const;
};

}  // namespace pb
