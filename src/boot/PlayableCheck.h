#pragma once
// What content must hold for the game to be playable at all, beyond what the
// loader checks: the objects the code finds by name, tag or kind, and a level
// catalogue whose every level has a road that ends at a finish. Content that
// fails here loads, but would leave a player stuck.

#include <memory>
#include <string>
#include <vector>

#include "platform/content/FieldContext.h"

namespace pb {
class SceneObject;
}

namespace pullback {

// Appends what is missing from scene `index` (0 boot, 1 tutorial, 2 game), built from `file`.
// Returns whether the scene holds any of the game's own behaviours: content without
// them is an engine test scene, not the game, and the caller need not apply these rules.
bool CheckPlayable(int index, const std::string& file, const std::vector<pb::SceneObject*>& roots,
                   std::vector<pb::ContentError>& errors);

}  // namespace pullback
