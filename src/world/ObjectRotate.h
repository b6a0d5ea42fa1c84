#pragma once
// Turns its object about its own up axis at 20 degrees per second while
// enabled: the car's turntable, switched on at the finish.

#include "platform/core/Behaviour.h"

namespace pullback {

class ObjectRotate : public pb::Behaviour {
  public:
    void Tick() override;
    static void Declare(pb::Declaration<ObjectRotate>&) {}
};

}  // namespace pullback
