#pragma once
// A call that an interface event makes: an operation of a behaviour, with
// the one argument set on the button (an integer, a text, or none).

#include <string>
#include <vector>

#include "platform/core/OpArg.h"
#include "platform/core/Ref.h"

namespace pb {

class Behaviour;
template <class R>
class RecordDeclaration;

struct Binding {
    Ref<Behaviour> target;
    std::string op;
    OpArg arg;

    static void Declare(RecordDeclaration<Binding>& d);
    // Calls it; false (and a logged error) when the target or operation is missing.
    bool Invoke() const;
    // A line per mistake, for the content validator.
    void Check(std::vector<std::string>& problems, const std::string& where) const;
};

// Check for every binding of a list, each named "name/index".
void CheckBindings(const std::vector<Binding>& list, const char* name,
                   std::vector<std::string>& problems);

}  // namespace pb
