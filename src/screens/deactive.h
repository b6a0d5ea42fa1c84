#pragma once
// Hides its own object 2 s after every activation: prompts and messages that
// go away by themselves. A new activation counts its 2 s afresh.

#include "platform/core/Behaviour.h"

namespace pullback {

class deactive : public pb::Behaviour {
  public:
    void Activate() override;
    static void Declare(pb::Declaration<deactive>&) {}

  private:
    pb::Sequence hide();
};

}  // namespace pullback
