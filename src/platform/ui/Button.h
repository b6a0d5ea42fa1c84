#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Binding.h"

namespace pb {

// A button: a click on a live, interactable button calls its bindings in
// order and makes its object the selected one.
class Button final : public Component {
  public:
    bool interactable = true;
    std::vector<Binding> onClick;

    // False when the click did nothing (inactive, disabled or not interactable).
    bool Click();
    static void Declare(Declaration<Button>& d);
    void Validate(std::vector<std::string>& problems) const override;
};

}  // namespace pb
