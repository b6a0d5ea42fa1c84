#pragma once
// How a component type declares its scene-data fields and named operations,
// once, in its own `static void Declare(Declaration<T>&)`. Each field's C++
// type picks its codec (FieldCodec.h), which reads it from JSON and copies it
// for a template copy.

#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/FieldCodec.h"
#include "platform/content/FieldContext.h"
#include "platform/content/TypeInfo.h"
#include "platform/core/Behaviour.h"
#include "platform/core/OpArg.h"
#include "platform/core/Ref.h"

namespace pb {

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
