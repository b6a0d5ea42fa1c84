// Any bytes as a scene file: the loader and the validator's game rules must
// refuse them with messages, never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "boot/GameTypes.h"
#include "boot/PlayableCheck.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

const std::string& ScratchFile() {
    static const std::string file = [] {
        char dir[] = "/tmp/pb-fuzz-loader-XXXXXX";
        const char* made = mkdtemp(dir);
        return std::string(made != nullptr ? made : "/tmp") + "/fuzz.scene.json";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pb::ComponentRegistry* registry = [] {
        auto* r = new pb::ComponentRegistry;  // lives for the whole fuzzing run
        pullback::RegisterGameTypes(*r);
        return r;
    }();
    {
        std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    pb::Log log;
    log.SetEcho(false);
    pb::World world(*registry, log);
    for (int index = 0; index < 3; ++index) {
        std::vector<pb::ContentError> unplayable;
        world.CheckSceneFile(ScratchFile(), [&](const auto& roots, const auto&, auto&) {
            pullback::CheckPlayable(index, ScratchFile(), roots, unplayable);
        });
    }
    return 0;
}
