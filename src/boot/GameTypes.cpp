/*
 * Fills the registry in one pass: engine types first, then one call per folder, so a new folder
 * needs its call added here.
 */
#include "boot/GameTypes.h"

#include "platform/content/ComponentRegistry.h"

namespace pullback {

void RegisterGameTypes(pb::ComponentRegistry& registry) {
    pb::RegisterEngineTypes(registry);
    RegisterBootTypes(registry);
    RegisterCarTypes(registry);
    RegisterWorldTypes(registry);
    RegisterScreenTypes(registry);
    RegisterChestTypes(registry);
    RegisterAudioTypes(registry);
    RegisterAdTypes(registry);
}

}  // namespace pullback
