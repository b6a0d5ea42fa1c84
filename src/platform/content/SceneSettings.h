#pragma once
// A scene's "settings" block: physics and the look of the world.

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pb {

class SceneObject;

struct SceneSettings {
    double fixedStep = 0.02;
    Vec3 gravity{0, -9.81f, 0};
    // Sky materials are names a front end maps to a look; the game picks one.
    std::string sky;
    // Pivot of the world-bend effect; empty means no bend.
    Ref<SceneObject> bendPivot;
    // Objects farther than this from the focus are far (World::IsFar): what
    // only shows may hold still there. 0: nothing is far. The game names the
    // focus (the camera).
    float awakeRange = 0;
    // Within the range, what stands farther than this behind the focus
    // (against the way it faces) is far too: it is out of sight. Negative:
    // only the range counts.
    float awakeBehind = -1;
    Ref<SceneObject> focus;
};

}  // namespace pb
