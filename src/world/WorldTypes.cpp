#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "world/GroundControl.h"
#include "world/LevelManager.h"

namespace pullback {

void RegisterWorldTypes(pb::ComponentRegistry& registry) {
    registry.Register<LevelManager>("LevelManager");
    registry.Register<GroundControl>("GroundControl");
    registry.Register<Ground>("Ground");
}

}  // namespace pullback
