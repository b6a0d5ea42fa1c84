#pragma once
// Removes its object 2 s after it starts: debris that clears itself away.

#include "platform/core/Behaviour.h"

namespace pullback {

class Destroy : public pb::Behaviour {
  public:
    void Begin() override;
    static void Declare(pb::Declaration<Destroy>&) {}
};

}  // namespace pullback
