#pragma once

#include <vector>

#include "platform/Binding.h"
#include "platform/Component.h"

namespace pb {

// A button: a click on a live, interactable button calls its bindings in
// order and makes its object the selected one.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<Binding> onClick;

    // False when the click did nothing (inactive, disabled or not interactable).
    bool Click();
    static void Declare(Declaration<Button>& d);
    void Validate(std::vector<std::string>& problems) const override;
};

// The full-screen area of finger events: down, move while down, up, and the
// end of a drag (an up after at least one move).
class TouchArea : public Component {
public:
    std::vector<Binding> onDown;
    std::vector<Binding> onMove;
    std::vector<Binding> onUp;
    std::vector<Binding> onEndDrag;

    static void Declare(Declaration<TouchArea>& d);
    void Validate(std::vector<std::string>& problems) const override;
};

}  // namespace pb
