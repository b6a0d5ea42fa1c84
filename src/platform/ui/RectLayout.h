#pragma once
// Where an interface object sits for a front end: a rectangle on the
// 1080 x 1920 reference screen (x, y of the lower-left corner, width,
// height; y up) and a style name. The engine only stores it.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace pb {

class RectLayout final : public Component {
  public:
    std::vector<float> rect{0, 0, 1080, 1920};
    std::string style;
    static void Declare(Declaration<RectLayout>& d);
    void Validate(std::vector<std::string>& problems) const override;
};

}  // namespace pb
