#pragma once
// The rigid body of an object. A dynamic body's step, with step length h:
//   v += (F/m + g)h  (g only with gravity on);  v *= max(0, 1 - drag h);
//   locked position axes keep v = 0 and their position;  x += v h.
// Kinematic bodies move only when code moves them. No angular dynamics:
// rotations change only by code, so the rotation locks are only stored.

#include "platform/core/Component.h"

namespace pb {

template <class R>
class RecordDeclaration;

struct AxisLocks {
    bool x = false, y = false, z = false;
    static void Declare(RecordDeclaration<AxisLocks>& d);
    friend bool operator==(AxisLocks, AxisLocks) = default;
};

class PhysicsBody : public Component {
    friend class PhysicsSystem;
    // First, by the base's liveness and next to isKinematic: all a step reads
    // of a kinematic body, in as few cache lines as may be.
    Vec3 force_;

  public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1;
    float drag = 0;
    Vec3 velocity;
    AxisLocks lockPosition;
    AxisLocks lockRotation;

    // Acts during the next physics step only.
    void AddForce(Vec3 force) { force_ += force; }
    Vec3 pendingForce() const { return force_; }
    void SetLocks(AxisLocks position, AxisLocks rotation) {
        lockPosition = position;
        lockRotation = rotation;
    }
    bool dynamic() const { return !isKinematic; }

    static void Declare(Declaration<PhysicsBody>& d);
    void Validate(std::vector<std::string>& problems) const override;
    void OnAttach() override;
    void OnDetach() override;
};

}  // namespace pb
