/*
 * Adds entries to a type's tables of fields and operations, and converts an operation's argument
 * to the int, bool or text its method takes. The templates in Declaration.h pass in names, offsets
 * and function pointers while a type is declared; the converters run later, from the call
 * functions stored here.
 */
#include "platform/content/Declaration.h"

#include <charconv>

namespace pb::detail {

void AddField(std::vector<FieldInfo>& fields, const char* name, const char* kind, const char* doc,
              std::size_t offset, decltype(FieldLoad::read) read, decltype(FieldCopy::copy) copy) {
    fields.push_back({name, kind, doc, {offset, read}, {offset, copy}});
}

void AddOp(std::vector<OpInfo>& ops, const char* name, OpArg::Kind arg,
           const OpCall::Method& method, decltype(OpCall::call) call) {
    ops.push_back({name, arg, {method, call}});
}

// Text must be a decimal int from end to end: "-12" gives -12, while "12px", "+5", an empty text
// and a number too large for an int give false. "12px" still leaves 12 in `out`, so read it only
// after true.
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

// The two words are tried first, then the integer rules: 2 and "2" are true, "0" and a missing
// argument are false, "yes" does not fit.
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

std::string ArgToText(const OpArg& arg) {
    return arg.kind == OpArg::Kind::Int ? std::to_string(arg.number) : arg.text;
}

}  // namespace pb::detail
