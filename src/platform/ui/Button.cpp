/*
 * Turns a click into calls of the button's bindings and passes those bindings to the content
 * validator.
 */
#include "platform/ui/Button.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"

namespace pb {

bool Button::Click() {
    if (!live() || !interactable) {
        return false;
    }
    // Selected before the bindings run, so an operation they call already finds this button's
    // object selected.
    world().input().selected = object().ref();
    for (const Binding& b : onClick) {
        b.Invoke();
    }
    return true;
}

void Button::Declare(Declaration<Button>& d) {
    d.Field("interactable", &Button::interactable, "false: shown but does not react")
        .Field("onClick", &Button::onClick, "calls made by a click, in order");
}

void Button::Validate(std::vector<std::string>& problems) const {
    CheckBindings(onClick, "onClick", problems);
}

}  // namespace pb
