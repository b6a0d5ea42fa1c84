#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterScreenTypes(pb::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace pullback
