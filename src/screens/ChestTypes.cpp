#include "boot/GameTypes.h"
#include "platform/ComponentRegistry.h"

namespace pullback {

void RegisterChestTypes(pb::ComponentRegistry& registry) { (void)registry; }

}  // namespace pullback
