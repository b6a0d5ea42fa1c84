#pragma once
// Finger and interface input. Front ends call Press/Move/Release/Click/Tap
// at any time; the events wait for the input phase of the next frame, where
// they are handled in arrival order. The pointer is in screen pixels, y up.

#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pb {

class Camera;
class SceneObject;
class TouchArea;
class World;

class InputState {
  public:
    explicit InputState(World& world) : world_(world) {}

    Vec2 pointer() const { return pointer_; }
    bool fingerDown() const { return down_; }
    Vec2 screenSize{1080, 1920};
    // The last clicked button's object.
    Ref<SceneObject> selected;

    void Press(Vec2 at);
    void Move(Vec2 to);
    void Release();
    void Click(SceneObject& buttonObject);
    // A press on a world object: its behaviours get Tapped.
    void TapObject(SceneObject& object);
    // A press on the screen: a ray from the camera finds the nearest collider.
    void TapScreen(Vec2 at);

    // The touch area that gets finger events: the first live one.
    TouchArea* ActiveTouchArea() const;
    Camera* ActiveCamera() const;

  private:
    void DeliverTap(SceneObject& object);
    World& world_;
    Vec2 pointer_;
    bool down_ = false;
    bool dragged_ = false;
};

}  // namespace pb
