#pragma once
// Spins its object about the world's vertical axis at 100 degrees per
// second; its tilt (x and z) stays as it was at Begin.

#include "platform/core/Behaviour.h"

namespace pullback {

class Rotate : public pb::Behaviour {
  public:
    pb::Vec3 angle;  // Euler degrees, taken at Begin

    void Begin() override;
    void Tick() override;
    static void Declare(pb::Declaration<Rotate>&) {}
};

}  // namespace pullback
