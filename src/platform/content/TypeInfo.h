#pragma once
// What the engine knows of a component type: its name in scene data, how to
// make one, its declared fields (used alike by loader, cloner and validator),
// its named operations and, for behaviours with a static slot, that slot.
//
// The calls are plain function pointers with their data beside them, not
// std::function: a field's reader is shared by every field of its C++ type,
// and the game declares hundreds of fields, each of which would otherwise
// bring its own closures, their type names and their copy code.

#include <array>
#include <cstddef>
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

// Reads a field from JSON. `owner` is the component (as Component*) or the
// record that holds the field, which lies `offset` bytes into it.
struct FieldLoad {
    std::size_t offset = 0;
    void (*read)(void* field, const nlohmann::json& value, FieldContext& ctx) = nullptr;

    void operator()(void* owner, const nlohmann::json& value, FieldContext& ctx) const {
        read(static_cast<char*>(owner) + offset, value, ctx);
    }
};

// Copies a field from one owner to another (a template's copy).
struct FieldCopy {
    std::size_t offset = 0;
    void (*copy)(const void* src, void* dst, const CloneMap& map) = nullptr;

    void operator()(const void* src, void* dst, const CloneMap& map) const {
        copy(static_cast<const char*>(src) + offset, static_cast<char*>(dst) + offset, map);
    }
};

struct FieldInfo {
    std::string name;
    std::string kind;  // "float", "ref", "[template]", ... for validators and docs
    std::string doc;
    FieldLoad load;
    FieldCopy copy;
};

// Fields of a plain record (a sound entry, a level) nested in a component.
struct RecordInfo {
    std::vector<FieldInfo> fields;
    const FieldInfo* Find(std::string_view name) const;
};

// Calls a declared operation: `call` turns the argument into the parameter
// and calls `method`, the member function's pointer kept as its bytes (`call`
// knows its real type). False when the argument cannot be turned into the
// parameter.
struct OpCall {
    using Method = std::array<unsigned char, sizeof(void (Component::*)())>;
    Method method{};
    bool (*call)(const Method& method, Component& c, const OpArg& arg) = nullptr;

    bool operator()(Component& c, const OpArg& arg) const { return call(method, c, arg); }
};

struct OpInfo {
    std::string name;
    OpArg::Kind arg = OpArg::Kind::None;
    OpCall invoke;
};

// A behaviour class's static slot (`instance`), for callers that only know the class.
struct SlotAccess {
    const void* slot = nullptr;
    Component* (*read)(const void* slot) = nullptr;

    explicit operator bool() const { return read != nullptr; }
    Component* operator()() const { return read(slot); }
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
    std::unique_ptr<Component> (*create)() = nullptr;
    bool (*isInstance)(const Component&) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    SlotAccess slot;

    const FieldInfo* FindField(std::string_view field) const;
    const OpInfo* FindOp(std::string_view op) const;
};

}  // namespace pb
