/*
 * Reads JSON values into the typed fields of components and records, checking kind and range
 * first. LoadRecord finds each key's field and calls its reader, which leads to the loaders here;
 * lists and nested records go through the same context, whose path tells where an error lies. Most
 * mistakes are reported there and leave the field as it was. References are not looked up here:
 * they become requests holding a callback that fills the field, so the field must stay at its
 * address until the request is settled.
 */
#include "platform/content/FieldCodec.h"

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/content/ComponentRegistry.h"

namespace pb {

namespace {

// A JSON number as an F, or an error at the current place when it is not finite or
// does not fit (converting it would be undefined).
template <class F>
bool ReadNumber(const nlohmann::json& v, F& out, FieldContext& ctx) {
    const double d = v.get<double>();
    // Tested as a double, before narrowing: 1e39 is a finite double but lies above the largest
    // float, about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<F>::max())) {
        ctx.Error("the number " + v.dump() + " does not fit a " +
                  (sizeof(F) == sizeof(float) ? "float" : "double"));
        return false;
    }
    out = static_cast<F>(d);
    return true;
}

template <class F>
void LoadFloating(const nlohmann::json& v, F& out, FieldContext& ctx) {
    if (!v.is_number()) {
        ctx.Error("expected a number, got " + detail::JsonTypeName(v));
        return;
    }
    ReadNumber(v, out, ctx);
}

// Stops at the first bad element, with those before it already written. Callers therefore read
// into a local array and set the field only on true, so that a bad list never leaves half a
// vector.
bool ReadFloats(const nlohmann::json& v, float* out, std::size_t n, FieldContext& ctx) {
    if (!v.is_array() || v.size() != n) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers, got " +
                  detail::JsonTypeName(v));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) {
            FieldContext::Step step(ctx, std::to_string(i));
            ctx.Error("expected a number, got " + detail::JsonTypeName(v[i]));
            return false;
        }
        FieldContext::Step step(ctx, std::to_string(i));
        if (!ReadNumber(v[i], out[i], ctx)) {
            return false;
        }
    }
    return true;
}

// Component type named in a reference: the part after '#', else `wanted`.
const TypeInfo* RefComponentType(const std::string& text, const TypeInfo* wanted,
                                 FieldContext& ctx) {
    // "@Door/Panel#Text" names Text; without a '#', the type of the field itself decides.
    auto hash = text.find('#');
    if (hash == std::string::npos) {
        if (wanted == nullptr) {
            ctx.Error("say which component: \"" + text + "#Type\"");
        }
        return wanted;
    }
    std::string name = text.substr(hash + 1);
    const TypeInfo* named = ctx.registry().Find(name);
    if (named == nullptr) {
        ctx.Error("unknown component type \"" + name + "\" in reference " + text);
        return nullptr;
    }
    if (wanted != nullptr && named != wanted) {
        // A derived type is fine; anything else is a content mistake.
        std::unique_ptr<Component> probe = named->create();
        // isInstance takes an object, not a type, so a throwaway component of the named type is
        // made to ask. The test above spares this when the types are the same.
        if (!wanted->isInstance(*probe)) {
            ctx.Error("reference " + text + " names a " + name + ", but a " + wanted->name +
                      " is wanted");
            return nullptr;
        }
    }
    return named;
}

// A reference text starting with `mark`, else an error that it expected `what`.
bool IsReference(const nlohmann::json& v, char mark, const char* what, FieldContext& ctx) {
    // rfind from position 0 can match only at the start, so "a@b" and an empty text are refused
    // without searching the whole text.
    if (!v.is_string() || v.get_ref<const std::string&>().rfind(mark, 0) != 0) {
        ctx.Error(std::string("expected ") + what + ", got " + detail::JsonTypeName(v));
        return false;
    }
    return true;
}

}  // namespace

namespace detail {

std::string JsonTypeName(const nlohmann::json& v) {
    if (v.is_null()) {
        return "null";
    }
    if (v.is_boolean()) {
        return "a boolean";
    }
    // Must come before is_number, which is also true for integers.
    if (v.is_number_integer()) {
        return "an integer";
    }
    if (v.is_number()) {
        return "a number";
    }
    if (v.is_string()) {
        return "the text " + v.dump();
    }
    if (v.is_array()) {
        return "a list of " + std::to_string(v.size());
    }
    return "an object";
}

// Relies on the parser storing integers without a minus sign as unsigned and negative ones as
// signed, so each needs only one bound. With lo -128 and hi 127, 200 fails against hi and -200
// against lo.
bool ReadInteger(const nlohmann::json& v, long long lo, unsigned long long hi,
                 unsigned long long& bits, FieldContext& ctx) {
    if (!v.is_number_integer()) {
        ctx.Error("expected an integer, got " + JsonTypeName(v));
        return false;
    }
    const bool fits =
        v.is_number_unsigned() ? v.get<unsigned long long>() <= hi : v.get<long long>() >= lo;
    if (!fits) {
        ctx.Error("the integer " + v.dump() + " is out of range (" + std::to_string(lo) + " to " +
                  std::to_string(hi) + ")");
        return false;
    }
    // A negative value goes out as its two's complement bits: -1 becomes 64 one bits, and
    // converting those back to a signed type gives -1 again.
    bits = v.is_number_unsigned() ? v.get<unsigned long long>()
                                  : static_cast<unsigned long long>(v.get<long long>());
    return true;
}

void LoadNumber(const nlohmann::json& v, float& out, FieldContext& ctx) {
    LoadFloating(v, out, ctx);
}

void LoadNumber(const nlohmann::json& v, double& out, FieldContext& ctx) {
    LoadFloating(v, out, ctx);
}

void LoadList(const nlohmann::json& v, void* list, const ListAccess& access, FieldContext& ctx) {
    if (!v.is_array()) {
        ctx.Error("expected a list, got " + JsonTypeName(v));
        return;
    }
    // The full size is set before any element is loaded. A reference element hands out its address
    // for a later callback, and growing the list after that could move it.
    access.resize(list, v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        FieldContext::Step step(ctx, std::to_string(i));
        access.load(v[i], access.at(list, i), ctx);
    }
}

void LoadComponentRef(const nlohmann::json& v, std::type_index type, void* field,
                      void (*assign)(void* field, Component* c), FieldContext& ctx) {
    if (v.is_null()) {
        assign(field, nullptr);
        return;
    }
    if (!IsReference(v, '@', "a component reference \"@path#Type\"", ctx)) {
        return;
    }
    // Null when the field's own class is not registered; the text must then name a type after '#'.
    const TypeInfo* wanted = ctx.registry().Find(type);
    const std::string text = v.get<std::string>();
    const TypeInfo* named = RefComponentType(text, wanted, ctx);
    if (named == nullptr) {
        return;
    }
    // The callback holds the bare address of the field and goes through `assign`, which knows the
    // field's real type, so this one function serves every component class.
    ctx.RequestRef({ctx.path, text, named, false,
                    [field, assign](SceneObject*, Component* c) { assign(field, c); }});
}

// Goes by the keys present in the JSON, so a declared field that is absent keeps the value it had,
// normally its C++ default.
void LoadRecord(const RecordInfo& info, void* owner, const nlohmann::json& v, FieldContext& ctx) {
    if (!v.is_object()) {
        ctx.Error("expected an object, got " + JsonTypeName(v));
        return;
    }
    for (const auto& [key, value] : v.items()) {
        FieldContext::Step step(ctx, key);
        const FieldInfo* f = info.Find(key);
        if (f == nullptr) {
            // Goes on to the next key, so one pass reports all the unknown fields of an object and
            // still loads the others.
            ctx.Error("unknown field \"" + key + "\"");
            continue;
        }
        f->load(owner, value, ctx);
    }
}

// Copies declared fields only: a member left out of the type's declaration keeps whatever `dst`
// already has. `map` is handed on to each field's copier.
void CopyRecord(const RecordInfo& info, const void* src, void* dst, const CloneMap& map) {
    for (const auto& f : info.fields) {
        f.copy(src, dst, map);
    }
}

}  // namespace detail

// Strict on purpose of the data's type: 0, 1 and "true" are errors here, unlike in ArgToBool.
void FieldCodec<bool>::Load(const nlohmann::json& v, bool& out, FieldContext& ctx) {
    if (!v.is_boolean()) {
        ctx.Error("expected true or false, got " + detail::JsonTypeName(v));
        return;
    }
    out = v.get<bool>();
}

void FieldCodec<std::string>::Load(const nlohmann::json& v, std::string& out, FieldContext& ctx) {
    if (!v.is_string()) {
        ctx.Error("expected a text, got " + detail::JsonTypeName(v));
        return;
    }
    out = v.get<std::string>();
}

void FieldCodec<Vec3>::Load(const nlohmann::json& v, Vec3& out, FieldContext& ctx) {
    float f[3];
    if (ReadFloats(v, f, 3, ctx)) {
        out = {f[0], f[1], f[2]};
    }
}

void FieldCodec<Vec2>::Load(const nlohmann::json& v, Vec2& out, FieldContext& ctx) {
    float f[2];
    if (ReadFloats(v, f, 2, ctx)) {
        out = {f[0], f[1]};
    }
}

// Data gives a rotation as three Euler angles, not as the four parts of a quaternion; a list of
// four is an error.
void FieldCodec<Quat>::Load(const nlohmann::json& v, Quat& out, FieldContext& ctx) {
    float f[3];
    if (ReadFloats(v, f, 3, ctx)) {
        out = Quat::FromEuler({f[0], f[1], f[2]});
    }
}

void FieldCodec<Color>::Load(const nlohmann::json& v, Color& out, FieldContext& ctx) {
    float f[4] = {1, 1, 1, 1};
    // Three numbers mean an opaque color: [1, 0, 0] becomes {1, 0, 0, 1}. Any other length falls
    // through to the reading of four, whose error then asks for four numbers.
    if (v.is_array() && v.size() == 3) {
        if (ReadFloats(v, f, 3, ctx)) {
            out = {f[0], f[1], f[2], 1};
        }
        return;
    }
    if (ReadFloats(v, f, 4, ctx)) {
        out = {f[0], f[1], f[2], f[3]};
    }
}

// Only whole numbers and texts can be arguments, so 1.5 and true are errors. A null resets the
// argument to a default OpArg, which is how data can say that there is none.
void FieldCodec<OpArg>::Load(const nlohmann::json& v, OpArg& out, FieldContext& ctx) {
    if (v.is_null()) {
        out = OpArg{};
    } else if (v.is_number_integer()) {
        out = OpArg::Int(v.get<int>());
    } else if (v.is_string()) {
        out = OpArg::Text(v.get<std::string>());
    } else {
        ctx.Error("expected an integer or a text, got " + detail::JsonTypeName(v));
    }
}

void FieldCodec<Ref<SceneObject>>::Load(const nlohmann::json& v, Ref<SceneObject>& out,
                                        FieldContext& ctx) {
    // Null clears the reference at once; no request is made.
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!IsReference(v, '@', "an object reference \"@path/from/root\"", ctx)) {
        return;
    }
    // The callback may run after this call has returned, so it keeps the address of the field
    // itself.
    Ref<SceneObject>* target = &out;
    ctx.RequestRef({ctx.path, v.get<std::string>(), nullptr, false,
                    [target](SceneObject* o, Component*) { *target = Ref<SceneObject>(o); }});
}

void FieldCodec<Prefab>::Load(const nlohmann::json& v, Prefab& out, FieldContext& ctx) {
    if (v.is_null()) {
        out.root.reset();
        return;
    }
    if (!IsReference(v, '$', "a template reference \"$Name\"", ctx)) {
        return;
    }
    Prefab* target = &out;
    // Unlike the '@' requests, this one passes true, as its name is that of a template. No
    // component type is given, because the callback uses only the object.
    ctx.RequestRef({ctx.path, v.get<std::string>(), nullptr, true,
                    [target](SceneObject* o, Component*) { target->root = Ref<SceneObject>(o); }});
}

}  // namespace pb
