/*
 * Spends itself on the first collider to enter, whatever that is, and slows only a car that has
 * hurdleCrack set.
 */
#include "world/BreakObject.h"

#include "boot/Tags.h"
#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"

namespace pullback {

namespace {
constexpr float kSpeedLoss = 2;
}  // namespace

void BreakObject::ZoneEnter(pb::BoxCollider& other) {
    if (once) {
        return;
    }
    pb::SceneObject& entering = other.object();
    if (entering.tag() == tags::Car) {
        const PlayerCar* car = entering.Get<PlayerCar>();
        pb::PhysicsBody* body = entering.Get<pb::PhysicsBody>();
        if (car != nullptr && car->hurdleCrack && body != nullptr) {
            // Sideways and vertical speed are dropped; a z speed of 10 becomes 8.
            body->velocity = {0, 0, body->velocity.z - kSpeedLoss};
        }
    }
    // Set for every entrant, so a car arriving second is not slowed.
    once = true;
}

void BreakObject::Declare(pb::Declaration<BreakObject>& d) {
    d.Field("once", &BreakObject::once, "true once something has entered it");
}

}  // namespace pullback
