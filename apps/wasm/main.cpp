// A headless smoke run for the web build: registers every type, builds a
// tiny world and steps it. It proves the engine and the game link and run
// under WebAssembly; the browser front end drives the same libraries.

#include <cstdio>

#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"
#include "platform/Log.h"
#include "platform/MemoryProgressStore.h"
#include "platform/World.h"

int main() {
    pb::ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    pb::Log log;
    pb::MemoryProgressStore store;
    pb::World world(registry, log, {&store});
    pb::SceneObject& object = world.CreateObject("Probe");
    (void)object;
    for (int i = 0; i < 60; ++i) {
        world.Frame(1.0 / 60.0);
    }
    std::printf("wasm smoke: %zu types, %.3f s\n", registry.types().size(), world.time());
    return 0;
}
