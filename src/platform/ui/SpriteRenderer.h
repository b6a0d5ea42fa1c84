#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace pb {

// A flat picture on an object in the world.
class SpriteRenderer : public Component {
  public:
    std::string sprite;
    Color color;
    static void Declare(Declaration<SpriteRenderer>& d);
};

}  // namespace pb
