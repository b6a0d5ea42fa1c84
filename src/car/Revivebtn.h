#pragma once
// Watches the revive countdown image: at fill 0 the revive is missed.

#include "platform/core/Behaviour.h"
#include "platform/ui/Image.h"

namespace pullback {

class Revivebtn : public pb::Behaviour {
  public:
    pb::Ref<pb::Image> btncomp;
    void Activate() override;
    void Tick() override;
    void Deactivate() override;
    static void Declare(pb::Declaration<Revivebtn>& d);
};

}  // namespace pullback
