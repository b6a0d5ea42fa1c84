#pragma once
// How a component type declares its scene-data fields and named operations,
// once, in its own `static void Declare(Declaration<T>&)`. Each field's C++
// type picks its codec (FieldCodec.h), which reads it from JSON and copies it
// for a template copy.
//
// A field is kept as its offset in the owner and the reader and copier of its
// type, shared by every field of that type; a declaration finds the offset on
// a probe object made for the purpose. So a declaration compiles to a list of
// calls, not to closures of its own.

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/FieldCodec.h"
#include "platform/content/FieldContext.h"
#include "platform/content/TypeInfo.h"
#include "platform/core/Behaviour.h"
#include "platform/core/OpArg.h"
#include "platform/core/Ref.h"

namespace pb {

namespace detail {
template <class F>
void ReadField(void* field, const nlohmann::json& v, FieldContext& ctx) {
    FieldCodec<F>::Load(v, *static_cast<F*>(field), ctx);
}
template <class F>
void CopyField(const void* src, void* dst, const CloneMap& map) {
    FieldCodec<F>::Copy(*static_cast<const F*>(src), *static_cast<F*>(dst), map);
}
// Bytes from the start of an owner to one of its members.
inline std::size_t OffsetIn(const void* owner, const void* member) {
    return static_cast<std::size_t>(static_cast<const char*>(member) -
                                    static_cast<const char*>(owner));
}
// Nothing in the browser reads a field's doc, so that build keeps none: they
// would be several KiB of what a player downloads.
#ifdef __EMSCRIPTEN__
inline constexpr bool kKeepFieldDocs = false;
#else
inline constexpr bool kKeepFieldDocs = true;
#endif
// Out of line and with scalar arguments: a declaration is a few hundred of these calls.
void AddField(std::vector<FieldInfo>& fields, const char* name, const char* kind, const char* doc,
              std::size_t offset, decltype(FieldLoad::read) read, decltype(FieldCopy::copy) copy);

// The argument as the parameter of an operation; false when it does not fit.
bool ArgToInt(const OpArg& arg, int& out);
bool ArgToBool(const OpArg& arg, bool& out);
std::string ArgToText(const OpArg& arg);
void AddOp(std::vector<OpInfo>& ops, const char* name, OpArg::Kind arg,
           const OpCall::Method& method, decltype(OpCall::call) call);
}  // namespace detail

template <class R>
class RecordDeclaration {
  public:
    // `probe` is a record of the type, only looked at for where its fields lie.
    RecordDeclaration(RecordInfo& info, const R& probe) : info_(info), probe_(probe) {}
    template <class F>
    RecordDeclaration& Field(const char* name, F R::*member, const char* doc) {
        const std::size_t offset = detail::OffsetIn(&probe_, &(probe_.*member));
        detail::AddField(info_.fields, name, FieldCodec<F>::kind, detail::kKeepFieldDocs ? doc : "",
                         offset, &detail::ReadField<F>, &detail::CopyField<F>);
        return *this;
    }

  private:
    RecordInfo& info_;
    const R& probe_;
};

template <class T>
class Declaration {
  public:
    // `probe` is a component of the type, only looked at for where its fields lie.
    Declaration(TypeInfo& info, const T& probe) : info_(info), probe_(probe) {}

    // `F T::*` for a member of T or of one of its bases. The owner handed to
    // a field's calls is the component as Component*, so the offset is from there.
    template <class F, class Base>
    requires std::is_base_of_v<Base, T> Declaration& Field(const char* name, F Base::*member,
                                                           const char* doc) {
        const Base& base = probe_;
        const std::size_t offset =
            detail::OffsetIn(static_cast<const Component*>(&probe_), &(base.*member));
        detail::AddField(info_.fields, name, FieldCodec<F>::kind, detail::kKeepFieldDocs ? doc : "",
                         offset, &detail::ReadField<F>, &detail::CopyField<F>);
        return *this;
    }

    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name, void (Base::*fn)()) {
        return AddOp(name, OpArg::Kind::None, fn,
                     [](const OpCall::Method& m, Component& c, const OpArg&) {
                         (static_cast<T&>(c).*MethodOf<void (Base::*)()>(m))();
                         return true;
                     });
    }
    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name, void (Base::*fn)(int)) {
        return AddOp(name, OpArg::Kind::Int, fn,
                     [](const OpCall::Method& m, Component& c, const OpArg& a) {
                         int v = 0;
                         if (!detail::ArgToInt(a, v)) {
                             return false;
                         }
                         (static_cast<T&>(c).*MethodOf<void (Base::*)(int)>(m))(v);
                         return true;
                     });
    }
    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name, void (Base::*fn)(bool)) {
        return AddOp(name, OpArg::Kind::Int, fn,
                     [](const OpCall::Method& m, Component& c, const OpArg& a) {
                         bool v = false;
                         if (!detail::ArgToBool(a, v)) {
                             return false;
                         }
                         (static_cast<T&>(c).*MethodOf<void (Base::*)(bool)>(m))(v);
                         return true;
                     });
    }
    template <class Base>
    requires std::is_base_of_v<Base, T> Declaration& Op(const char* name,
                                                        void (Base::*fn)(const std::string&)) {
        return AddOp(name, OpArg::Kind::Text, fn,
                     [](const OpCall::Method& m, Component& c, const OpArg& a) {
                         using Method = void (Base::*)(const std::string&);
                         (static_cast<T&>(c).*MethodOf<Method>(m))(detail::ArgToText(a));
                         return true;
                     });
    }

    // The class's static slot (`instance`), for callers that only know the class.
    Declaration& Slot(Ref<T>* slot) {
        info_.slot = {
            slot, [](const void* s) -> Component* { return static_cast<const Ref<T>*>(s)->get(); }};
        return *this;
    }

  private:
    template <class Method>
    Declaration& AddOp(const char* name, OpArg::Kind arg, Method fn,
                       bool (*call)(const OpCall::Method&, Component&, const OpArg&)) {
        static_assert(sizeof(Method) == sizeof(OpCall::Method));
        OpCall::Method bytes;
        std::memcpy(bytes.data(), &fn, sizeof fn);
        detail::AddOp(info_.ops, name, arg, bytes, call);
        return *this;
    }
    template <class Method>
    static Method MethodOf(const OpCall::Method& bytes) {
        Method fn;
        std::memcpy(&fn, bytes.data(), sizeof fn);
        return fn;
    }

    TypeInfo& info_;
    const T& probe_;
};

}  // namespace pb
