#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace pb {

// An interface image; `fillAmount` 0..1 is its radial fill.
class Image final : public Component {
  public:
    std::string sprite;
    float fillAmount = 1;
    Color color;
    static void Declare(Declaration<Image>& d);
};

}  // namespace pb
