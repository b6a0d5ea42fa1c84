#include "world/ObjectRotate.h"

#include "platform/core/World.h"

namespace pullback {

namespace {
constexpr float kDegreesPerSecond = 20;
}  // namespace

void ObjectRotate::Tick() {
    const float degrees = kDegreesPerSecond * static_cast<float>(world().deltaTime());
    // Applied on the object's side of its rotation: about its own up axis.
    object().SetRotation(object().rotation() * pb::Quat::AxisAngle({0, 1, 0}, degrees));
}

}  // namespace pullback
