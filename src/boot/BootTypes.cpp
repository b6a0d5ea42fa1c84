#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterBootTypes(pb::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace pullback
