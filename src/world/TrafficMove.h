#pragma once
// A crossing vehicle: drives straight at currentTarget, never turning, and
// is removed by the "EndPoint" trigger at the end of its path. It stands
// still while the run is over.

#include "platform/core/Behaviour.h"

namespace pullback {

class TrafficMove : public pb::Behaviour {
  public:
    float speed = 20;  // units per second
    pb::Ref<pb::SceneObject> currentTarget;

    void Tick() override;
    void ZoneEnter(pb::BoxCollider& other) override;
    static void Declare(pb::Declaration<TrafficMove>& d);
};

}  // namespace pullback
