#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Binding.h"

namespace pb {

// The full-screen area of finger events: down, move while down, up, and the
// end of a drag (an up after at least one move).
class TouchArea final : public Component {
  public:
    std::vector<Binding> onDown;
    std::vector<Binding> onMove;
    std::vector<Binding> onUp;
    std::vector<Binding> onEndDrag;

    static void Declare(Declaration<TouchArea>& d);
    void Validate(std::vector<std::string>& problems) const override;
    void OnAttach() override;
    void OnDetach() override;
};

}  // namespace pb
