#pragma once
// The car's back lights, listed for front ends; the game reads them nowhere.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/SpriteRenderer.h"

namespace pullback {

class BackLight : public pb::Behaviour {
  public:
    std::vector<pb::Ref<pb::SpriteRenderer>> lights;
    static void Declare(pb::Declaration<BackLight>& d);
};

}  // namespace pullback
