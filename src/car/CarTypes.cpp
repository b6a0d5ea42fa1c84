/*
 * Registers four car behaviours, each under a string of its own: renaming a class here leaves the
 * string it is registered under unchanged.
 */
#include "boot/GameTypes.h"
#include "car/CameraFollow.h"
#include "car/PlayerCar.h"
#include "car/Revivebtn.h"
#include "car/Scaling.h"
#include "platform/content/ComponentRegistry.h"

namespace pullback {

void RegisterCarTypes(pb::ComponentRegistry& registry) {
    registry.Register<PlayerCar>("PlayerCar");
    registry.Register<Scaling>("Scaling");
    registry.Register<CameraFollow>("CameraFollow");
    registry.Register<Revivebtn>("Revivebtn");
}

}  // namespace pullback
