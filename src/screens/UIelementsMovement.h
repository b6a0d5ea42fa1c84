#pragma once
// The tutorial hand: each MoveObject in turn is shown, slides from where it
// stands to targetPoint, and is hidden and put back at StarPoint's position,
// round and round, until `delay` s after each activation hide them all.

#include <vector>

#include "platform/core/Behaviour.h"

namespace pullback {

class UIelementsMovement : public pb::Behaviour {
  public:
    pb::Ref<pb::SceneObject> StarPoint;
    std::vector<pb::Ref<pb::SceneObject>> MoveObject;
    pb::Ref<pb::SceneObject> targetPoint;
    float speed = 1000;  // units per second
    float delay = 3;     // seconds after activation at which the hand stops

    void Init() override;
    void Activate() override;
    static void Declare(pb::Declaration<UIelementsMovement>& d);

  private:
    pb::Sequence UIcoroutine();
    pb::Sequence Stop();
    pb::Vec3 startHandPosition;
};

}  // namespace pullback
