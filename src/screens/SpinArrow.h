#pragma once
// The wheel's fixed pointer: the first segment it touches after a spin has
// stopped pays its prize into the coin balance.

#include "platform/core/Behaviour.h"

namespace pullback {

class SpinArrow : public pb::Behaviour {
  public:
    void ZoneStay(pb::BoxCollider& other) override;
    static void Declare(pb::Declaration<SpinArrow>& d);
};

}  // namespace pullback
