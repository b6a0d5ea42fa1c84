#pragma once

#include <string_view>

#include "platform/core/Component.h"

namespace pb {

// Breaks its object's mesh into pieces when sent the message "Explode".
class MeshShatter : public Component {
  public:
    int pieces = 12;
    bool exploded() const { return exploded_; }
    bool OnMessage(std::string_view message) override;
    static void Declare(Declaration<MeshShatter>& d);

  private:
    bool exploded_ = false;
};

}  // namespace pb
