/*
 * Sends each line to stderr and then to the sink, either of which may be off.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace pb {

void Log::Write(LogLevel level, std::string_view text) const {
    if (echo_) {
        // The precision bounds the print, as a string_view need not end in a null.
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
    if (sink_) {
        sink_(level, text);
    }
}

}  // namespace pb
