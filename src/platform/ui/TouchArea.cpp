/*
 * Enrols the area with the world's input state while it is attached, and checks its four lists of
 * finger event bindings.
 */
#include "platform/ui/TouchArea.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"

namespace pb {

void TouchArea::Declare(Declaration<TouchArea>& d) {
    d.Field("onDown", &TouchArea::onDown, "calls when a finger goes down")
        .Field("onMove", &TouchArea::onMove, "calls when the finger moves while down")
        .Field("onUp", &TouchArea::onUp, "calls when the finger is lifted")
        .Field("onEndDrag", &TouchArea::onEndDrag, "calls when a drag ends");
}

// Must stay paired with OnDetach: the input state is handed this very object, which should not
// remain listed once it is detached.
void TouchArea::OnAttach() { world().input().AddTouchArea(*this); }

void TouchArea::OnDetach() { world().input().RemoveTouchArea(*this); }

void TouchArea::Validate(std::vector<std::string>& problems) const {
    CheckBindings(onDown, "onDown", problems);
    CheckBindings(onMove, "onMove", problems);
    CheckBindings(onUp, "onUp", problems);
    CheckBindings(onEndDrag, "onEndDrag", problems);
}

}  // namespace pb
