// The drag line's length indicator: restarts at each showing, stays within
// [1, 26] base lengths, eases towards its target by speed x frame time.

#include "car/Scaling.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Checks an indicator whose length is the z scale of its object. The fixture gives the object a
// scale and adds the component, which takes the current z as its base length; ChangeSize then
// moves the target in whole base lengths, and each frame eases z towards that target. Hiding and
// showing the object starts the cycle again, and a shared instance slot holds the first indicator.
class ScalingTest : public test::GameFixture {
  protected:
    ScalingTest() {
        // Must come before the component is added, since activation reads z as the base length;
        // here that makes it 4.
        line.SetLocalScale({2, 3, 4});
        scaling = &Add<Scaling>(line);
    }
    pb::SceneObject& line = Object("GragLine");
    Scaling* scaling = nullptr;
};

TEST_F(ScalingTest, ActivateStartsAtTheCurrentLength) {
    EXPECT_EQ(Scaling::instance.get(), scaling);
    EXPECT_FLOAT_EQ(scaling->baseScale, 4);
    EXPECT_FLOAT_EQ(scaling->currScale, 1);
    EXPECT_FLOAT_EQ(scaling->targetScale, 4);
    EXPECT_EQ(line.localScale(), (pb::Vec3{2, 3, 4}));
}

TEST_F(ScalingTest, ChangeSizeStaysWithinOneAndTwentySixBaseLengths) {
    struct Step {
        bool bigger;
        int times;
        float length;  // in base lengths
    };
    // The steps build on each other: 1 + 1 = 2, + 23 = 25, + 1 = 26, and ten more stay at 26. Then
    // 25, down to the floor at 1, and up to 2 again.
    const Step steps[] = {{true, 1, 2},   {true, 23, 25}, {true, 1, 26}, {true, 10, 26},
                          {false, 1, 25}, {false, 30, 1}, {true, 1, 2}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i) {
            scaling->ChangeSize(s.bigger);
        }
        EXPECT_FLOAT_EQ(scaling->currScale, s.length)
            << (s.bigger ? "longer x" : "shorter x") << s.times;
        // The target is in scale units, so the longest one is 26 * 4 = 104.
        EXPECT_FLOAT_EQ(scaling->targetScale, s.length * 4);
    }
}

TEST_F(ScalingTest, TickEasesBySpeedTimesFrameTimeClamped) {
    struct Case {
        float speed;
        double dt;
        float z;  // from 4 towards 12
    };
    // The share of the way is speed * dt, at most 1: 2 * 0.1 covers 0.2 of the 8 units and gives
    // 5.6, while 20 * 0.1 = 2 is cut to 1 and ends at 12.
    const Case cases[] = {
        {2, 0.1, 4 + 8 * 0.2f}, {2, 0.25, 4 + 8 * 0.5f}, {20, 0.1, 12}, {0, 0.1, 4}};
    for (const Case& c : cases) {
        // Each case must start from 4 again, because the frame before has moved z.
        line.SetLocalScale({2, 3, 4});
        scaling->speed = c.speed;
        scaling->targetScale = 12;
        world.Frame(c.dt);
        EXPECT_NEAR(line.localScale().z, c.z, 1e-4) << "speed " << c.speed << " dt " << c.dt;
        EXPECT_FLOAT_EQ(line.localScale().x, 2) << "only the length changes";
        EXPECT_FLOAT_EQ(line.localScale().y, 3);
    }
}

TEST_F(ScalingTest, EachShowingRestartsFromOneBaseLength) {
    for (int i = 0; i < 5; ++i) {
        scaling->ChangeSize(true);
    }
    line.SetActive(false);
    // The z of 1 left by hiding is what the next showing takes as its base, so one step now gives
    // a target of 2 and not 8.
    EXPECT_EQ(line.localScale(), (pb::Vec3{5, 5, 1}));
    line.SetActive(true);
    EXPECT_FLOAT_EQ(scaling->baseScale, 1);
    EXPECT_FLOAT_EQ(scaling->currScale, 1);
    EXPECT_FLOAT_EQ(scaling->targetScale, 1);
    scaling->ChangeSize(true);
    EXPECT_FLOAT_EQ(scaling->targetScale, 2);
}

TEST_F(ScalingTest, TheFirstIndicatorKeepsTheSlot) {
    pb::SceneObject& other = Object("Other");
    Add<Scaling>(other);
    EXPECT_EQ(Scaling::instance.get(), scaling);
    world.Destroy(line);
    // Lets the destruction take effect; the other indicator is then shown again, because it claims
    // the slot when it activates.
    Frames(1);
    other.SetActive(false);
    other.SetActive(true);
    EXPECT_EQ(Scaling::instance.get(), other.Get<Scaling>())
        << "a destroyed indicator's slot is free";
}

}  // namespace
}  // namespace pullback
