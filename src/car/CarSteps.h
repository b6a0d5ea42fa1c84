#pragma once
// Small steps the car's zone rules and run end share.

#include "boot/Tags.h"
#include "car/CameraFollow.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

namespace pullback::carsteps {

// Switches the follower of the camera tagged "MainCamera": off, the camera
// stays where it is. Returns it, or null when the scene has none.
inline CameraFollow* SwitchCamera(const pb::World& world, bool on) {
    pb::SceneObject* camera = world.FindWithTag(tags::MainCamera);
    CameraFollow* follow = camera != nullptr ? camera->Get<CameraFollow>() : nullptr;
    if (follow != nullptr) {
        follow->SetEnabled(on);
    }
    return follow;
}

// The road's one ground collider: a trigger lets the car sink through the road.
inline void SetGroundTrigger(const pb::World& world, bool trigger) {
    if (pb::SceneObject* ground = world.Find("WholeGroundCollider")) {
        if (pb::BoxCollider* box = ground->Get<pb::BoxCollider>()) {
            box->SetTrigger(trigger);
        }
    }
}

}  // namespace pullback::carsteps
