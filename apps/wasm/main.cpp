// A headless run of the web build under node: boots the real content and
// plays a few seconds. It proves the engine and the game link and run as
// WebAssembly (coroutines and all); the browser front end drives the same
// libraries.

#include <cstdio>
#include <string>

#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/MemoryProgressStore.h"

int main(int argc, char** argv) {
    std::string content = argc > 1 ? argv[1] : PULLBACK_DEFAULT_CONTENT;
    pb::ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    pb::Log log;
    pb::MemoryProgressStore store;
    pb::World world(registry, log, {&store});
    world.SetContentDir(content);
    if (!world.LoadSceneNow(0)) {
        std::fprintf(stderr, "wasm smoke: the boot scene did not load from %s\n", content.c_str());
        return 1;
    }
    for (int i = 0; i < 180; ++i) {
        world.Frame(1.0 / 60.0);
    }
    std::printf("wasm smoke: scene %d (%s) after %.2f s, %zu types\n", world.sceneIndex(),
                world.sceneName().c_str(), world.time(), registry.types().size());
    return world.sceneIndex() > 0 ? 0 : 1;
}
