#pragma once
// The lock sets the car's body switches between: which axes of position and
// rotation the physics may not change. Road keeps the car on the lane and
// upright; slope frees the height so it can climb; height only keeps a
// crashed car from sinking or flying off.

#include "platform/physics/PhysicsBody.h"

namespace pullback {

struct LockSet {
    pb::AxisLocks position;
    pb::AxisLocks rotation;
    friend bool operator==(const LockSet&, const LockSet&) = default;
};

namespace locks {

inline constexpr LockSet None{};
inline constexpr LockSet Height{{false, true, false}, {}};
inline constexpr LockSet Slope{{true, false, false}, {true, true, true}};
inline constexpr LockSet Road{{true, true, false}, {true, true, true}};

}  // namespace locks

inline void ApplyLocks(pb::PhysicsBody& body, const LockSet& set) {
    body.SetLocks(set.position, set.rotation);
}

}  // namespace pullback
