/*
 * Turns clicks into calls on behaviours, with the operation looked up by name at each call. A
 * click runs its bindings in list order, and each one resolves its own target. Validation walks
 * the same kind of lists without calling anything and adds a line for each problem found.
 */
#include "platform/Button.h"

#include "platform/Declaration.h"
#include "platform/InputState.h"
#include "platform/World.h"

namespace pb {

void Binding::Declare(RecordDeclaration<Binding>& d) {
    d.Field("target", &Binding::target, "the behaviour called, \"@path#Type\"")
        .Field("op", &Binding::op, "its operation")
        .Field("arg", &Binding::arg, "the one argument: an integer or a text; none if absent");
}

bool Binding::Invoke() const {
    Behaviour* b = target.get();
    // An empty target fails silently; an unknown operation or a failed call is also logged.
    if (b == nullptr) {
        return false;
    }
    const OpInfo* info = b->type().FindOp(op);
    if (info == nullptr || !info->invoke(*b, arg)) {
        b->world().log().Error("binding cannot call " + b->type().name + "." + op);
        return false;
    }
    return true;
}

// Tests the target and the operation's name but not arg, so a binding that passes here can still
// fail in Invoke.
void Binding::Check(std::vector<std::string>& problems, const std::string& where) const {
    Behaviour* b = target.get();
    if (b == nullptr) {
        problems.push_back(where + ": no target behaviour");
        return;
    }
    if (b->type().FindOp(op) == nullptr) {
        problems.push_back(where + ": " + b->type().name + " has no operation \"" + op + "\"");
    }
}

namespace {
// The index counts from 0: a third click binding without a target reads "onClick/2: no target
// behaviour".
void CheckAll(const std::vector<Binding>& list, const char* name,
              std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].Check(problems, std::string(name) + "/" + std::to_string(i));
    }
}
}  // namespace

bool Button::Click() {
    if (!live() || !interactable) {
        return false;
    }
    // Set before the calls, so an operation that reads the selection already finds this button's
    // object.
    world().input().selected = object().ref();
    for (const Binding& b : onClick) {
        // The result is dropped: a failed binding does not stop the later ones, and Click still
        // returns true.
        b.Invoke();
    }
    return true;
}

void Button::Declare(Declaration<Button>& d) {
    d.Field("interactable", &Button::interactable, "false: shown but does not react")
        .Field("onClick", &Button::onClick, "calls made by a click, in order");
}

void Button::Validate(std::vector<std::string>& problems) const {
    CheckAll(onClick, "onClick", problems);
}

void TouchArea::Declare(Declaration<TouchArea>& d) {
    d.Field("onDown", &TouchArea::onDown, "calls when a finger goes down")
        .Field("onMove", &TouchArea::onMove, "calls when the finger moves while down")
        .Field("onUp", &TouchArea::onUp, "calls when the finger is lifted")
        .Field("onEndDrag", &TouchArea::onEndDrag, "calls when a drag ends");
}

void TouchArea::Validate(std::vector<std::string>& problems) const {
    CheckAll(onDown, "onDown", problems);
    CheckAll(onMove, "onMove", problems);
    CheckAll(onUp, "onUp", problems);
    CheckAll(onEndDrag, "onEndDrag", problems);
}

}  // namespace pb
