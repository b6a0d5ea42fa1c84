#pragma once
// Eases the camera towards a fixed offset from the car each physics step,
// without turning it. Switched off to freeze the camera. The camera is the
// scene's focus: what is far from it may hold still (World::IsFar).

#include "platform/core/Behaviour.h"

namespace pullback {

class CameraFollow : public pb::Behaviour {
  public:
    pb::Ref<pb::SceneObject> Object;
    float SmoothSpeed = 0.125f;
    pb::Vec3 offset{0, 6, -14};

    void Begin() override;
    void PhysicsTick() override;
    static void Declare(pb::Declaration<CameraFollow>& d);

  private:
    bool MoveCamera = true;
};

}  // namespace pullback
