#include "platform/content/Declaration.h"

#include <charconv>

namespace pb::detail {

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
