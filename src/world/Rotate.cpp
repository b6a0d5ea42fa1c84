#include "world/Rotate.h"

#include "platform/core/SameBits.h"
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
        object().SetRotation(Turned());
    }
}

// Quat::FromEuler(angle), the same product in the same order, with the turns
// about x and z made again only when the tilt changes (it stays as it was).
pb::Quat Rotate::Turned() {
    if (!tiltKnown_ || !pb::SameBits(angle.x, tiltX_) || !pb::SameBits(angle.z, tiltZ_)) {
        tiltKnown_ = true;
        tiltX_ = angle.x;
        tiltZ_ = angle.z;
        aboutX_ = pb::Quat::AxisAngle({1, 0, 0}, angle.x);
        aboutZ_ = pb::Quat::AxisAngle({0, 0, 1}, angle.z);
    }
    return pb::Quat::AxisAngle({0, 1, 0}, angle.y) * aboutX_ * aboutZ_;
}

void Rotate::Deactivate() {
    if (held_) {
        held_ = false;
        object().SetRotation(Turned());
    }
}

}  // namespace pullback
