#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace pb {

// How an object looks, for front ends: a shape, its size and colour.
class Mesh : public Component {
  public:
    Name shape = "box";  // box, cylinder, sphere, wedge, car, coin, star, key, chest ...
    Vec3 size{1, 1, 1};
    Color color;
    static void Declare(Declaration<Mesh>& d);
};

}  // namespace pb
