#pragma once
// The car shop's slot and the data other screens read. The shop itself comes
// with its own feature; until a scene holds one the slot stays empty and the
// steps that need it are skipped.

#include <vector>

#include "platform/core/Behaviour.h"

namespace pullback {

class Shop : public pb::Behaviour {
  public:
    static inline pb::Ref<Shop> Instance;
    // Indexes of the cars still locked.
    std::vector<int> Lock;
};

}  // namespace pullback
