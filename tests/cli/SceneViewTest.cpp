// What the player bot reads from a scene: extents along the road, the way
// out of red zones, the near edge of the hazard ahead, and which cycles are
// worth waiting for.

#include <gtest/gtest.h>

#include "cli/SceneView.h"
#include "platform/effects/Animation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "support/GameFixture.h"
#include "world/SpawnTraffic.h"

namespace pullback::test {
namespace {

using pb::cli::SceneView;

// Sets up a road scene with a car whose collider is 4 long, then lets each test add zones and
// cycles along z. The tests place their objects before they build a SceneView and pass the car's
// position as a number. The expected values therefore contain the car's half length of 2.
class SceneViewTest : public GameFixture {
  protected:
    SceneViewTest() {
        pb::SceneObject& car = Object("Car");
        car.SetTag("Car");
        Add<pb::PhysicsBody>(car);
        Add<pb::BoxCollider>(car).size = {2, 1.2f, 4};  // 4 long: 2 either side of its centre
    }

    // The box is centred on z, so it reaches half the length either way: z 110 with length 20
    // covers 100 to 120.
    pb::BoxCollider& Zone(const std::string& tag, float z, float length) {
        pb::SceneObject& o = Object(tag);
        o.SetTag(tag);
        o.SetPosition({1.17f, -3.62f, z});
        auto& box = Add<pb::BoxCollider>(o);
        box.size = {14, 3, length};
        return box;
    }

    // Two keys with the same position, at 0 and at the given seconds, make a loop of exactly that
    // length.
    pb::Animation& Cycle(pb::SceneObject& o, float seconds) {
        auto& animation = Add<pb::Animation>(o);
        animation.loop = true;
        // It holds the object where it stands: only the cycle's length matters here.
        const pb::Vec3 p = o.localPosition();
        const std::vector<float> at = {p.x, p.y, p.z};
        animation.tracks.Edit().push_back({"localPosition", {{0, at}, {seconds, at}}});
        return animation;
    }
};

TEST_F(SceneViewTest, ABoxTurnedAcrossTheRoadSpansItsWidthAlongIt) {
    pb::BoxCollider& train = Zone("Hurdle", 360, 30);
    train.object().SetEulerAngles({0, 90, 0});
    // After the quarter turn the width of 3 lies along the road and the length of 30 across it:
    // 360 plus or minus 1.5.
    train.size = {3, 3, 30};
    const pb::cli::Span span = pb::cli::RoadSpan(train);
    EXPECT_NEAR(span.zmin, 358.5, 1e-3);
    EXPECT_NEAR(span.zmax, 361.5, 1e-3);
}

TEST_F(SceneViewTest, BacksOutOfEveryRedZoneItTouches) {
    Zone("RedArea", 110, 20);  // 100 to 120
    Zone("RedArea", 135, 30);  // 120 to 150, touching the first
    Zone("RedArea", 300, 20);
    SceneView view(world);
    struct Case {
        double z;
        double clear;
    };
    // From 130, clearing only the second zone would leave the car in the first, so it backs out of
    // both: 100 less the half length of 2 less a gap of 1 is 97. At 151 the rear, at 149, still
    // touches. 97 and 200 are clear already and come back unchanged.
    for (const Case c :
         {Case{130, 97}, Case{110, 97}, Case{151, 97}, Case{97, 97}, Case{200, 200}}) {
        EXPECT_NEAR(view.ClearOfRedAreas(c.z), c.clear, 1e-9) << "from " << c.z;
        EXPECT_FALSE(view.InRedArea(view.ClearOfRedAreas(c.z))) << "from " << c.z;
    }
    EXPECT_TRUE(view.InRedArea(99)) << "the car's front is in the zone";
    EXPECT_TRUE(view.InRedArea(152 - 0.5));
    EXPECT_FALSE(view.InRedArea(152.5));
}

TEST_F(SceneViewTest, TheHazardAheadIsTheNearestDeadlyBoxWithinAStep) {
    Zone("Punch", 300, 3);      // near edge 298.5
    Zone("Breakable", 297, 2);  // a fence ends no run
    Zone("UpDown", 400, 6);
    SceneView view(world);
    EXPECT_NEAR(view.HazardEdgeAhead(296), 298.5, 1e-3);
    EXPECT_NEAR(view.HazardEdgeAhead(299), 298.5, 1e-3) << "already touching it";
    // The front is at 382 and the next edge at 397, 15 away and beyond a step. From 394 the gap is
    // only 1, so the edge counts.
    EXPECT_NEAR(view.HazardEdgeAhead(380), 382, 1e-3) << "none near: the car's own front";
    EXPECT_NEAR(view.HazardEdgeAhead(394), 397, 1e-3);
}

TEST_F(SceneViewTest, OnlyCyclesWithinReachAreWaitedFor) {
    Cycle(Zone("UpDown", 500, 6).object(), 4);
    Cycle(Zone("Punch", 2000, 3).object(), 6);
    pb::SceneObject& crossing = Object("Crossing");
    crossing.SetPosition({1.17f, 0, 3000});
    Add<SpawnTraffic>(crossing).delayTime = 7;
    pb::SceneObject& canvas = Object("Canvas");
    Cycle(Object("Countdown", &canvas), 5);
    SceneView view(world);
    EXPECT_DOUBLE_EQ(view.LongestCycleAhead(0, 1200), 4);
    // The reach is now 1000 to 2200: the cycle at 500 lies behind and the crossing at 3000 is too
    // far.
    EXPECT_DOUBLE_EQ(view.LongestCycleAhead(1000, 1200), 6);
    EXPECT_DOUBLE_EQ(view.LongestCycleAhead(2100, 1200), 7) << "the crossing's delayTime";
    EXPECT_DOUBLE_EQ(view.LongestCycleAhead(3100, 1200), 0) << "all behind";
    EXPECT_DOUBLE_EQ(view.LongestCycleAhead(-100, 200), 0)
        << "the interface's cycles are no hazard";
}

}  // namespace
}  // namespace pullback::test
