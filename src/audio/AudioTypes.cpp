#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterAudioTypes(pb::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace pullback
