#pragma once
// Stretches its object along local z: the drag line's length indicator.

#include "platform/core/Behaviour.h"

namespace pullback {

class Scaling : public pb::Behaviour {
  public:
    static inline pb::Ref<Scaling> instance;
    float startSize = 1;
    float minSize = 1;
    float maxSize = 25;
    float speed = 2;
    float targetScale = 1;
    float baseScale = 1;
    float currScale = 1;

    void Activate() override;
    void Deactivate() override;
    void Tick() override;
    void ChangeSize(bool bigger);
    static void Declare(pb::Declaration<Scaling>& d);
};

}  // namespace pullback
