#pragma once
// A reference to a template ("$Name" in scene data): the root of a prototype
// tree that the game copies with World::Instantiate.

#include "platform/core/Ref.h"

namespace pb {

class SceneObject;

struct Prefab {
    Ref<SceneObject> root;
    explicit operator bool() const { return static_cast<bool>(root); }
};

}  // namespace pb
