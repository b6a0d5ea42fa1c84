#pragma once
// How one field's C++ type is read from JSON (reporting the JSON path of any
// mistake) and copied for a template copy, re-pointing references that lead
// inside the copied tree. Readers are compiled once in FieldCodec.cpp; the
// templates here only adapt a field's type to them, so a type's declaration
// needs no more of the JSON library than its forward declaration.

#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/FieldContext.h"
#include "platform/content/TypeInfo.h"
#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/core/Name.h"
#include "platform/core/OpArg.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/core/Shared.h"

namespace pb {

template <class R>
class RecordDeclaration;

template <class F>
struct FieldCodec;

namespace detail {
std::string JsonTypeName(const nlohmann::json& v);
// The integer in `v` when it lies in lo..hi, as the bits of a two's-complement
// value; otherwise an error at the current place (converting would wrap).
bool ReadInteger(const nlohmann::json& v, long long lo, unsigned long long hi,
                 unsigned long long& bits, FieldContext& ctx);
// A number that fits the field, else an error at the current place.
void LoadNumber(const nlohmann::json& v, float& out, FieldContext& ctx);
void LoadNumber(const nlohmann::json& v, double& out, FieldContext& ctx);
// A JSON list, sized before any element is read (deferred references point
// into it). `resize` clears and sizes the list, `at` finds an element.
struct ListAccess {
    void (*resize)(void* list, std::size_t size);
    void* (*at)(void* list, std::size_t index);
    void (*load)(const nlohmann::json& v, void* element, FieldContext& ctx);
};
void LoadList(const nlohmann::json& v, void* list, const ListAccess& access, FieldContext& ctx);
// A "@path#Type" reference to a component of C++ type `type`, assigned
// through `assign` once the file is built (null clears it now).
void LoadComponentRef(const nlohmann::json& v, std::type_index type, void* field,
                      void (*assign)(void* field, Component* c), FieldContext& ctx);
void LoadRecord(const RecordInfo& info, void* owner, const nlohmann::json& v, FieldContext& ctx);
void CopyRecord(const RecordInfo& info, const void* src, void* dst, const CloneMap& map);
}  // namespace detail

// Values copied as they are.
template <class F>
struct PlainCopy {
    static void Copy(const F& s, F& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
    static constexpr const char* kind = "bool";
    static void Load(const nlohmann::json& v, bool& out, FieldContext& ctx);
};

template <class F>
requires(std::is_integral_v<F> && !std::is_same_v<F, bool>) ||
    std::is_enum_v<F> struct FieldCodec<F> : PlainCopy<F> {
    static constexpr const char* kind = "int";
    static void Load(const nlohmann::json& v, F& out, FieldContext& ctx) {
        using Int = typename std::conditional_t<std::is_enum_v<F>, std::underlying_type<F>,
                                                std::type_identity<F>>::type;
        constexpr auto lo = static_cast<long long>(std::numeric_limits<Int>::min());
        constexpr auto hi = static_cast<unsigned long long>(std::numeric_limits<Int>::max());
        unsigned long long bits = 0;
        if (detail::ReadInteger(v, lo, hi, bits, ctx)) {
            out = static_cast<F>(static_cast<Int>(bits));
        }
    }
};

template <class F>
requires std::is_floating_point_v<F>
struct FieldCodec<F> : PlainCopy<F> {
    static constexpr const char* kind = "number";
    static void Load(const nlohmann::json& v, F& out, FieldContext& ctx) {
        detail::LoadNumber(v, out, ctx);
    }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
    static constexpr const char* kind = "text";
    static void Load(const nlohmann::json& v, std::string& out, FieldContext& ctx);
};

template <>
struct FieldCodec<Vec3> : PlainCopy<Vec3> {
    static constexpr const char* kind = "vec3";
    static void Load(const nlohmann::json& v, Vec3& out, FieldContext& ctx);
};

template <>
struct FieldCodec<Vec2> : PlainCopy<Vec2> {
    static constexpr const char* kind = "vec2";
    static void Load(const nlohmann::json& v, Vec2& out, FieldContext& ctx);
};

template <>
struct FieldCodec<Quat> : PlainCopy<Quat> {
    static constexpr const char* kind = "euler degrees";
    static void Load(const nlohmann::json& v, Quat& out, FieldContext& ctx);
};

template <>
struct FieldCodec<Color> : PlainCopy<Color> {
    static constexpr const char* kind = "rgba";
    static void Load(const nlohmann::json& v, Color& out, FieldContext& ctx);
};

// An operation argument: an integer, a text, or null for none.
template <>
struct FieldCodec<OpArg> : PlainCopy<OpArg> {
    static constexpr const char* kind = "int or text";
    static void Load(const nlohmann::json& v, OpArg& out, FieldContext& ctx);
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr const char* kind = "object ref";
    static void Load(const nlohmann::json& v, Ref<SceneObject>& out, FieldContext& ctx);
    static void Copy(const Ref<SceneObject>& s, Ref<SceneObject>& d, const CloneMap& map) {
        SceneObject* o = s.get();
        auto* mapped = static_cast<SceneObject*>(map.Find(o));
        d = mapped != nullptr ? Ref<SceneObject>(mapped) : s;
    }
};

template <>
struct FieldCodec<Prefab> : PlainCopy<Prefab> {
    static constexpr const char* kind = "template ref";
    static void Load(const nlohmann::json& v, Prefab& out, FieldContext& ctx);
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kind = "component ref";
    static void Load(const nlohmann::json& v, Ref<T>& out, FieldContext& ctx) {
        detail::LoadComponentRef(v, typeid(T), &out, &Assign, ctx);
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
        T* c = s.get();
        auto* mapped = static_cast<T*>(static_cast<Component*>(map.Find(c)));
        d = mapped != nullptr ? Ref<T>(mapped) : s;
    }

  private:
    // The loader checked that `c` is a T.
    static void Assign(void* field, Component* c) {
        *static_cast<Ref<T>*>(field) = Ref<T>(static_cast<T*>(c));
    }
};

template <class F>
struct FieldCodec<std::vector<F>> {
    static constexpr const char* kind = "list";
    static void Load(const nlohmann::json& v, std::vector<F>& out, FieldContext& ctx) {
        static constexpr detail::ListAccess access{
            [](void* list, std::size_t size) {
                auto& l = *static_cast<std::vector<F>*>(list);
                l.clear();
                l.resize(size);
            },
            [](void* list, std::size_t i) -> void* {
                return &(*static_cast<std::vector<F>*>(list))[i];
            },
            [](const nlohmann::json& e, void* element, FieldContext& c) {
                FieldCodec<F>::Load(e, *static_cast<F*>(element), c);
            }};
        detail::LoadList(v, &out, access, ctx);
    }
    static void Copy(const std::vector<F>& s, std::vector<F>& d, const CloneMap& map) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            FieldCodec<F>::Copy(s[i], d[i], map);
        }
    }
};

// Read as F; a template's copies share it (see Shared).
template <class F>
struct FieldCodec<Shared<F>> {
    static constexpr const char* kind = FieldCodec<F>::kind;
    static void Load(const nlohmann::json& v, Shared<F>& out, FieldContext& ctx) {
        FieldCodec<F>::Load(v, out.Fresh(), ctx);
    }
    static void Copy(const Shared<F>& s, Shared<F>& d, const CloneMap&) { d = s; }
};

// A text kept once for all its users (see Name).
template <>
struct FieldCodec<Name> : PlainCopy<Name> {
    static constexpr const char* kind = "text";
    static void Load(const nlohmann::json& v, Name& out, FieldContext& ctx) {
        std::string text = out;
        FieldCodec<std::string>::Load(v, text, ctx);
        out = text;
    }
};

// A plain record (not a component) with `static void Declare(RecordDeclaration<R>&)`.
template <class R>
requires requires(RecordDeclaration<R>& d) { R::Declare(d); }
struct FieldCodec<R> {
    static constexpr const char* kind = "record";
    static const RecordInfo& Info() {
        static const RecordInfo info = [] {
            RecordInfo i;
            const R probe{};
            RecordDeclaration<R> d(i, probe);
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

}  // namespace pb
