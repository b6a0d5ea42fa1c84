#include "platform/content/Declaration.h"

#include "platform/content/ComponentRegistry.h"

namespace pb::detail {

std::string JsonTypeName(const nlohmann::json& v) {
    if (v.is_null()) {
        return "null";
    }
    if (v.is_boolean()) {
        return "a boolean";
    }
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

bool ReadFloats(const nlohmann::json& v, float* out, std::size_t n, FieldContext& ctx) {
    if (!v.is_array() || v.size() != n) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers, got " + JsonTypeName(v));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) {
            FieldContext::Step step(ctx, std::to_string(i));
            ctx.Error("expected a number, got " + JsonTypeName(v[i]));
            return false;
        }
        FieldContext::Step step(ctx, std::to_string(i));
        if (!ReadNumber(v[i], out[i], ctx)) {
            return false;
        }
    }
    return true;
}

const TypeInfo* FindType(const FieldContext& ctx, std::type_index type) {
    return ctx.registry().Find(type);
}

const TypeInfo* RefComponentType(const std::string& text, const TypeInfo* wanted,
                                 FieldContext& ctx) {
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
        if (!wanted->isInstance(*probe)) {
            ctx.Error("reference " + text + " names a " + name + ", but a " + wanted->name +
                      " is wanted");
            return nullptr;
        }
    }
    return named;
}

void LoadRecord(const RecordInfo& info, void* owner, const nlohmann::json& v, FieldContext& ctx) {
    if (!v.is_object()) {
        ctx.Error("expected an object, got " + JsonTypeName(v));
        return;
    }
    for (const auto& [key, value] : v.items()) {
        FieldContext::Step step(ctx, key);
        const FieldInfo* f = info.Find(key);
        if (f == nullptr) {
            ctx.Error("unknown field \"" + key + "\"");
            continue;
        }
        f->load(owner, value, ctx);
    }
}

void CopyRecord(const RecordInfo& info, const void* src, void* dst, const CloneMap& map) {
    for (const auto& f : info.fields) {
        f.copy(src, dst, map);
    }
}

bool ArgToInt(const OpArg& arg, int& out) {
    switch (arg.kind) {
        case OpArg::Kind::None:
            out = 0;
            return true;
        case OpArg::Kind::Int:
            out = arg.number;
            return true;
        case OpArg::Kind::Text: {
            const char* begin = arg.text.data();
            const char* end = begin + arg.text.size();
            auto [ptr, ec] = std::from_chars(begin, end, out);
            return ec == std::errc() && ptr == end;
        }
    }
    return false;
}

bool ArgToBool(const OpArg& arg, bool& out) {
    if (arg.kind == OpArg::Kind::Text && (arg.text == "true" || arg.text == "false")) {
        out = arg.text == "true";
        return true;
    }
    int v = 0;
    if (!ArgToInt(arg, v)) {
        return false;
    }
    out = v != 0;
    return true;
}

}  // namespace pb::detail
