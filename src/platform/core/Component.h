#pragma once
// Base of every component: the engine's built-in kinds and the game's
// behaviours. A component is switched on and off by its enabled flag; it is
// "live" while enabled and on an object active in the hierarchy.

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/TypeInfo.h"
#include "platform/core/SceneObject.h"

namespace pb {

class Component {
  public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // Every kind of component lives in the SlotPool, in the class of its size.
    static void* operator new(std::size_t size) { return SlotPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        SlotPool::Free(block, size);
    }

    SceneObject& object() const { return *object_; }
    World& world() const { return object_->world(); }
    Handle handle() const { return handle_; }
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool live() const { return enabled_ && object_->activeInHierarchy(); }

    // When it joins its object and just before it is destroyed (systems
    // register and unregister here).
    virtual void OnAttach() {}
    virtual void OnDetach() {}
    // Calls a declared operation by name; false when there is none or the
    // argument does not fit. For callers that know a behaviour only by its slot.
    bool Call(std::string_view op, const OpArg& arg = {});

    // Called when the component becomes live or stops being live.
    virtual void OnLive() {}
    virtual void OnUnlive() {}
    // A message sent with SendMessage; true when the component answered it.
    virtual bool OnMessage(std::string_view /*message*/) { return false; }
    // After the loader or the cloner has set every declared field.
    virtual void OnFieldsSet() {}
    // Content checks that need resolved references; each problem is one line.
    virtual void Validate(std::vector<std::string>& /*problems*/) const {}

  private:
    friend class World;
    friend class SceneObject;
    friend class SceneBuilder;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Handle handle_;
    bool enabled_ = true;
    // OnLive has run and OnUnlive not yet: keeps the two paired when a hook
    // switches objects or components while the World is walking them.
    bool liveNotified_ = false;
    std::uint64_t serial_ = 0;
};

}  // namespace pb
