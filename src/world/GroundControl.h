#pragma once
// Lays the level's road: a copy of each chunk template, end to end along +z.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace pullback {

enum class Route : std::int32_t { Unknown = 0, Straight = 1, Left = 2, Right = 3 };

class GroundControl : public pb::Behaviour {
  public:
    // Scene data: where the copies go. The chunk templates are built to these numbers.
    pb::Vec2 chunkOffset;    // x and y of every copy
    float chunkSpacing = 0;  // from one copy to the next along +z

    std::vector<pb::Ref<pb::SceneObject>> defaultGroundList;
    // Each listed template's position at the moment Spawner listed it, one per
    // defaultGroundList entry: resetGame puts templates moved by recycle back.
    std::vector<pb::Vec3> defaultGroundPosList;
    std::vector<pb::Ref<pb::SceneObject>> grounds;  // front: the chunk recycle moves next

    void Init() override;
    void Begin() override;
    void recycle();
    void resetGame();
    Route nextRoute() const { return next; }
    float firstPos() const { return FirstPos; }
    static void Declare(pb::Declaration<GroundControl>& d);
    void Validate(std::vector<std::string>& problems) const override;

  private:
    void Spawner();
    Route next = Route::Unknown;
    float FirstPos = 0;
};

// A road chunk's own marker behaviour; it has no logic.
class Ground : public pb::Behaviour {
  public:
    static void Declare(pb::Declaration<Ground>&) {}
};

}  // namespace pullback
