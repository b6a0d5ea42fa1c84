// Any bytes as a `pullback run` script: parsed and checked against the game's
// registry, refused line by line, never a crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Script.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pb::ComponentRegistry* registry = [] {
        auto* r = new pb::ComponentRegistry;  // lives for the whole fuzzing run
        pullback::RegisterGameTypes(*r);
        return r;
    }();
    pb::cli::Script script =
        pb::cli::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    pb::cli::CheckScript(script, *registry);
    for (const auto& e : script.errors) {
        (void)pb::cli::FormatError(script, e);
    }
    return 0;
}
