#pragma once
// The perfect-shot ring, on the car's object named "PerfectShot". While it
// overlaps a zone tagged "Boost_1stEnd" and the car is neither pulled nor
// rolling back, it lights the zone's circle (child 0), hides the zone's
// marker (child 1) and arms the car's boosted launch. The car puts
// CircleParticle out again when a shot is cancelled.

#include "platform/core/Behaviour.h"

namespace pullback {

class PerfectShot : public pb::Behaviour {
  public:
    pb::Ref<pb::SceneObject> CircleParticle;  // the circle lit last

    void ZoneStay(pb::BoxCollider& other) override;
    void ZoneLeave(pb::BoxCollider& other) override;
    static void Declare(pb::Declaration<PerfectShot>& d);
};

}  // namespace pullback
