/*
 * Flattens the world into float arrays that the page reads by position. Fill first lets the watch
 * decide whether FindDrawn must collect the cameras and the objects with a mesh or effect again,
 * then writes the view and packs a record for each showing mesh and effect from the front of its
 * buffer. The pointers kept between frames hold only while the watch reports no change, so that
 * check must come before anything uses them. The order of the writes must match the field lists in
 * the header.
 */
#include "RenderState.h"

#include <algorithm>
#include <iterator>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/Mesh.h"
#include "platform/effects/MeshShatter.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/input/Camera.h"
#include "platform/input/InputState.h"

namespace pb::web {

namespace {

// Returns the place after the two id floats, so in Fill the out[0] that follows is field 2 of the
// record.
float* PutId(float* out, const SceneObject& o) {
    // Handle numbers stay far below 2^24, where floats are still exact.
    out[0] = static_cast<float>(o.handle().index);
    out[1] = static_cast<float>(o.handle().generation);
    return out + 2;
}

float* Put(float* out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    return out + 3;
}

float* Put(float* out, Quat q) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
    return out + 4;
}

// Room for `needed`, asked for where a frame may allocate: see FindDrawn.
template <class T>
void MakeRoom(std::vector<T>& v, std::size_t needed) {
    if (v.capacity() < needed) {
        v.reserve(needed);
    }
}

}  // namespace

void RenderState::FindDrawn(const World& world) {
    // A scene load makes room in the world's list for copies of its
    // templates; room for as many here means copies made in play (the road,
    // debris, traffic) fit without the heap, as they do in the world.
    const std::size_t room = world.objects().capacity();
    MakeRoom(drawn_, room);
    MakeRoom(meshes_, room * kMeshFields);
    MakeRoom(effects_, room * kEffectFields);
    // This also drops the cached shape and effect numbers; the name table gives the same ones
    // again when asked.
    drawn_.clear();
    cameras_.clear();
    std::size_t meshes = 0;
    std::size_t effects = 0;
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        // Cameras are collected before the skip below, since a camera's object need not carry a
        // mesh or an effect.
        if (auto* camera = o.Get<Camera>()) {
            cameras_.push_back(camera);
        }
        const auto* mesh = o.Get<Mesh>();
        const auto* effect = o.Get<ParticleEffect>();
        if (mesh == nullptr && effect == nullptr) {
            continue;
        }
        meshes += mesh != nullptr ? 1 : 0;
        effects += effect != nullptr ? 1 : 0;
        Drawn d;
        d.object = &o;
        d.mesh = mesh;
        d.shatter = mesh != nullptr ? o.Get<MeshShatter>() : nullptr;
        d.effect = effect;
        drawn_.push_back(d);
    }
    // Sized for hidden candidates too, so Fill can write without bounds checks: 3 meshes take 3 *
    // 19 = 57 floats.
    meshes_.resize(meshes * kMeshFields);
    effects_.resize(effects * kEffectFields);
}

void RenderState::FillView(World& world) {
    float* v = view_.data();
    if (const Camera* camera = InputState::PickCamera(cameras_, [](Camera* c) { return c; })) {
        const Vec3 p = camera->object().position();
        const Quat q = camera->object().rotation();
        float values[] = {1,
                          p.x,
                          p.y,
                          p.z,
                          q.x,
                          q.y,
                          q.z,
                          q.w,
                          camera->fieldOfView,
                          camera->nearClip,
                          camera->farClip};
        std::copy(std::begin(values), std::end(values), v);
    } else {
        // Only the flag is cleared: fields 1 to 10 keep the last camera's values and mean nothing
        // while it is 0.
        v[0] = 0;
    }
    const SceneSettings& settings = world.settings();
    if (settings.sky.empty()) {
        skyId_ = -1;
    } else if (skyId_ < 0 || names_.Text(skyId_) != settings.sky) {
        skyId_ = names_.Id(settings.sky);
    }
    v[11] = static_cast<float>(skyId_);
    if (const SceneObject* pivot = settings.bendPivot.get()) {
        Vec3 p = pivot->position();
        v[12] = 1;
        v[13] = p.x;
        v[14] = p.y;
        v[15] = p.z;
    } else {
        v[12] = 0;
    }
}

// The table is searched only when this entry has no number yet or its mesh's shape has changed.
// Fill calls this for showing meshes alone, so a hidden shape's name is not told to the page
// before it first shows.
std::int32_t RenderState::ShapeId(Drawn& d) {
    if (d.shapeId < 0 || d.shape != d.mesh->shape) {
        d.shape = d.mesh->shape;
        d.shapeId = names_.Id(d.shape);
    }
    return d.shapeId;
}

std::int32_t RenderState::EffectId(Drawn& d) {
    if (d.effectId < 0 || d.effectName != d.effect->effect) {
        d.effectName = d.effect->effect;
        d.effectId = names_.Id(d.effectName);
    }
    return d.effectId;
}

void RenderState::Fill(World& world) {
    if (watch_.Changed(world)) {
        FindDrawn(world);
    }
    FillView(world);
    float* mesh = meshes_.data();
    float* effect = effects_.data();
    for (Drawn& d : drawn_) {
        const SceneObject& o = *d.object;
        if (!o.activeInHierarchy()) {
            continue;
        }
        // The two switches are separate: one object can fill a record in both buffers, or in just
        // one.
        const bool meshShows = d.mesh != nullptr && d.mesh->enabled();
        const bool effectShows = d.effect != nullptr && d.effect->enabled();
        if (!meshShows && !effectShows) {
            continue;
        }
        if (meshShows) {
            const Mesh& m = *d.mesh;
            float* out = PutId(mesh, o);
            out[0] = static_cast<float>(ShapeId(d));
            out[1] = m.color.r;
            out[2] = m.color.g;
            out[3] = m.color.b;
            out[4] = m.color.a;
            out = Put(out + 5, Scale(m.size, o.lossyScale()));
            out = Put(out, o.position());
            out = Put(out, o.rotation());
            // The three Puts moved out from field 7 by 3 + 3 + 4 to field 17, which leaves the
            // last two of the 19.
            out[0] = d.shatter != nullptr && d.shatter->exploded() ? 1.0f : 0.0f;
            out[1] = d.shatter != nullptr ? static_cast<float>(d.shatter->pieces) : 0.0f;
            // Moves on only after a written record, so hidden meshes leave no gaps; floats past
            // the final count are leftovers.
            mesh += kMeshFields;
        }
        if (effectShows) {
            const ParticleEffect& fx = *d.effect;
            float* out = PutId(effect, o);
            out[0] = static_cast<float>(EffectId(d));
            out[1] = fx.isPlaying() ? 1.0f : 0.0f;
            out[2] = static_cast<float>(fx.plays());
            out[3] = fx.loop ? 1.0f : 0.0f;
            out[4] = fx.duration;
            Put(out + 5, o.position());
            effect += kEffectFields;
        }
    }
    // The distance written gives the count: 38 floats / 19 = 2 meshes.
    meshCount_ = static_cast<int>((mesh - meshes_.data()) / kMeshFields);
    effectCount_ = static_cast<int>((effect - effects_.data()) / kEffectFields);
}

}  // namespace pb::web
