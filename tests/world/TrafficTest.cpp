// Crossing traffic: when vehicles appear, how they drive, that the run-over
// flag freezes them without a burst afterwards, and the end-point trigger.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/GameManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"
#include "world/SpawnTraffic.h"
#include "world/TrafficMove.h"

namespace pullback {
namespace {

// Sets up crossings and single vehicles by hand, then steps the world in frames of 1/60 s and
// watches what appears, moves or vanishes. SpawnTraffic makes copies of template vehicles at its
// start point and gives them its end point as target; TrafficMove then drives each copy. The
// fixture remembers the templates so that counts cover only the copies. The tests read spawn times
// by comparing the number of vehicles before and after each frame, so a time is exact only to
// within one frame. GameManager::checkOver is the shared static flag that pauses both spawning and
// driving.
constexpr double kFrame = 1.0 / 60.0;

class TrafficTest : public test::GameFixture {
  protected:
    // A crossing from (0, 0, 100) to (40, 0, 100), vehicles facing +x.
    SpawnTraffic& Crossing(float delayTime, const std::vector<std::string>& kinds = {"Van"}) {
        pb::SceneObject& start = Object("Start");
        start.SetPosition({0, 0, 100});
        start.SetEulerAngles({0, 90, 0});
        pb::SceneObject& end = Object("End");
        // This end point has no collider, so vehicles that reach it are not removed and can still
        // be counted.
        end.SetPosition({40, 0, 100});
        pb::SceneObject& o = Object("Crossing");
        auto& spawner = Add<SpawnTraffic>(o);
        spawner.startPoint = &start;
        spawner.endPoint = &end;
        spawner.delayTime = delayTime;
        for (const std::string& kind : kinds) {
            spawner.trafficObjs.Edit().push_back({Vehicle(kind, 10).ref()});
        }
        return spawner;
    }
    // A vehicle template, kept far from everything; a copy drives on its own.
    pb::SceneObject& Vehicle(const std::string& name, float speed) {
        pb::SceneObject& v = Object(name);
        // Templates are live objects with TrafficMove, but they have no target and so stay where
        // they are put.
        v.SetPosition({-1000, 0, 0});
        Add<TrafficMove>(v).speed = speed;
        // Recorded by address, because a copy carries its template's name.
        templates.push_back(&v);
        return v;
    }
    // Every vehicle on the road, in creation order (templates excluded).
    std::vector<pb::SceneObject*> Vehicles() const {
        std::vector<pb::SceneObject*> out;
        for (const auto& o : world.objects()) {
            bool isTemplate = false;
            for (const pb::SceneObject* t : templates) {
                isTemplate = isTemplate || t == o.get();
            }
            if (!isTemplate && !o->destroyPending() && o->Get<TrafficMove>() != nullptr) {
                out.push_back(o.get());
            }
        }
        return out;
    }
    // Game times (since the first frame's Begin) at which new vehicles appeared.
    std::vector<double> AppearancesOver(double seconds) {
        std::vector<double> times;
        // Vehicles already on the road are not reported, so a test can call this several times in
        // a row and get only the new ones.
        std::size_t seen = Vehicles().size();
        // Times count from this call. They equal times since Begin only when the call comes
        // straight after the first frame.
        const double begin = world.time();
        while (world.time() - begin < seconds) {
            world.Frame(kFrame);
            const std::size_t now = Vehicles().size();
            // Adds one entry per new vehicle, so two appearing in the same frame give two equal
            // times. A removal is not followed: seen would stay too high and hide the next
            // arrival.
            for (; seen < now; ++seen) {
                times.push_back(world.time() - begin);
            }
        }
        return times;
    }

    std::vector<const pb::SceneObject*> templates;
};

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    // The size check is fatal because the loop indexes expected with actual's length.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], kFrame + 1e-9) << "vehicle " << i;
    }
}

TEST_F(TrafficTest, VehiclesAppearOneSecondAfterBeginThenEveryDelay) {
    Crossing(3);
    world.Frame(kFrame);  // Begin
    ExpectTimes(AppearancesOver(7.5), {1, 4, 7});
}

TEST_F(TrafficTest, ANewVehicleStandsAtTheStartPointFacingItsWayAndHeadsForTheEnd) {
    SpawnTraffic& crossing = Crossing(3);
    world.Frame(kFrame);
    // The extra frame carries the clock past the 1 s mark even if rounding puts the spawn one
    // frame late.
    AppearancesOver(1.0 + kFrame);
    const std::vector<pb::SceneObject*> vehicles = Vehicles();
    ASSERT_EQ(vehicles.size(), 1u);
    const pb::SceneObject& v = *vehicles[0];
    EXPECT_EQ(v.name(), "Van") << "a crossing with a single kind always makes that kind";
    EXPECT_EQ(v.Get<TrafficMove>()->currentTarget.get(), crossing.endPoint.get());
    EXPECT_NEAR(v.position().y, 0, 1e-5);
    EXPECT_NEAR(v.position().z, 100, 1e-5);
    // At speed 10 a frame's drive is about 0.17 units, so a limit of 1 leaves ample room.
    EXPECT_LT(v.position().x, 1) << "at most a frame's drive from the start";
    EXPECT_EQ(v.rotation(), crossing.startPoint->rotation());
}

TEST_F(TrafficTest, EachKindOfACrossingTurnsUp) {
    Crossing(0.5f, {"Van", "Train"});
    world.Frame(kFrame);
    // Ends midway between the spawns due at 14.5 and 15 s, so frame rounding cannot change the
    // count: (14.5 - 1) / 0.5 + 1 = 28.
    AppearancesOver(14.75);
    int vans = 0;
    int trains = 0;
    for (const pb::SceneObject* v : Vehicles()) {
        vans += v->name() == "Van" ? 1 : 0;
        trains += v->name() == "Train" ? 1 : 0;
    }
    EXPECT_EQ(vans + trains, 28) << "at 1, 1.5, ... 14.5 s";
    // How the 28 are shared out is not checked, only that neither kind is missing.
    EXPECT_GT(vans, 0);
    EXPECT_GT(trains, 0);
}

TEST_F(TrafficTest, TheRunOverFlagFreezesTrafficAndItResumesWithoutABurst) {
    Crossing(3);
    world.Frame(kFrame);
    AppearancesOver(4.5);  // vehicles at 1 and 4
    ASSERT_EQ(Vehicles().size(), 2u);
    GameManager::checkOver = true;
    // Positions are copied before another frame runs, so they are the ones held at the moment the
    // flag went up.
    std::vector<pb::Vec3> frozen;
    for (const pb::SceneObject* v : Vehicles()) {
        frozen.push_back(v->position());
    }
    // Due at 7, 10 and 13: none of them makes a vehicle.
    EXPECT_TRUE(AppearancesOver(9).empty());
    const std::vector<pb::SceneObject*> still = Vehicles();
    ASSERT_EQ(still.size(), 2u);
    for (std::size_t i = 0; i < still.size(); ++i) {
        EXPECT_EQ(still[i]->position(), frozen[i]) << "vehicle " << i;
    }
    GameManager::checkOver = false;  // the revive, at 13.5 s after Begin
    // The window ends at 17.5 s, before the repetition due at 19 s. If the three missed spawns had
    // been saved up, they would appear here as extra times.
    const std::vector<double> after = AppearancesOver(4);
    // Only the next repetition, at 16 s: 2.5 s after the flag cleared.
    ExpectTimes(after, {2.5});
    for (std::size_t i = 0; i < still.size(); ++i) {
        EXPECT_GT(still[i]->position().x, frozen[i].x) << "vehicle " << i << " moves on";
    }
}

struct StepCase {
    const char* name;
    float distance;  // to the target, along x
    float speed;     // units per second; a 1/60 s frame moves speed / 60
    float expectedX;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TrafficStepTest : public TrafficTest, public ::testing::WithParamInterface<StepCase> {};

// The target shares the vehicle's y and z, so all motion is along x. The vehicle faces +x
// throughout, even in the case where it has to move towards -x.
TEST_P(TrafficStepTest, OneFrameMovesAtMostSpeedTimesFrameTimeAndStopsOnTheTarget) {
    const StepCase& c = GetParam();
    pb::SceneObject& target = Object("Target");
    target.SetPosition({c.distance, 2, 50});
    pb::SceneObject& v = Object("Vehicle");
    v.SetPosition({0, 2, 50});
    v.SetEulerAngles({0, 90, 0});
    const pb::Quat facing = v.rotation();
    auto& move = Add<TrafficMove>(v);
    move.speed = c.speed;
    move.currentTarget = &target;
    // One frame is enough: the component already moves in the frame in which it begins.
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(v.position().x, c.expectedX);
    EXPECT_EQ(v.position().z, 50);
    EXPECT_EQ(v.rotation(), facing) << "a vehicle never turns";
}

// At speed 480 a frame allows 480 / 60 = 8 units. A target 5 away is reached exactly, not passed;
// one 20 away leaves the vehicle at 8; one at -20 gives -8; a target at distance 0 causes no
// movement.
INSTANTIATE_TEST_SUITE_P(Steps, TrafficStepTest,
                         ::testing::Values(StepCase{"TargetCloserThanAStep", 5, 480, 5},
                                           StepCase{"TargetFarther", 20, 480, 8},
                                           StepCase{"TargetBehind", -20, 480, -8},
                                           StepCase{"OnTheTarget", 0, 480, 0}),
                         pb::test::CaseName());

TEST_F(TrafficTest, AVehicleWithoutATargetStandsStill) {
    pb::SceneObject& v = Object("Vehicle");
    v.SetPosition({3, 0, 7});
    // The speed is high, so a vehicle that moved without a target would be noticed within a single
    // frame.
    Add<TrafficMove>(v).speed = 100;
    world.Frame(kFrame);
    EXPECT_EQ(v.position(), (pb::Vec3{3, 0, 7}));
}

TEST_F(TrafficTest, TheEndPointTriggerRemovesAVehicleAndOtherZonesDoNot) {
    pb::SceneObject& target = Object("Target");
    // The target lies beyond the end-point zone, so removal at x 40 has to come from the trigger
    // and not from arriving at the target.
    target.SetPosition({60, 0, 0});
    for (const char* tag : {"TrafficSound", "EndPoint"}) {
        pb::SceneObject& zone = Object(tag);
        zone.SetTag(tag);
        zone.SetPosition({std::string(tag) == "EndPoint" ? 40.0f : 20.0f, 0, 0});
        auto& box = Add<pb::BoxCollider>(zone);
        box.size = {2, 4, 4};
        box.SetTrigger(true);
    }
    pb::SceneObject& v = Object("Vehicle");
    auto& body = Add<pb::PhysicsBody>(v);
    // The body gives the vehicle a place in the physics step, while TrafficMove, not forces,
    // changes its position.
    body.isKinematic = true;
    body.useGravity = false;
    auto& box = Add<pb::BoxCollider>(v);
    box.size = {2, 2, 2};
    box.SetTrigger(true);
    auto& move = Add<TrafficMove>(v);
    move.speed = 30;
    move.currentTarget = &target;
    // The plain reference v is unusable once the vehicle is removed; the Ref can still be tested.
    const pb::Ref<pb::SceneObject> vehicle = &v;
    // At 30 units per second the vehicle is near x 30, clear of the first zone, which ends at 21,
    // and short of the second, which starts at 39.
    Seconds(1);  // past the sound zone at x 20
    ASSERT_TRUE(vehicle) << "a zone of another tag is ignored";
    EXPECT_GT(vehicle->position().x, 25);
    // Travel would take it to about x 45, and its front, 1 ahead of its centre, meets the zone at
    // about x 38.
    Seconds(0.5);  // into the end point at x 40
    EXPECT_FALSE(vehicle);
}

}  // namespace
}  // namespace pullback
