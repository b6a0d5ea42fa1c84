/*
 * Queues finger, button and tap events as closures for the world to run, so the pointer and finger
 * state change there and not in the caller. Press, Move and Release share that state and call the
 * bindings of whichever touch area is active at that moment. Taps reach behaviours through
 * DeliverTap instead, either straight from an object or by a camera ray into physics; the maths of
 * that ray is here too.
 */
#include "platform/input/InputState.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchArea.h"

namespace pb {

namespace {
void CallAll(const std::vector<Binding>& list) {
    for (const Binding& b : list) {
        b.Invoke();
    }
}
}  // namespace

TouchArea* InputState::ActiveTouchArea() const {
    for (TouchArea* area : touchAreas_) {
        if (area->live()) {
            return area;
        }
    }
    return nullptr;
}

void InputState::AddTouchArea(TouchArea& area) {
    const auto order = World::CreationOrder(area);
    // Keeps the list sorted, which ActiveTouchArea needs to find the first live area in creation
    // order. An equal order goes after its like: 3 added to 1, 3, 5 lands at index 2.
    auto at = std::upper_bound(
        touchAreas_.begin(), touchAreas_.end(), order,
        [](const auto& o, const TouchArea* a) { return o < World::CreationOrder(*a); });
    touchAreas_.insert(at, &area);
}

void InputState::RemoveTouchArea(TouchArea& area) { std::erase(touchAreas_, &area); }

int InputState::CameraRank(const Camera& camera) {
    const SceneObject& o = camera.object();
    if (!o.activeInHierarchy() || !camera.enabled()) {
        return 0;
    }
    return o.tag() == "MainCamera" ? 2 : 1;
}

Camera* InputState::ActiveCamera() const {
    return PickCamera(world_.objects(), [](const std::unique_ptr<SceneObject>& o) {
        return o->activeInHierarchy() ? o->Get<Camera>() : nullptr;
    });
}

void InputState::Press(Vec2 at) {
    world_.QueueInput([this, at] {
        pointer_ = at;
        down_ = true;
        dragged_ = false;
        if (TouchArea* area = ActiveTouchArea()) {
            CallAll(area->onDown);
        }
    });
}

void InputState::Move(Vec2 to) {
    world_.QueueInput([this, to] {
        pointer_ = to;
        // A move with no finger down still updates the pointer, but it is no drag and calls no
        // binding.
        if (!down_) {
            return;
        }
        dragged_ = true;
        if (TouchArea* area = ActiveTouchArea()) {
            CallAll(area->onMove);
        }
    });
}

void InputState::Release() {
    world_.QueueInput([this] {
        if (!down_) {
            return;
        }
        // Cleared before the bindings run, so one that asks fingerDown() gets false; dragged_ must
        // last until onEndDrag has been decided.
        down_ = false;
        if (TouchArea* area = ActiveTouchArea()) {
            CallAll(area->onUp);
            if (dragged_) {
                CallAll(area->onEndDrag);
            }
        }
        dragged_ = false;
    });
}

void InputState::Click(SceneObject& buttonObject) {
    // The closure keeps a Ref and resolves it when the event runs: if that gives null by then, the
    // click is dropped.
    Ref<SceneObject> target = buttonObject.ref();
    world_.QueueInput([target] {
        if (SceneObject* o = target.get()) {
            if (auto* button = o->Get<Button>()) {
                button->Click();
            }
        }
    });
}

void InputState::DeliverTap(SceneObject& object) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // Goes by index and reads the size each time, so no iterator is held across Tapped, which may
    // change the component list.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (c->type().isBehaviour && c->live()) {
            static_cast<Behaviour*>(c)->Tapped();
        }
    }
}

void InputState::TapObject(SceneObject& object) {
    Ref<SceneObject> target = object.ref();
    world_.QueueInput([this, target] {
        if (SceneObject* o = target.get()) {
            DeliverTap(*o);
        }
    });
}

void InputState::TapScreen(Vec2 at) {
    world_.QueueInput([this, at] {
        pointer_ = at;
        Camera* cam = ActiveCamera();
        if (cam == nullptr) {
            return;
        }
        Camera::Ray ray = cam->ScreenRay(at, screenSize);
        if (auto hit = world_.physics().Raycast(ray.origin, ray.direction, cam->farClip)) {
            DeliverTap(hit->collider->object());
        }
    });
}

Camera::Ray Camera::ScreenRay(Vec2 pixel, Vec2 screen) const {
    constexpr float kRad = 0.017453292519943295f;
    float tanHalf = std::tan(fieldOfView * 0.5f * kRad);
    float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    // Normalised device coordinates, -1..1 from the screen's centre.
    float nx = screen.x > 0 ? pixel.x / screen.x * 2 - 1 : 0;
    float ny = screen.y > 0 ? pixel.y / screen.y * 2 - 1 : 0;
    // At 60 degrees on a 1080 by 1920 screen, pixel (1080, 960) has nx 1 and ny 0, which gives
    // about (0.325, 0, 1) before rotation.
    Vec3 local{nx * tanHalf * aspect, ny * tanHalf, 1};
    return {object().position(), Normalized(object().rotation() * local)};
}

void Camera::Declare(Declaration<Camera>& d) {
    d.Field("fieldOfView", &Camera::fieldOfView, "vertical field of view, degrees")
        .Field("nearClip", &Camera::nearClip, "nearest visible distance")
        .Field("farClip", &Camera::farClip, "farthest visible distance; also the tap reach");
}

}  // namespace pb
