#pragma once
// Eases the camera towards a fixed offset from the car each physics step,
// without turning it. Switched off to freeze the camera.

#include "platform/core/Behaviour.h"

namespace pullback {

class CameraFollow : public pb::Behaviour {
  public:
    pb::Ref<pb::SceneObject> Object;
    float SmoothSpeed = 0.125f;
    pb::Vec3 offset{0, 6, -14};

    void PhysicsTick() override;
    static void Declare(pb::Declaration<CameraFollow>& d);

  private:
    bool MoveCamera = true;
};

}  // namespace pullback
