/*
 * Looks up an operation by name on the referenced behaviour at the moment of the call, and offers
 * content checks the same lookup without the call.
 */
#include "platform/ui/Binding.h"

#include "platform/content/Declaration.h"
#include "platform/core/Behaviour.h"
#include "platform/core/World.h"

namespace pb {

void Binding::Declare(RecordDeclaration<Binding>& d) {
    d.Field("target", &Binding::target, "the behaviour called, \"@path#Type\"")
        .Field("op", &Binding::op, "its operation")
        .Field("arg", &Binding::arg, "the one argument: an integer or a text; none if absent");
}

bool Binding::Invoke() const {
    Behaviour* b = target.get();
    if (b == nullptr) {
        return false;
    }
    const OpInfo* info = b->type().FindOp(op);
    // An unknown operation and an invoke that returns false end in the same logged error.
    if (info == nullptr || !info->invoke(*b, arg)) {
        b->world().log().Error("binding cannot call " + b->type().name + "." + op);
        return false;
    }
    return true;
}

void Binding::Check(std::vector<std::string>& problems, const std::string& where) const {
    Behaviour* b = target.get();
    if (b == nullptr) {
        problems.push_back(where + ": no target behaviour");
        return;
    }
    // Only the name is tested here; whether arg suits the operation shows when Invoke runs.
    if (b->type().FindOp(op) == nullptr) {
        problems.push_back(where + ": " + b->type().name + " has no operation \"" + op + "\"");
    }
}

void CheckBindings(const std::vector<Binding>& list, const char* name,
                   std::vector<std::string>& problems) {
    // Indexes count from zero, so the third binding of "onClick" is reported as "onClick/2".
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].Check(problems, std::string(name) + "/" + std::to_string(i));
    }
}

}  // namespace pb
