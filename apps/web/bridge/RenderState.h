#pragma once
// What the page draws, refilled in place after every frame: the view (camera,
// sky, world bend), one record per visible mesh and one per live particle
// effect. The vectors keep their capacity, so a steady frame allocates nothing;
// the page reads them through views over the module's memory.

#include <cstdint>
#include <vector>

#include "NameTable.h"

namespace pb {
class World;
}

namespace pb::web {

// View: has camera, position xyz, rotation xyzw, vertical fov, near, far,
// sky name id (-1: none), has bend pivot, pivot xyz.
constexpr int kViewFields = 17;
// Mesh: object index, generation, shape id, colour rgba, size xyz (the mesh's
// size times the object's world scale), position xyz, rotation xyzw,
// exploded (0/1), shatter pieces.
constexpr int kMeshFields = 19;
// Effect: object index, generation, effect id, playing (0/1), times played,
// loop (0/1), duration, position xyz.
constexpr int kEffectFields = 10;

class RenderState {
  public:
    explicit RenderState(EventQueue& events) : names_(events) {}
    void Fill(World& world);

    const float* view() const { return view_.data(); }
    const float* meshes() const { return meshes_.data(); }
    int meshCount() const { return static_cast<int>(meshes_.size() / kMeshFields); }
    const float* effects() const { return effects_.data(); }
    int effectCount() const { return static_cast<int>(effects_.size() / kEffectFields); }

  private:
    void FillView(World& world);
    std::vector<float> view_ = std::vector<float>(kViewFields, 0.0f);
    std::vector<float> meshes_;
    std::vector<float> effects_;
    NameTable names_;
};

}  // namespace pb::web
