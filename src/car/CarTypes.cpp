#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterCarTypes(pb::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace pullback
