#pragma once
// How a component type declares its scene-data fields and named operations,
// once, in its own `static void Declare(Declaration<T>&)`. Each field's C++
// type picks a codec that reads it from JSON (reporting the JSON path of any
// mistake) and copies it for a template copy, re-pointing references that
// lead inside the copied tree.

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/FieldContext.h"
#include "platform/content/TypeInfo.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

namespace pb {

template <class R>
class RecordDeclaration;

template <class F>
struct FieldCodec;

namespace detail {
std::string JsonTypeName(const nlohmann::json& v);
bool ReadFloats(const nlohmann::json& v, float* out, std::size_t n, FieldContext& ctx);
// A JSON number as an F, or an error at the current place when it is not finite or
// does not fit (converting it would be undefined).
template <class F>
bool ReadNumber(const nlohmann::json& v, F& out, FieldContext& ctx);
// Component type named in a reference: the part after '#', else `wanted`.
const TypeInfo* FindType(const FieldContext& ctx, std::type_index type);
const TypeInfo* RefComponentType(const std::string& text, const TypeInfo* wanted,
                                 FieldContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr const char* kind = "bool";
    static void Load(const nlohmann::json& v, bool& out, FieldContext& ctx) {
        if (!v.is_boolean()) {
            ctx.Error("expected true or false, got " + detail::JsonTypeName(v));
            return;
        }
        out = v.get<bool>();
    }
    static void Copy(const bool& s, bool& d, const CloneMap&) { d = s; }
};

template <class F>
requires(std::is_integral_v<F> && !std::is_same_v<F, bool>) ||
    std::is_enum_v<F> struct FieldCodec<F> {
    static constexpr const char* kind = "int";
    static void Load(const nlohmann::json& v, F& out, FieldContext& ctx) {
        if (!v.is_number_integer()) {
            ctx.Error("expected an integer, got " + detail::JsonTypeName(v));
            return;
        }
        // A value that does not fit would wrap round silently.
        using Int = typename std::conditional_t<std::is_enum_v<F>, std::underlying_type<F>,
                                                std::type_identity<F>>::type;
        constexpr auto lo = static_cast<long long>(std::numeric_limits<Int>::min());
        constexpr auto hi = static_cast<unsigned long long>(std::numeric_limits<Int>::max());
        const bool fits =
            v.is_number_unsigned() ? v.get<unsigned long long>() <= hi : v.get<long long>() >= lo;
        if (!fits) {
            ctx.Error("the integer " + v.dump() + " is out of range (" + std::to_string(lo) +
                      " to " + std::to_string(hi) + ")");
            return;
        }
        out = v.is_number_unsigned() ? static_cast<F>(v.get<unsigned long long>())
                                     : static_cast<F>(v.get<long long>());
    }
    static void Copy(const F& s, F& d, const CloneMap&) { d = s; }
};

template <class F>
requires std::is_floating_point_v<F>
struct FieldCodec<F> {
    static constexpr const char* kind = "number";
    static void Load(const nlohmann::json& v, F& out, FieldContext& ctx) {
        if (!v.is_number()) {
            ctx.Error("expected a number, got " + detail::JsonTypeName(v));
            return;
        }
        detail::ReadNumber(v, out, ctx);
    }
    static void Copy(const F& s, F& d, const CloneMap&) { d = s; }
};

template <class F>
bool detail::ReadNumber(const nlohmann::json& v, F& out, FieldContext& ctx) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<F>::max())) {
        ctx.Error("the number " + v.dump() + " does not fit a " +
                  (sizeof(F) == sizeof(float) ? "float" : "double"));
        return false;
    }
    out = static_cast<F>(d);
    return true;
}

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kind = "text";
    static void Load(const nlohmann::json& v, std::string& out, FieldContext& ctx) {
        if (!v.is_string()) {
            ctx.Error("expected a text, got " + detail::JsonTypeName(v));
            return;
        }
        out = v.get<std::string>();
    }
    static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* kind = "vec3";
    static void Load(const nlohmann::json& v, Vec3& out, FieldContext& ctx) {
        float f[3];
        if (detail::ReadFloats(v, f, 3, ctx)) {
            out = {f[0], f[1], f[2]};
        }
    }
    static void Copy(const Vec3& s, Vec3& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* kind = "vec2";
    static void Load(const nlohmann::json& v, Vec2& out, FieldContext& ctx) {
        float f[2];
        if (detail::ReadFloats(v, f, 2, ctx)) {
            out = {f[0], f[1]};
        }
    }
    static void Copy(const Vec2& s, Vec2& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Quat> {
    static constexpr const char* kind = "euler degrees";
    static void Load(const nlohmann::json& v, Quat& out, FieldContext& ctx) {
        float f[3];
        if (detail::ReadFloats(v, f, 3, ctx)) {
            out = Quat::FromEuler({f[0], f[1], f[2]});
        }
    }
    static void Copy(const Quat& s, Quat& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Color> {
    static constexpr const char* kind = "rgba";
    static void Load(const nlohmann::json& v, Color& out, FieldContext& ctx) {
        float f[4] = {1, 1, 1, 1};
        if (v.is_array() && v.size() == 3) {
            if (detail::ReadFloats(v, f, 3, ctx)) {
                out = {f[0], f[1], f[2], 1};
            }
            return;
        }
        if (detail::ReadFloats(v, f, 4, ctx)) {
            out = {f[0], f[1], f[2], f[3]};
        }
    }
    static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
};

// An operation argument: an integer, a text, or null for none.
template <>
struct FieldCodec<OpArg> {
    static constexpr const char* kind = "int or text";
    static void Load(const nlohmann::json& v, OpArg& out, FieldContext& ctx) {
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
    static void Copy(const OpArg& s, OpArg& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr const char* kind = "object ref";
    static void Load(const nlohmann::json& v, Ref<SceneObject>& out, FieldContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) {
            ctx.Error("expected an object reference \"@path/from/root\", got " +
                      detail::JsonTypeName(v));
            return;
        }
        Ref<SceneObject>* target = &out;
        ctx.RequestRef({ctx.path, v.get<std::string>(), nullptr, false,
                        [target](SceneObject* o, Component*) { *target = Ref<SceneObject>(o); }});
    }
    static void Copy(const Ref<SceneObject>& s, Ref<SceneObject>& d, const CloneMap& map) {
        SceneObject* o = s.get();
        auto* mapped = static_cast<SceneObject*>(map.Find(o));
        d = mapped != nullptr ? Ref<SceneObject>(mapped) : s;
    }
};

template <>
struct FieldCodec<Prefab> {
    static constexpr const char* kind = "template ref";
    static void Load(const nlohmann::json& v, Prefab& out, FieldContext& ctx) {
        if (v.is_null()) {
            out.root.reset();
            return;
        }
        if (!v.is_string() || v.get<std::string>().rfind('$', 0) != 0) {
            ctx.Error("expected a template reference \"$Name\", got " + detail::JsonTypeName(v));
            return;
        }
        Prefab* target = &out;
        ctx.RequestRef(
            {ctx.path, v.get<std::string>(), nullptr, true,
             [target](SceneObject* o, Component*) { target->root = Ref<SceneObject>(o); }});
    }
    static void Copy(const Prefab& s, Prefab& d, const CloneMap&) { d = s; }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kind = "component ref";
    static void Load(const nlohmann::json& v, Ref<T>& out, FieldContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) {
            ctx.Error("expected a component reference \"@path#Type\", got " +
                      detail::JsonTypeName(v));
            return;
        }
        const TypeInfo* wanted = detail::FindType(ctx, typeid(T));
        const std::string text = v.get<std::string>();
        const TypeInfo* named = detail::RefComponentType(text, wanted, ctx);
        if (named == nullptr) {
            return;
        }
        Ref<T>* target = &out;
        ctx.RequestRef({ctx.path, text, named, false, [target](SceneObject*, Component* c) {
                            *target = Ref<T>(static_cast<T*>(c));
                        }});
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
        T* c = s.get();
        auto* mapped = static_cast<T*>(static_cast<Component*>(map.Find(c)));
        d = mapped != nullptr ? Ref<T>(mapped) : s;
    }
};

template <class F>
struct FieldCodec<std::vector<F>> {
    static constexpr const char* kind = "list";
    static void Load(const nlohmann::json& v, std::vector<F>& out, FieldContext& ctx) {
        if (!v.is_array()) {
            ctx.Error("expected a list, got " + detail::JsonTypeName(v));
            return;
        }
        // Sized before any element is read: deferred references point into it.
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            FieldContext::Step step(ctx, std::to_string(i));
            FieldCodec<F>::Load(v[i], out[i], ctx);
        }
    }
    static void Copy(const std::vector<F>& s, std::vector<F>& d, const CloneMap& map) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            FieldCodec<F>::Copy(s[i], d[i], map);
        }
    }
};

namespace detail {
void LoadRecord(const RecordInfo& info, void* owner, const nlohmann::json& v, FieldContext& ctx);
void CopyRecord(const RecordInfo& info, const void* src, void* dst, const CloneMap& map);
}  // namespace detail

// A plain record (not a component) with `static void Declare(RecordDeclaration<R>&)`.
template <class R>
requires requires(RecordDeclaration<R>& d) { R::Declare(d); }
struct FieldCodec<R> {
    static constexpr const char* kind = "record";
    static const RecordInfo& Info() {
        static const RecordInfo info = [] {
            RecordInfo i;
            RecordDeclaration<R> d(i);
            R::Declare(d);
            return i;
        }();
        return info;
    }
    static void Load(const nlohmann::json& v, R& out, FieldContext& ctx) {
        detail::LoadRecord(Info(), &out, v, ctx);
    }
    static void Copy(const R& s, R& d, const CloneMap& map) {
        detail::CopyRecord(Info(), &s, &d, map);
    }
};

template <class Owner, class F>
FieldInfo MakeField(const char* name, F Owner::*member, const char* doc) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<F>::kind;
    f.doc = doc;
    f.load = [member](void* owner, const nlohmann::json& v, FieldContext& ctx) {
        FieldCodec<F>::Load(v, static_cast<Owner*>(owner)->*member, ctx);
    };
    f.copy = [member](const void* src, void* dst, const CloneMap& map) {
        FieldCodec<F>::Copy(static_cast<const Owner*>(src)->*member,
                            static_cast<Owner*>(dst)->*member, map);
    };
    return f;
}

template <class R>
class RecordDeclaration {
  public:
    explicit RecordDeclaration(RecordInfo& info) : info_(info) {}
    template <class F>
    RecordDeclaration& Field(const char* name, F R::*member, const char* doc) {
        info_.fields.push_back(MakeField<R>(name, member, doc));
        return *this;
    }

  private:
    RecordInfo& info_;
};

namespace detail {
bool ArgToInt(const OpArg& arg, int& out);
bool ArgToBool(const OpArg& arg, bool& out);
}  // namespace detail

template <class T>
class Declaration {
  public:
    explicit Declaration(TypeInfo& info) : info_(info) {}

    // `F T::*` for a member of T or of one of its bases.
    template <class F, class Base>
    requires std::is_base_of_v<Base, T> Declaration& Field(const char* name, F Base::*member,
                                                           const char* doc) {
        FieldInfo f = MakeField<Base>(name, member, doc);
        // The owner pointer handed to a field is the component as T.
        auto load = std::move(f.load);
        auto copy = std::move(f.copy);
        f.load = [load](void* owner, const nlohmann::json& v, FieldContext& ctx) {
            load(static_cast<Base*>(static_cast<T*>(static_cast<Component*>(owner))), v, ctx);
        };
        f.copy = [copy](const void* src, void* dst, const CloneMap& map) {
            copy(
                static_cast<const Base*>(static_cast<const T*>(static_cast<const Component*>(src))),
                static_cast<Base*>(static_cast<T*>(static_cast<Component*>(dst))), map);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name, void (Base::*fn)()) {
        info_.ops.push_back({name, OpArg::Kind::None, [fn](Component& c, const OpArg&) {
                                 (static_cast<T&>(c).*fn)();
                                 return true;
                             }});
        return *this;
    }
    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name, void (Base::*fn)(int)) {
        info_.ops.push_back({name, OpArg::Kind::Int, [fn](Component& c, const OpArg& a) {
                                 int v = 0;
                                 if (!detail::ArgToInt(a, v)) {
                                     return false;
                                 }
                                 (static_cast<T&>(c).*fn)(v);
                                 return true;
                             }});
        return *this;
    }
    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name, void (Base::*fn)(bool)) {
        info_.ops.push_back({name, OpArg::Kind::Int, [fn](Component& c, const OpArg& a) {
                                 bool v = false;
                                 if (!detail::ArgToBool(a, v)) {
                                     return false;
                                 }
                                 (static_cast<T&>(c).*fn)(v);
                                 return true;
                             }});
        return *this;
    }
    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name,
                                                        void (Base::*fn)(const std::string&)) {
        info_.ops.push_back({name, OpArg::Kind::Text, [fn](Component& c, const OpArg& a) {
                                 std::string text =
                                     a.kind == OpArg::Kind::Int ? std::to_string(a.number) : a.text;
                                 (static_cast<T&>(c).*fn)(text);
                                 return true;
                             }});
        return *this;
    }

    // The class's static slot (`instance`), for callers that only know the class.
    Declaration& Slot(Ref<T>* slot) {
        info_.slot = [slot]() -> Component* { return slot->get(); };
        return *this;
    }

  private:
    TypeInfo& info_;
};

}  // namespace pb
