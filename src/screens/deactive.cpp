#include "screens/deactive.h"

#include "platform/core/World.h"

namespace pullback {

namespace {
constexpr double kShownFor = 2.0;
}  // namespace

// A deactivation stops the sequence, so only the latest activation's hide runs.
void deactive::Activate() { StartSequence("hide", hide()); }

pb::Sequence deactive::hide() {
    co_await pb::Wait{kShownFor};
    object().SetActive(false);
}

}  // namespace pullback
