#pragma once
// Splitting the command line's and the script's texts into words.

#include <string_view>

namespace pb::cli {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first word; `rest` keeps what follows, trimmed.
inline std::string_view FirstWord(std::string_view s, std::string_view& rest) {
    std::size_t end = 0;
    while (end < s.size() && !IsSpace(s[end])) {
        ++end;
    }
    rest = Trim(s.substr(end));
    return s.substr(0, end);
}

}  // namespace pb::cli
