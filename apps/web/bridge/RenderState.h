#pragma once
// What the page draws, refilled in place after every frame: the view (camera,
// sky, world bend), one record per visible mesh and one per live particle
// effect. The objects that carry a mesh or an effect are found once, when
// objects or components came or went (ObjectListWatch), not every frame; the
// buffers keep their capacity, so a steady frame allocates nothing. The page
// reads them through views over the module's memory.

#include <cstdint>
#include <string_view>
#include <vector>

#include "NameTable.h"
#include "ObjectListWatch.h"
#include "platform/core/Name.h"

namespace pb {
class Camera;
class Mesh;
class MeshShatter;
class ParticleEffect;
class SceneObject;
class World;
}  // namespace pb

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
    explicit RenderState(EventQueue& events) : names_(events) { cameras_.reserve(8); }
    void Fill(World& world);

    const float* view() const { return view_.data(); }
    const float* meshes() const { return meshes_.data(); }
    int meshCount() const { return meshCount_; }
    const float* effects() const { return effects_.data(); }
    int effectCount() const { return effectCount_; }
    // The name a shape, effect or sky number stands for (as told by the event).
    std::string_view NameOf(std::int32_t id) const { return names_.Text(id); }

  private:
    // An object that may show: its mesh and effect, and the numbers of
    // their names as last seen (a shape or effect may be changed in play).
    struct Drawn {
        const SceneObject* object = nullptr;
        const Mesh* mesh = nullptr;
        const MeshShatter* shatter = nullptr;
        const ParticleEffect* effect = nullptr;
        Name shape;
        std::int32_t shapeId = -1;
        Name effectName;
        std::int32_t effectId = -1;
    };
    void FindDrawn(const World& world);
    void FillView(World& world);
    std::int32_t ShapeId(Drawn& d);
    std::int32_t EffectId(Drawn& d);

    std::vector<float> view_ = std::vector<float>(kViewFields, 0.0f);
    std::vector<Drawn> drawn_;
    std::vector<Camera*> cameras_;  // in creation order
    ObjectListWatch watch_;
    std::vector<float> meshes_;
    int meshCount_ = 0;
    std::vector<float> effects_;
    int effectCount_ = 0;
    std::int32_t skyId_ = -1;
    NameTable names_;
};

}  // namespace pb::web
