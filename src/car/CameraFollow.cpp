#include "car/CameraFollow.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"

namespace pullback {

void CameraFollow::Begin() { world().settings().focus = object().ref(); }

void CameraFollow::PhysicsTick() {
    const pb::SceneObject* followed = Object.get();
    if (!MoveCamera || followed == nullptr) {
        return;
    }
    // A fixed share of the remaining distance per step (not scaled by the
    // step length); the rotation is the scene's and stays.
    const pb::Vec3 target = followed->position() + offset;
    object().SetPosition(pb::Lerp(object().position(), target, SmoothSpeed));
}

void CameraFollow::Declare(pb::Declaration<CameraFollow>& d) {
    d.Field("Object", &CameraFollow::Object, "what the camera follows: the car")
        .Field("SmoothSpeed", &CameraFollow::SmoothSpeed, "share of the gap closed per step, 0..1")
        .Field("offset", &CameraFollow::offset, "camera place relative to the followed object");
}

}  // namespace pullback
