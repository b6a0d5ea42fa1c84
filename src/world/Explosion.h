#pragma once
// Shatters its object (the message "Explode" to it and everything under it)
// as soon as it starts, then removes it.

#include "platform/core/Behaviour.h"

namespace pullback {

class Explosion : public pb::Behaviour {
  public:
    void Begin() override { StartExplosion(); }
    void StartExplosion();
    static void Declare(pb::Declaration<Explosion>& d);
};

}  // namespace pullback
