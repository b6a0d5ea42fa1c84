#pragma once
// Spins its object about the world's vertical axis at 100 degrees per
// second; its tilt (x and z) stays as it was at Begin. A spin is only seen:
// far from the focus (World::IsFar) the angle runs on but is not applied
// until the object comes near again, so what is near turns exactly as if it
// had spun all along.

#include "platform/core/Behaviour.h"

namespace pullback {

class Rotate : public pb::Behaviour {
  public:
    pb::Vec3 angle;  // Euler degrees, taken at Begin

    void Begin() override;
    void Tick() override;
    void Deactivate() override;
    static void Declare(pb::Declaration<Rotate>&) {}

  private:
    pb::Quat Turned();
    bool held_ = false;  // `angle` waits to be applied
    bool tiltKnown_ = false;
    float tiltX_ = 0;
    float tiltZ_ = 0;
    pb::Quat aboutX_;
    pb::Quat aboutZ_;
};

}  // namespace pullback
