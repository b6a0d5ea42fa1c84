#pragma once

#include "platform/core/Behaviour.h"

namespace pullback {

// The boot scene: makes sure "Tutorial" exists, then after 1 s loads the
// tutorial scene while it is 0, else the game scene.
class Loading : public pb::Behaviour {
  public:
    void Init() override;
    void Begin() override;
    static void Declare(pb::Declaration<Loading>& d);

  private:
    pb::Sequence delayLoad();
};

}  // namespace pullback
