#pragma once
// Finger and interface input. Front ends call Press/Move/Release/Click/Tap
// at any time; the events wait for the input phase of the next frame, where
// they are handled in arrival order. The pointer is in screen pixels, y up.

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pb {

class Camera;
class SceneObject;
class TouchArea;
class World;

class InputState {
  public:
    explicit InputState(World& world) : world_(world) { touchAreas_.reserve(16); }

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

    // The touch area that gets finger events: the first live one, in
    // creation order (of its object, then its place there).
    TouchArea* ActiveTouchArea() const;
    // Touch areas join from OnAttach and leave from OnDetach: a press walks
    // the few areas, not every object of the road.
    void AddTouchArea(TouchArea& area);
    void RemoveTouchArea(TouchArea& area);
    // The camera the world is seen through: the first shown one tagged
    // "MainCamera", else the first shown one, in creation order.
    Camera* ActiveCamera() const;
    // The same choice among `items` in creation order, cameraOf(item) giving
    // each one's camera or null: for front ends that keep a list of the cameras.
    template <class Items, class CameraOf>
    static Camera* PickCamera(const Items& items, CameraOf cameraOf) {
        Camera* first = nullptr;
        for (const auto& item : items) {
            Camera* camera = cameraOf(item);
            const int rank = camera != nullptr ? CameraRank(*camera) : 0;
            if (rank == 2) {
                return camera;
            }
            first = first != nullptr || rank == 0 ? first : camera;
        }
        return first;
    }

  private:
    // 0: not to be seen through (hidden or switched off); 2: tagged "MainCamera"; 1 otherwise.
    static int CameraRank(const Camera& camera);
    void DeliverTap(SceneObject& object);
    World& world_;
    std::vector<TouchArea*> touchAreas_;  // creation order
    Vec2 pointer_;
    bool down_ = false;
    bool dragged_ = false;
};

}  // namespace pb
