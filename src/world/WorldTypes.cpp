#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterWorldTypes(pb::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace pullback
