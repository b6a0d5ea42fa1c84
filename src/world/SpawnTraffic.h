#pragma once
// One crossing: every delayTime s (the first 1 s after Begin) a vehicle of a
// randomly chosen kind appears at startPoint and heads for endPoint. Nothing
// appears while the run is over; missed repetitions are not made up later.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Prefab.h"
#include "platform/core/Shared.h"

namespace pullback {

class SpawnTraffic : public pb::Behaviour {
  public:
    pb::Ref<pb::SceneObject> startPoint;
    pb::Ref<pb::SceneObject> endPoint;
    pb::Shared<std::vector<pb::Prefab>> trafficObjs;  // each carries a TrafficMove
    float delayTime = 3;

    void Begin() override;
    void spawn();
    static void Declare(pb::Declaration<SpawnTraffic>& d);
};

}  // namespace pullback
