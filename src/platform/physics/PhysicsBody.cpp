/*
 * Describes the body's fields and axis locks for content declarations, reports bad values, and
 * ties the body's membership in the world's physics to attaching and detaching.
 */
#include "platform/physics/PhysicsBody.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace pb {

void AxisLocks::Declare(RecordDeclaration<AxisLocks>& d) {
    d.Field("x", &AxisLocks::x, "locked along x")
        .Field("y", &AxisLocks::y, "locked along y")
        .Field("z", &AxisLocks::z, "locked along z");
}

void PhysicsBody::Declare(Declaration<PhysicsBody>& d) {
    d.Field("mass", &PhysicsBody::mass, "kilograms; a force F changes v by F h / mass")
        .Field("drag", &PhysicsBody::drag, "linear drag per second")
        .Field("useGravity", &PhysicsBody::useGravity, "the scene's gravity acts on it")
        .Field("isKinematic", &PhysicsBody::isKinematic, "moved only by code")
        .Field("velocity", &PhysicsBody::velocity, "starting velocity, units per second")
        .Field("lockPosition", &PhysicsBody::lockPosition, "{x, y, z}: axes physics may not move")
        .Field("lockRotation", &PhysicsBody::lockRotation, "{x, y, z}: axes physics may not turn");
}

void PhysicsBody::Validate(std::vector<std::string>& problems) const {
    // Written as a negation so that a NaN mass is reported too, since it fails every comparison.
    if (!(mass > 0)) {
        problems.push_back("mass must be above 0");
    }
    if (drag < 0) {
        problems.push_back("drag cannot be negative");
    }
}

// Adding also has the colliders on this object and its descendants look up their body again and
// marks them dirty.
void PhysicsBody::OnAttach() { world().physics().Add(*this); }
// Unless the object is already freed, removal repeats that lookup with this body left out, so no
// collider record there keeps pointing at it.
void PhysicsBody::OnDetach() { world().physics().Remove(*this); }

}  // namespace pb
