#pragma once
// Asks for one full-screen advert each time its object becomes active, from
// level 3 on. Which panels carry one is scene data.

#include "platform/core/Behaviour.h"

namespace pullback {

class ShowAd : public pb::Behaviour {
  public:
    void Activate() override;
};

}  // namespace pullback
