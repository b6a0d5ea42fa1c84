#pragma once

#include "platform/core/Component.h"

namespace pb {

// A perspective camera at its object's position, looking along its forward
// axis. Rays through screen pixels serve taps on world objects.
class Camera final : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 2000;

    struct Ray {
        Vec3 origin;
        Vec3 direction;  // unit length
    };
    // `pixel` and `screen` in pixels, y up.
    Ray ScreenRay(Vec2 pixel, Vec2 screen) const;
    static void Declare(Declaration<Camera>& d);
};

}  // namespace pb
