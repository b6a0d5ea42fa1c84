/*
 * Reports each change of a box to the world's physics: attached or detached, live or not, solid or
 * trigger, moved or resized. The new values are stored first and Changed is called after them.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"

namespace pb {

void BoxCollider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) {
        return;
    }
    if (!trigger) {
        // Contacts end while the box still counts as a trigger, before the flag flips.
        world().physics().EndContacts(*this);
    }
    isTrigger_ = trigger;
    world().physics().Changed(*this);
}

void BoxCollider::SetBox(Vec3 newCenter, Vec3 newSize) {
    center = newCenter;
    size = newSize;
    world().physics().Changed(*this);
}

// Climbs from the box's own object to the root and returns the first body that is not `leaving`,
// switched off or not. With bodies on the object and its parent, passing the object's own gives
// the parent's.
PhysicsBody* BoxCollider::BodyExcept(const PhysicsBody* leaving) const {
    for (SceneObject* o = &object(); o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (auto* body = dynamic_cast<PhysicsBody*>(c.get());
                body != nullptr && body != leaving) {
                return body;
            }
        }
    }
    return nullptr;
}

void BoxCollider::Declare(Declaration<BoxCollider>& d) {
    d.Field("center", &BoxCollider::center, "box centre in the object's frame")
        .Field("size", &BoxCollider::size, "box size in the object's frame (scale applies)")
        .Field("isTrigger", &BoxCollider::isTrigger_, "reports overlaps instead of pushing");
}

void BoxCollider::OnAttach() { world().physics().Add(*this); }
void BoxCollider::OnDetach() { world().physics().Remove(*this); }
void BoxCollider::OnLive() { world().physics().Changed(*this); }
void BoxCollider::OnUnlive() {
    world().physics().EndContacts(*this);
    world().physics().Changed(*this);
}
void BoxCollider::OnFieldsSet() { world().physics().Changed(*this); }

}  // namespace pb
