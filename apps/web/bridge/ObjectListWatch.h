#pragma once
// Tells the read-back when the world's objects or their components may have
// changed since it last looked, so that it can keep what it found on them
// (component pointers, name numbers) instead of searching every object's
// components every frame. Objects and components are only ever added, each
// counted by the world's creations, and an object only leaves the list when
// it is destroyed, which shortens it: equal counts mean the same objects with
// the same components.

#include <cstddef>
#include <cstdint>

#include "platform/core/World.h"

namespace pb::web {

class ObjectListWatch {
  public:
    // True on the first look and whenever objects or components came or went since the last.
    bool Changed(const World& world) {
        const std::uint64_t creations = world.creations();
        const std::size_t objects = world.objects().size();
        const bool changed =
            !seen_ || world_ != &world || creations != creations_ || objects != objects_;
        seen_ = true;
        world_ = &world;
        creations_ = creations;
        objects_ = objects;
        return changed;
    }

  private:
    bool seen_ = false;
    const World* world_ = nullptr;
    std::uint64_t creations_ = 0;
    std::size_t objects_ = 0;
};

}  // namespace pb::web
