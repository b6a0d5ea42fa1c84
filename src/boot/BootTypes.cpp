/*
 * Registers the two behaviours of the boot folder under the names that scene data uses.
 */
#include "boot/GameManager.h"
#include "boot/GameTypes.h"
#include "boot/Loading.h"
#include "platform/content/ComponentRegistry.h"

namespace pullback {

void RegisterBootTypes(pb::ComponentRegistry& registry) {
    registry.Register<Loading>("Loading");
    registry.Register<GameManager>("GameManager");
}

}  // namespace pullback
