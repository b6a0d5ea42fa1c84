#include "world/Rotate.h"

#include "platform/core/World.h"

namespace pullback {

namespace {
constexpr float kDegreesPerSecond = 100;
}  // namespace

void Rotate::Begin() { angle = object().eulerAngles(); }

void Rotate::Tick() {
    // Kept in `angle` rather than read back each frame, so the tilt never drifts.
    angle.y += kDegreesPerSecond * static_cast<float>(world().deltaTime());
    held_ = world().IsFar(object());
    if (!held_) {
        object().SetEulerAngles(angle);
    }
}

void Rotate::Deactivate() {
    if (held_) {
        held_ = false;
        object().SetEulerAngles(angle);
    }
}

}  // namespace pullback
