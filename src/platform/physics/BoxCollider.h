#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace pb {

class PhysicsBody;

// An oriented box in the world: its object's position, rotation and scale
// apply to `center` and `size`. A trigger reports overlaps; a solid box
// pushes dynamic bodies out.
class BoxCollider : public Component {
  public:
    // Read by physics when the object moves or the collider changes: change
    // them at run time through SetBox.
    Vec3 center;
    Vec3 size{1, 1, 1};
    void SetBox(Vec3 newCenter, Vec3 newSize);

    bool isTrigger() const { return isTrigger_; }
    // Switching to solid ends the trigger contacts at once.
    void SetTrigger(bool trigger);

    // The body that moves this collider: its object's or the nearest ancestor's.
    PhysicsBody* AttachedBody() const { return BodyExcept(nullptr); }

    static void Declare(Declaration<BoxCollider>& d);
    void OnAttach() override;
    void OnDetach() override;
    void OnLive() override;
    void OnUnlive() override;
    void OnFieldsSet() override;

  private:
    friend class PhysicsSystem;
    // As AttachedBody, passing over `leaving` (a body on its way out).
    PhysicsBody* BodyExcept(const PhysicsBody* leaving) const;
    bool isTrigger_ = false;
    std::uint32_t id_ = 0;
    BoxCollider* nextOnObject_ = nullptr;  // the object's next collider
};

}  // namespace pb
