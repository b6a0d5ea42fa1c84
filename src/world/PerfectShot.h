#pragma once
// The perfect-shot ring on the object named "PerfectShot", as the car sees
// it: the circle effect a cancelled shot hides. The ring's own rules come
// with the level props; until then no scene holds one.

#include "platform/core/Behaviour.h"

namespace pullback {

class PerfectShot : public pb::Behaviour {
  public:
    pb::Ref<pb::SceneObject> CircleParticle;
};

// The turntable the parked car is switched onto at the finish; it comes with
// the level props too.
class ObjectRotate : public pb::Behaviour {};

}  // namespace pullback
