// The camera eases towards the car plus an offset each physics step, never
// turns, and freezes while switched off.

#include "car/CameraFollow.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// With the car at z 100 and an offset of -20, the camera's target is (0, 10, 80).
class CameraFollowTest : public test::GameFixture {
  protected:
    CameraFollowTest() {
        camera.SetTag("MainCamera");
        camera.SetEulerAngles({15, 0, 0});
        follow = &Add<CameraFollow>(camera);
        follow->Object = &car;
        follow->offset = {0, 10, -20};
        car.SetPosition({0, 0, 100});
    }
    // One physics step per frame.
    void Step(int n = 1) {
        // A frame of 0.02 s holds one physics step, so n frames move the camera n times.
        for (int i = 0; i < n; ++i) {
            world.Frame(0.02);
        }
    }
    // Members are initialised before the constructor body runs, so both objects exist when it uses
    // them.
    pb::SceneObject& camera = Object("Camera");
    pb::SceneObject& car = Object("Car");
    CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, SmoothSpeedIsTheShareOfTheGapClosedPerStep) {
    struct Case {
        float smooth;
        float z1, z2;  // camera z after one and two steps, from 0 towards 80
    };
    // At 0.5 the gap of 80 shrinks to 40 and then 20, so z goes 40, 60. Shares outside 0 to 1 are
    // held at the ends: 1.5 acts as 1, -1 as 0.
    const Case cases[] = {{0.5f, 40, 60}, {1, 80, 80}, {0, 0, 0}, {1.5f, 80, 80}, {-1, 0, 0}};
    for (const Case& c : cases) {
        camera.SetPosition({0, 0, 0});
        follow->SmoothSpeed = c.smooth;
        Step();
        EXPECT_NEAR(camera.position().z, c.z1, 1e-4) << "SmoothSpeed " << c.smooth;
        Step();
        EXPECT_NEAR(camera.position().z, c.z2, 1e-4) << "SmoothSpeed " << c.smooth;
        if (c.smooth == 1) {
            EXPECT_EQ(camera.position(), (pb::Vec3{0, 10, 80}));
        }
    }
}

TEST_F(CameraFollowTest, NeverTurnsTheCamera) {
    const pb::Quat before = camera.rotation();
    follow->SmoothSpeed = 0.5f;
    car.SetPosition({30, -5, 400});
    Step(10);
    EXPECT_EQ(camera.rotation(), before);
}

TEST_F(CameraFollowTest, OffFreezesTheCameraAndOnEasesFromThere) {
    follow->SmoothSpeed = 0.5f;
    Step(3);
    const pb::Vec3 frozen = camera.position();
    follow->SetEnabled(false);
    car.SetPosition({0, 0, 500});
    Step(10);
    EXPECT_EQ(camera.position(), frozen);
    follow->SetEnabled(true);
    Step();
    // The new target is z 500 - 20 = 480. Half the gap from the frozen point shows that no
    // catching up took place while the component was off.
    EXPECT_NEAR(camera.position().z, frozen.z + (480 - frozen.z) * 0.5f, 1e-3);
}

TEST_F(CameraFollowTest, FinishOffsetFramesTheParkedCar) {
    follow->SmoothSpeed = 0.5f;
    follow->offset = {0, 10, -26};
    // Forty halvings leave less than a billionth of the gap, far inside the tolerance.
    Step(40);
    EXPECT_NEAR(camera.position().y, 10, 1e-3);
    EXPECT_NEAR(camera.position().z, 100 - 26, 1e-3);
}

TEST_F(CameraFollowTest, NothingToFollowLeavesTheCamera) {
    follow->Object = nullptr;
    camera.SetPosition({1, 2, 3});
    Step(3);
    EXPECT_EQ(camera.position(), (pb::Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace pullback
