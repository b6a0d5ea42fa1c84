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

void PushId(std::vector<float>& out, const SceneObject& o) {
    // Handle numbers stay far below 2^24, where floats are still exact.
    out.push_back(static_cast<float>(o.handle().index));
    out.push_back(static_cast<float>(o.handle().generation));
}

void Push(std::vector<float>& out, Vec3 v) {
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
}

void Push(std::vector<float>& out, Quat q) {
    out.push_back(q.x);
    out.push_back(q.y);
    out.push_back(q.z);
    out.push_back(q.w);
}

}  // namespace

void RenderState::FillView(World& world) {
    float* v = view_.data();
    if (const Camera* camera = world.input().ActiveCamera()) {
        const SceneObject& o = camera->object();
        Vec3 p = o.position();
        Quat q = o.rotation();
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
        v[0] = 0;
    }
    const SceneSettings& settings = world.settings();
    v[11] = settings.sky.empty() ? -1.0f : static_cast<float>(names_.Id(settings.sky));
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

void RenderState::Fill(World& world) {
    FillView(world);
    meshes_.clear();
    effects_.clear();
    for (const auto& owned : world.objects()) {
        const SceneObject& o = *owned;
        if (!o.activeInHierarchy()) {
            continue;
        }
        if (const Mesh* mesh = o.Get<Mesh>(); mesh != nullptr && mesh->enabled()) {
            PushId(meshes_, o);
            meshes_.push_back(static_cast<float>(names_.Id(mesh->shape)));
            meshes_.push_back(mesh->color.r);
            meshes_.push_back(mesh->color.g);
            meshes_.push_back(mesh->color.b);
            meshes_.push_back(mesh->color.a);
            Push(meshes_, Scale(mesh->size, o.lossyScale()));
            Push(meshes_, o.position());
            Push(meshes_, o.rotation());
            const MeshShatter* shatter = o.Get<MeshShatter>();
            meshes_.push_back(shatter != nullptr && shatter->exploded() ? 1.0f : 0.0f);
            meshes_.push_back(shatter != nullptr ? static_cast<float>(shatter->pieces) : 0.0f);
        }
        if (const ParticleEffect* fx = o.Get<ParticleEffect>(); fx != nullptr && fx->enabled()) {
            PushId(effects_, o);
            effects_.push_back(static_cast<float>(names_.Id(fx->effect)));
            effects_.push_back(fx->isPlaying() ? 1.0f : 0.0f);
            effects_.push_back(static_cast<float>(fx->plays()));
            effects_.push_back(fx->loop ? 1.0f : 0.0f);
            effects_.push_back(fx->duration);
            Push(effects_, o.position());
        }
    }
}

}  // namespace pb::web
