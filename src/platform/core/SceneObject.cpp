#include "platform/core/SceneObject.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace pb {

const std::shared_ptr<HandleTable>& HandlesOf(const SceneObject& object) {
    return object.world().handles();
}

Handle HandleOf(const SceneObject& object) { return object.handle(); }

namespace {
const Name& Untagged() {
    static const Name untagged("Untagged");
    return untagged;
}
}  // namespace

SceneObject::SceneObject(World& world, Name name) : world_(&world), name_(name), tag_(Untagged()) {}

SceneObject::~SceneObject() = default;

Ref<SceneObject> SceneObject::ref() const { return Ref<SceneObject>(world_->handles(), handle_); }

std::string SceneObject::Path() const {
    return parent_ == nullptr ? name_.str() : parent_->Path() + "/" + name_.str();
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) {
        return;
    }
    activeSelf_ = active;
    world_->ObjectActiveChanged(*this);
}

void SceneObject::SetPosition(Vec3 world) {
    if (parent_ == nullptr) {
        SetLocalPosition(world);
        return;
    }
    Vec3 rel = parent_->rotation().Inverse() * (world - parent_->position());
    Vec3 s = parent_->lossyScale();
    SetLocalPosition(
        {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0});
}

void SceneObject::TransformChanged() {
    PhysicsSystem& physics = world_->physics();
    MarkMoved(physics, physics.moveEpoch());
}

void SceneObject::TurnedOrScaled() {
    const bool positionStays = positionKnown_;
    TransformChanged();
    positionKnown_ = positionStays;
}

// A tree marked in this epoch is marked all the way down, so a second move
// of it (or of a parent) before physics next looks stops here, but for the
// world values read since, which it forgets.
void SceneObject::MarkMoved(PhysicsSystem& physics, std::uint32_t epoch) {
    if (moveMark_ == epoch) {
        ForgetWorld();
        return;
    }
    moveMark_ = epoch;
    worldKnown_ = false;
    positionKnown_ = false;
    if (colliderId_ != kNoCollider) {
        physics.Moved(*this);
    }
    for (SceneObject* child : children_) {
        child->MarkMoved(physics, epoch);
    }
}

// Whatever knows no world values has nothing known below it.
void SceneObject::ForgetWorld() {
    positionKnown_ = false;
    if (!worldKnown_) {
        return;
    }
    worldKnown_ = false;
    for (SceneObject* child : children_) {
        child->ForgetWorld();
    }
}

// The arithmetic of TransformPoint, rotation and lossyScale through the
// parent, as they were worked out on every read before these were kept.
void SceneObject::WorkOutWorld() const {
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        if (!positionKnown_) {
            worldPosition_ = parent_->TransformPoint(localPosition_);
        }
        worldRotation_ = parent_->rotation() * localRotation_;
        worldScale_ = Scale(parent_->lossyScale(), localScale_);
    }
    worldKnown_ = true;
    positionKnown_ = true;
}

void SceneObject::SetRotation(Quat world) {
    SetLocalRotation(parent_ == nullptr ? world : parent_->rotation().Inverse() * world);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return position() + rotation() * Scale(lossyScale(), local);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view path) {
    SceneObject* at = this;
    while (at != nullptr && !path.empty()) {
        auto next = path.find('/');
        at = at->FindChild(path.substr(0, next));
        path = next == std::string_view::npos ? "" : path.substr(next + 1);
    }
    return at;
}

SceneObject* SceneObject::root() {
    SceneObject* at = this;
    while (at->parent_ != nullptr) {
        at = at->parent_;
    }
    return at;
}

}  // namespace pb
