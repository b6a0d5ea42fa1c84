#pragma once
// A node of a scene: name, tag, own active flag, a transform relative to its
// parent, children and components. The World owns every object; game code
// holds them only through Ref and asks the World to destroy them.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/HandleTable.h"
#include "platform/core/Math.h"
#include "platform/core/Name.h"
#include "platform/core/Ref.h"
#include "platform/core/SlotPool.h"

namespace pb {

class BoxCollider;
class Component;
class PhysicsSystem;
class World;

class alignas(SlotPool::kLine) SceneObject {
  public:
    // Lists whose buffers, like the objects themselves, come from the SlotPool.
    using Children = std::vector<SceneObject*, PoolAllocator<SceneObject*>>;
    using Components =
        std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

    SceneObject(World& world, Name name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    // The pool starts a block of whole lines on a line.
    static void* operator new(std::size_t size, std::align_val_t /*align*/) {
        return SlotPool::Allocate(size);
    }
    static void operator delete(void* block, std::size_t size,
                                std::align_val_t /*align*/) noexcept {
        SlotPool::Free(block, size);
    }

    World& world() const { return *world_; }
    Handle handle() const { return handle_; }
    Ref<SceneObject> ref() const;

    const std::string& name() const { return name_; }
    void SetName(Name name) { name_ = name; }
    const std::string& tag() const { return tag_; }
    void SetTag(Name tag) { tag_ = tag; }
    // Path from the root of its tree, "a/b/c", for traces and messages.
    std::string Path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isTemplate() const { return isTemplate_; }
    bool destroyPending() const { return destroyPending_; }

    // Transform. Local values are relative to the parent; world values are
    // worked out through the parents on the first read after a change and
    // kept until the next (the same arithmetic either way, so the same bits).
    // Every change goes through TransformChanged, which tells physics and
    // forgets the world values of the object and all below it.
    // Setting the value a field holds, bit for bit, is no change: physics is
    // not told, so a prop that an animation holds still costs nothing there.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        if (!SameBits(p, localPosition_)) {
            localPosition_ = p;
            TransformChanged();
        }
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) {
        if (!SameBits(q, localRotation_)) {
            localRotation_ = q;
            TurnedOrScaled();
        }
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        if (!SameBits(s, localScale_)) {
            localScale_ = s;
            TurnedOrScaled();
        }
    }
    Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::FromEuler(degrees)); }

    Vec3 position() const {
        if (!positionKnown_) {
            WorkOutWorld();
        }
        return worldPosition_;
    }
    void SetPosition(Vec3 world);
    Quat rotation() const {
        KnowWorld();
        return worldRotation_;
    }
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }
    Vec3 lossyScale() const {
        KnowWorld();
        return worldScale_;
    }
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 TransformPoint(Vec3 local) const;

    SceneObject* parent() const { return parent_; }
    const Children& children() const { return children_; }
    SceneObject* FindChild(std::string_view name) const;
    // A descendant by its path below this object, "b/c"; this object for "".
    SceneObject* FindDescendant(std::string_view path);
    SceneObject* root();

    const Components& components() const { return components_; }
    template <class T>
    T* Get() const {
        for (const auto& c : components_) {
            if constexpr (std::is_final_v<T>) {
                // Nothing derives from T: its exact type says it all, without the
                // walk of the class graph a failing dynamic_cast makes (slow in wasm).
                if (IsExactly<T>(*c)) {
                    return static_cast<T*>(c.get());
                }
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    // First component of type T on this object or any descendant, active or not.
    template <class T>
    T* GetInChildren() const {
        if (T* t = Get<T>()) {
            return t;
        }
        for (SceneObject* child : children_) {
            if (T* t = child->GetInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T* Add();

  private:
    // A template of its own so that Component need only be complete where Get is used.
    template <class T, class C>
    static bool IsExactly(const C& c) {
        return typeid(c) == typeid(T);
    }

    friend class World;
    friend class SceneBuilder;
    friend class PhysicsSystem;
    friend class Scheduler;
    // Bitwise, so that -0 and 0 (equal as numbers) still count as a change.
    // Word by word: a memcmp is a call in WebAssembly (a small memcpy is not).
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        std::array<std::uint32_t, sizeof(T) / sizeof(std::uint32_t)> x, y;
        static_assert(sizeof(T) == sizeof(x));
        std::memcpy(x.data(), &a, sizeof(T));
        std::memcpy(y.data(), &b, sizeof(T));
        std::uint32_t differ = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            differ |= x[i] ^ y[i];
        }
        return differ == 0;
    }
    // The world transform of this object and all below it changed.
    void TransformChanged();
    // The same, but for this object's own world position, which its own
    // rotation and scale do not move: a spinning prop's is not worked out again.
    void TurnedOrScaled();
    void MarkMoved(PhysicsSystem& physics, std::uint32_t epoch);
    // Inline: a read of a known transform is no call (in WebAssembly a call
    // returning a vector also goes through memory).
    void KnowWorld() const {
        if (!worldKnown_) {
            WorkOutWorld();
        }
    }
    void WorkOutWorld() const;
    // Forgets the world values of the object and all below it (the world
    // calls it where it sets local values directly).
    void ForgetWorld();

    // By cache line: a moving object's step (setting its transform, physics
    // working out its world box) reads and writes the first two lines only,
    // on a long road where the objects are spread far wider than the cache.
    World* world_;
    SceneObject* parent_ = nullptr;
    // The id physics gives the first of its colliders (kNoCollider: none), and
    // whether colliders_ lists more: a move marks a lone collider without
    // reading it.
    static constexpr std::uint32_t kNoCollider = UINT32_MAX;
    std::uint32_t colliderId_ = kNoCollider;
    std::uint32_t moveMark_ = 0;  // physics' move epoch when last marked moved
    // The world transform as last worked out. Known only where the parent's
    // is known too, so forgetting stops at the first object that knows none.
    mutable bool worldKnown_ = false;
    // worldPosition_ alone is right (always so where worldKnown_ is).
    mutable bool positionKnown_ = false;
    bool isTemplate_ = false;
    bool activeInHierarchy_ = false;
    bool moreColliders_ = false;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
    // A move reads whether there are children: the start and end of the list,
    // the last of the two lines.
    Children children_;
    // The rest is read in frames, at contacts and by far tests, not per move.
    Components components_;
    BoxCollider* colliders_ = nullptr;  // its colliders known to physics, a list
    // World::IsFar's copy of the world position, good while moveMark_ stays farMark_.
    mutable Vec3 farPosition_;
    mutable std::uint32_t farMark_ = 0;
    mutable bool farKnown_ = false;
    bool freed_ = false;  // destroyed; memory goes at the end of the frame
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool destroyPending_ = false;
    bool staged_ = false;  // built for a scene that has not started yet
    Handle handle_;
    Name name_;
    Name tag_;
    std::uint64_t serial_ = 0;
};

}  // namespace pb
