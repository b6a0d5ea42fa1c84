#pragma once

#include "platform/core/Component.h"

namespace pb {

// An interface bar showing `value` between `minValue` and `maxValue`.
class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    static void Declare(Declaration<Slider>& d);
};

}  // namespace pb
