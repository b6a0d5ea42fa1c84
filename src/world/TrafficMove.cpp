/*
 * Moves a vehicle a little closer to its target each frame and removes it when it enters the end
 * trigger. Reaching the target does not remove it; only the trigger's tag does.
 */
#include "world/TrafficMove.h"

#include "boot/GameManager.h"
#include "boot/Tags.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

namespace pullback {

void TrafficMove::Tick() {
    if (GameManager::checkOver) {
        return;
    }
    const pb::SceneObject* target = currentTarget.get();
    if (target == nullptr) {
        return;
    }
    // Scaled by frame time: at speed 20, a frame of 0.02 s moves the vehicle 0.4 units.
    const auto step = speed * static_cast<float>(world().deltaTime());
    object().SetPosition(pb::MoveTowards(object().position(), target->position(), step));
}

void TrafficMove::ZoneEnter(pb::BoxCollider& other) {
    if (other.object().tag() == tags::EndPoint) {
        world().Destroy(object());
    }
}

void TrafficMove::Declare(pb::Declaration<TrafficMove>& d) {
    d.Field("speed", &TrafficMove::speed, "travel speed, units per second")
        .Field("currentTarget", &TrafficMove::currentTarget,
               "the point driven to; the crossing sets it on each new vehicle");
}

}  // namespace pullback
