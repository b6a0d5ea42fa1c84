/*
 * Registers the two chest behaviours under the text names by which the registry knows them.
 */
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "screens/ChestBox.h"
#include "screens/RewardedBox.h"

namespace pullback {

void RegisterChestTypes(pb::ComponentRegistry& registry) {
    registry.Register<RewardedBox>("RewardedBox");
    registry.Register<ChestBox>("ChestBox");
}

}  // namespace pullback
