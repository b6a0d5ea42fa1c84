#pragma once
// A breakable prop: the first object to enter it disarms it; if that is the
// car breaking through on a perfect shot (hurdleCrack), the car loses 2
// units per second of speed and keeps only its motion along the road.

#include "platform/core/Behaviour.h"

namespace pullback {

class BreakObject : public pb::Behaviour {
  public:
    bool once = false;

    void ZoneEnter(pb::BoxCollider& other) override;
    static void Declare(pb::Declaration<BreakObject>& d);
};

}  // namespace pullback
