#pragma once
// The one argument a button, a scheduled call or a script `call` passes to a
// named operation: nothing, an integer or a text.

#include <string>

namespace pb {

struct OpArg {
    enum class Kind { None, Int, Text };
    Kind kind = Kind::None;
    int number = 0;
    std::string text;

    static OpArg Int(int v) { return {Kind::Int, v, {}}; }
    static OpArg Text(std::string v) { return {Kind::Text, 0, std::move(v)}; }
};

}  // namespace pb
