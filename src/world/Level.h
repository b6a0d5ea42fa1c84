#pragma once

#include <vector>

#include "platform/core/Prefab.h"

namespace pb {
template <class R>
class RecordDeclaration;
}

namespace pullback {

// One level of the catalogue: its road chunk templates, first to last.
struct Level {
    std::vector<pb::Prefab> levelChunks;
    static void Declare(pb::RecordDeclaration<Level>& d);
};

}  // namespace pullback
