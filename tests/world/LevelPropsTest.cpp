// The small behaviours of level props: the perfect-shot ring, breakable
// props, explosions, self-removing debris and the two kinds of rotation.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/SavedKeys.h"
#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"
#include "platform/effects/MeshShatter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/store/ProgressStore.h"
#include "screens/UI_Handler.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"
#include "world/BreakObject.h"
#include "world/Destroy.h"
#include "world/Explosion.h"
#include "world/ObjectRotate.h"
#include "world/PerfectShot.h"
#include "world/Rotate.h"

namespace pullback {
namespace {

// Tests each prop behaviour at up to two levels: by calling its zone or explosion methods
// directly, which isolates the rule, and by stepping the world, which shows that physics, Begin
// and Tick lead to the same result. The fixtures build a car, a ring or a prop by hand, and the
// parameterised suites feed them tables of starting states and expected results. State passes
// between components through PlayerCar's flags and its static instance, the saved tutorial key and
// the body's velocity. Several tests depend on the order in which components are added or on a
// first frame that runs Begin, so setup steps should not be reordered casually.
constexpr double kFrame = 1.0 / 60.0;

void ExpectNear(pb::Vec3 actual, pb::Vec3 expected, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

// ---------------------------------------------------------------- perfect-shot ring

class PerfectShotTest : public test::GameFixture {
  protected:
    PerfectShotTest() {
        // The value 1 stands for a finished tutorial; cases that expect the text store 0 instead.
        store.SetInt(keys::Tutorial, 1);
        pb::SceneObject& canvas = Object("Canvas");
        ui = &Add<UI_Handler>(canvas);
        text = &Object("PerfectText", &canvas);
        text->SetActive(false);
        ui->perfecttext = text;

        carObj = &Object("Car");
        carObj->SetTag("Car");
        car = &Add<PlayerCar>(*carObj);
        // The ring is a child of the car, so it moves with the car and a trigger box added to it
        // belongs to the car's body.
        ringObj = &Object("PerfectShot", carObj);
        ring = &Add<PerfectShot>(*ringObj);

        zone = &Object("Ring");
        zone->SetTag("Boost_1stEnd");
        // Parked far from the car at the origin, so that the zone is met only through direct calls
        // until a test moves it.
        zone->SetPosition({500, 0, 0});
        auto& box = Add<pb::BoxCollider>(*zone);
        box.SetTrigger(true);
        circle = &Object("Circle", zone);
        // The circle starts dark and the marker visible; lighting the ring swaps the two.
        circle->SetActive(false);
        marker = &Object("Marker", zone);
    }
    pb::BoxCollider& ZoneBox() { return *zone->Get<pb::BoxCollider>(); }
    // The three flags are expected to change together, so a car with just one or two of them set
    // does not count as armed.
    bool Armed() const { return car->first && car->Boost_Active && car->hurdleCrack; }

    UI_Handler* ui = nullptr;
    pb::SceneObject* text = nullptr;
    pb::SceneObject* carObj = nullptr;
    PlayerCar* car = nullptr;
    pb::SceneObject* ringObj = nullptr;
    PerfectShot* ring = nullptr;
    pb::SceneObject* zone = nullptr;
    pb::SceneObject* circle = nullptr;
    pb::SceneObject* marker = nullptr;
};

struct RingCase {
    const char* name;
    const char* zoneTag;
    bool pull, movingBack;
    int tutorial;
    bool lights;  // circle lit, marker hidden, car armed
    bool text;    // the perfect-shot text shown
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the parameter interface, so each table row runs against a freshly built
// car, ring and zone.
class RingConditionTest : public PerfectShotTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingConditionTest, StayLightsAndArmsOnlyWhenTheCarRunsFree) {
    const RingCase& c = GetParam();
    store.SetInt(keys::Tutorial, c.tutorial);
    zone->SetTag(c.zoneTag);
    car->Pull = c.pull;
    car->movingBack = c.movingBack;
    for (int step = 0; step < 3; ++step) {  // repeating the stay changes nothing
        ring->ZoneStay(ZoneBox());
    }
    EXPECT_EQ(circle->activeSelf(), c.lights);
    EXPECT_EQ(marker->activeSelf(), !c.lights);
    // In the refused cases this stays null, so the ZoneLeave call below also shows that leaving
    // with no lit circle is harmless.
    EXPECT_EQ(ring->CircleParticle.get(), c.lights ? circle : nullptr);
    EXPECT_EQ(car->first, c.lights);
    EXPECT_EQ(car->Boost_Active, c.lights);
    EXPECT_EQ(car->hurdleCrack, c.lights);
    EXPECT_EQ(text->activeSelf(), c.text);

    ring->ZoneLeave(ZoneBox());
    EXPECT_FALSE(circle->activeSelf()) << "the circle goes out on leaving";
    // Leaving is not a full undo: the circle and text go off, but a hidden marker and an armed car
    // stay that way.
    EXPECT_EQ(marker->activeSelf(), !c.lights) << "the marker stays hidden";
    EXPECT_EQ(Armed(), c.lights) << "the car stays armed";
    EXPECT_FALSE(text->activeSelf());
}

// A row lights only with the right tag and with both pull and movingBack false. RollingBack and
// OtherZone use tutorial 0, where the text could appear, so its absence there shows that the
// refusal covers the text too.
INSTANTIATE_TEST_SUITE_P(
    Conditions, RingConditionTest,
    ::testing::Values(
        RingCase{"RunningFree", "Boost_1stEnd", false, false, 1, true, false},
        RingCase{"RunningFreeInTheTutorial", "Boost_1stEnd", false, false, 0, true, true},
        RingCase{"Pulling", "Boost_1stEnd", true, false, 1, false, false},
        RingCase{"PullingInTheTutorial", "Boost_1stEnd", true, false, 0, false, false},
        RingCase{"RollingBack", "Boost_1stEnd", false, true, 0, false, false},
        RingCase{"OtherZone", "Coin", false, false, 0, false, false}),
    pb::test::CaseName());

// The text is switched on by the test, not the ring. With the tutorial finished, neither entering
// nor leaving may touch it, whereas in the tutorial leaving hides it.
TEST_F(PerfectShotTest, TextShownByAnotherHandIsLeftAloneAfterTheTutorial) {
    text->SetActive(true);
    ring->ZoneStay(ZoneBox());
    ring->ZoneLeave(ZoneBox());
    EXPECT_TRUE(text->activeSelf());
}

TEST_F(PerfectShotTest, WithoutACarTheRingStillLights) {
    carObj->SetActive(false);
    // The instance is static and is not cleared by this line's neighbour alone as far as the test
    // is concerned, so it is reset by hand; lighting the circle must not require a car to arm.
    PlayerCar::instance.reset();
    ring->ZoneStay(ZoneBox());
    EXPECT_TRUE(circle->activeSelf());
}

// Through the physics: the ring rides on the car's body and meets the zone.
TEST_F(PerfectShotTest, OnceThePullEndsInsideTheZoneTheCircleLightsAtTheNextStep) {
    auto& body = Add<pb::PhysicsBody>(*carObj);
    // Kinematic and without gravity, the car stays at the origin, so the overlap with the zone
    // changes only when the test moves the zone.
    body.isKinematic = true;
    body.useGravity = false;
    Add<pb::BoxCollider>(*ringObj).SetTrigger(true);
    zone->SetPosition({0, 0, 0});
    world.Frame(0.02);  // Begin: the car starts pulled
    // Set after the first frame, so that Begin cannot overwrite it.
    car->Pull = true;
    for (int i = 0; i < 3; ++i) {
        world.Frame(0.02);
        EXPECT_FALSE(circle->activeSelf()) << "still pulling, step " << i;
    }
    // The car has been inside since before this point, so no new entry happens; the lighting has
    // to come from the repeated stay.
    car->Pull = false;
    world.Frame(0.02);
    EXPECT_TRUE(circle->activeSelf());
    EXPECT_TRUE(Armed());
    // Moving the zone instead of the car ends the overlap just as well, and the next step reports
    // the leave.
    zone->SetPosition({0, 0, 50});
    world.Frame(0.02);
    EXPECT_FALSE(circle->activeSelf()) << "left the zone";
}

// ---------------------------------------------------------------- breakable props

class BreakObjectTest : public test::GameFixture {
  protected:
    BreakObjectTest() {
        prop = &Add<BreakObject>(Object("Fence"));
        carObj = &Object("Car");
        carObj->SetTag("Car");
        carBody = &Add<pb::PhysicsBody>(*carObj);
        // The car's box is created here, before a test can add a ring box to the same body; the
        // ring test further down depends on that order.
        carBox = &Add<pb::BoxCollider>(*carObj);
        car = &Add<PlayerCar>(*carObj);
        pb::SceneObject& other = Object("Vehicle");
        // Any tag other than the car's will do to show that a stranger uses up the single entry.
        other.SetTag("Hurdle");
        otherBox = &Add<pb::BoxCollider>(other);
    }
    BreakObject* prop = nullptr;
    pb::SceneObject* carObj = nullptr;
    pb::PhysicsBody* carBody = nullptr;
    pb::BoxCollider* carBox = nullptr;
    PlayerCar* car = nullptr;
    pb::BoxCollider* otherBox = nullptr;
};

struct BreakCase {
    const char* name;
    bool otherFirst;  // something else entered before the car
    bool hurdleCrack;
    pb::Vec3 before, after;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakVelocityTest : public BreakObjectTest,
                          public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakVelocityTest, FirstEntrySlowsOnlyABoostedCar) {
    const BreakCase& c = GetParam();
    // The first entry disarms the prop even when it is not the car, so in this case the car
    // arrives too late to be slowed.
    if (c.otherFirst) {
        prop->ZoneEnter(*otherBox);
        EXPECT_TRUE(prop->once);
    }
    car->hurdleCrack = c.hurdleCrack;
    carBody->velocity = c.before;
    prop->ZoneEnter(*carBox);
    EXPECT_EQ(carBody->velocity, c.after);
    EXPECT_TRUE(prop->once) << "disarmed by the first entry, whoever it was";
    // The velocity is put back so that a second reduction would show: a boosted {1, 3, 20} would
    // again become {0, 0, 18}.
    carBody->velocity = c.before;
    prop->ZoneEnter(*carBox);
    EXPECT_EQ(carBody->velocity, c.before) << "a second entry does nothing";
}

// A boosted car loses 2 from z and all of x and y: {1, 3, 20} becomes {0, 0, 18}. The result is
// not clamped at zero, so a z of 1 becomes -1 and the car rolls back. Without hurdleCrack, or
// after another object's entry, the velocity is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Entries, BreakVelocityTest,
    ::testing::Values(BreakCase{"Boosted", false, true, {1, 3, 20}, {0, 0, 18}},
                      BreakCase{"BoostedAndSlow", false, true, {0.5f, 0, 1}, {0, 0, -1}},
                      BreakCase{"NotBoosted", false, false, {1, 3, 20}, {1, 3, 20}},
                      BreakCase{"BoostedAfterAnotherObject", true, true, {1, 3, 20}, {1, 3, 20}}),
    pb::test::CaseName());

TEST_F(BreakObjectTest, ACarThroughTheRealTriggerLosesTwoUnitsPerSecond) {
    pb::SceneObject& fence = prop->object();
    fence.SetPosition({0, 0, 5});
    auto& box = Add<pb::BoxCollider>(fence);
    box.size = {4, 4, 1};
    box.SetTrigger(true);
    carBody->useGravity = false;
    carBody->velocity = {0, 0, 60};
    car->hurdleCrack = true;
    // At 60 units per second each 0.02 s frame covers 1.2 units, so ten frames carry the car about
    // 12 units, past the prop at z 5.
    for (int i = 0; i < 10; ++i) {
        world.Frame(0.02);
    }
    // Exactly one reduction of 2, although the car goes on through the box after entering it.
    EXPECT_FLOAT_EQ(carBody->velocity.z, 58);
    EXPECT_TRUE(prop->once);
}

// The ring rides inside the car on the same body: in a step where both boxes
// enter the prop, the car's own box (made first) must be the first entry.
TEST_F(BreakObjectTest, TheCarsRingNeverDisarmsAPropBeforeTheCar) {
    pb::SceneObject& fence = prop->object();
    fence.SetPosition({0, 0, 10});
    auto& box = Add<pb::BoxCollider>(fence);
    box.size = {4, 4, 1};
    box.SetTrigger(true);
    carBox->size = {2, 1.2f, 4};
    pb::SceneObject& ringObj = Object("PerfectShot", carObj);
    Add<pb::BoxCollider>(ringObj).size = {1.6f, 1, 3};
    ringObj.Get<pb::BoxCollider>()->SetTrigger(true);
    Add<PerfectShot>(ringObj);
    carBody->useGravity = false;
    // That is 5.2 units a frame, while the half lengths of the two boxes, 2 and 1.5, differ by
    // only 0.5, so the car's longer box gains no step of its own.
    carBody->velocity = {0, 0, 260};  // a boosted car: both boxes reach the prop in one step
    car->hurdleCrack = true;
    for (int i = 0; i < 5; ++i) {
        world.Frame(0.02);
    }
    // Had the ring's box been reported first, it would have used up the entry and the speed would
    // still be 260.
    EXPECT_FLOAT_EQ(carBody->velocity.z, 258);
}

// ---------------------------------------------------------------- explosion and debris

// Counts the "Explode" messages that reach it.
class ExplodeProbe : public pb::Behaviour {
  public:
    // Shared by all probes and kept between tests, so the DebrisTest constructor sets it back to
    // zero.
    static inline int received = 0;
    void Explode() { ++received; }
    static void Declare(pb::Declaration<ExplodeProbe>& d) {
        // Declaring the operation by name is what lets an "Explode" message find this method.
        d.Op("Explode", &ExplodeProbe::Explode);
    }
};

class DebrisTest : public test::GameFixture {
  protected:
    DebrisTest() {
        // The probe exists only in these tests, so it is registered before a test adds one.
        registry.Register<ExplodeProbe>("ExplodeProbe");
        ExplodeProbe::received = 0;
    }
};

TEST_F(DebrisTest, ExplosionShattersItsWholeTreeAndRemovesItAtTheEndOfTheFrame) {
    // Barrel holds Staves, which holds Hoop. The middle object has no probe, so a count of 2 means
    // that the message went on down past it.
    pb::SceneObject& prop = Object("Barrel");
    pb::SceneObject& staves = Object("Staves", &prop);
    pb::SceneObject& hoop = Object("Hoop", &staves);
    Add<ExplodeProbe>(prop);
    Add<ExplodeProbe>(hoop);
    auto& shatter = Add<pb::MeshShatter>(staves);
    pb::SceneObject& bystander = Object("Bystander");
    Add<ExplodeProbe>(bystander);
    Add<Explosion>(prop);
    // The raw references dangle once the frame has removed the objects; a Ref can still be tested
    // and reads as false.
    const pb::Ref<pb::SceneObject> propRef = &prop;
    const pb::Ref<pb::MeshShatter> shatterRef = &shatter;
    world.Frame(kFrame);
    EXPECT_EQ(ExplodeProbe::received, 2) << "the prop and its grandchild, not the bystander";
    EXPECT_FALSE(propRef);
    EXPECT_FALSE(shatterRef);
}

TEST_F(DebrisTest, ShatterAnswersBeforeTheObjectGoes) {
    pb::SceneObject& prop = Object("Barrel");
    auto& shatter = Add<pb::MeshShatter>(prop);
    auto& explosion = Add<Explosion>(prop);
    // Called directly, with no frame run, because the frame's end would remove the object. In
    // between, the shatter has already happened and the destruction is only pending, so both can
    // be read.
    explosion.StartExplosion();
    EXPECT_TRUE(shatter.exploded());
    EXPECT_TRUE(prop.destroyPending());
}

TEST_F(DebrisTest, DestroyRemovesItsObjectTwoSecondsAfterItStarts) {
    // Half a second passes before the debris exists, so a delay measured from the world's start
    // instead of from Begin would remove it too early.
    Frames(30);
    pb::SceneObject& debris = Object("Debris");
    Add<Destroy>(debris);
    const pb::Ref<pb::SceneObject> ref = &debris;
    world.Frame(kFrame);  // Begin
    // The loop runs 119 frames, up to about 1.983 s after Begin; the 120th frame, below, reaches 2
    // s.
    for (int frame = 1; frame < 120; ++frame) {
        world.Frame(kFrame);
        ASSERT_TRUE(ref) << "gone early, " << frame << " frames after Begin";
    }
    world.Frame(kFrame);  // 2 s after Begin
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- rotation

struct TiltCase {
    const char* name;
    pb::Vec3 euler;
};

void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.name; }

class RotateTest : public test::GameFixture, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(RotateTest, SpinsAboutTheVerticalAt100DegreesPerSecondKeepingTheTilt) {
    const TiltCase& c = GetParam();
    pb::SceneObject& sign = Object("Sign");
    // The angles must be set before the first frame, because Begin takes them as the starting
    // point of the spin.
    sign.SetEulerAngles(c.euler);
    auto& rotate = Add<Rotate>(sign);
    world.Frame(0.25);  // Begin takes the angles, then the first Tick
    // 100 degrees per second for 0.25 s adds 25 to y; the next 0.5 s adds 50 more, making 75. The
    // case that starts at y = 40 therefore ends at 115, with x and z still 10 and 5.
    ExpectNear(rotate.angle, {c.euler.x, c.euler.y + 25, c.euler.z}, "after 0.25 s");
    world.Frame(0.5);
    ExpectNear(rotate.angle, {c.euler.x, c.euler.y + 75, c.euler.z}, "after 0.75 s");
    ExpectNear(sign.eulerAngles(), {c.euler.x, c.euler.y + 75, c.euler.z}, "the object's angles");
}

INSTANTIATE_TEST_SUITE_P(Tilts, RotateTest,
                         ::testing::Values(TiltCase{"Upright", {0, 0, 0}},
                                           TiltCase{"Tilted", {10, 0, 5}},
                                           TiltCase{"TiltedAndTurned", {10, 40, 5}}),
                         pb::test::CaseName());

// Builds its own world without the fixture. The registry and log are declared before the world
// that receives them, so they are destroyed after it.
TEST(ObjectRotateTurn, TurnsAboutItsOwnUpAxisOnlyWhileEnabled) {
    pb::ComponentRegistry registry;
    RegisterGameTypes(registry);
    pb::Log log;
    log.SetEcho(false);
    pb::World world(registry, log);
    pb::SceneObject& car = world.CreateObject("Car");
    car.SetEulerAngles({30, 0, 0});  // tilted: its own up is not the world's
    const pb::Vec3 up = car.rotation() * pb::Vec3{0, 1, 0};
    const pb::Vec3 forward = car.forward();
    auto& turntable = world.AddComponent<ObjectRotate>(car);
    // Disabled before the first frame, so that no turn can slip in before the comparison.
    turntable.SetEnabled(false);
    world.Frame(0.5);
    ExpectNear(car.forward(), forward, "disabled: no turn", 1e-5f);
    turntable.SetEnabled(true);
    world.Frame(0.5);  // 10 degrees
    ExpectNear(car.rotation() * pb::Vec3{0, 1, 0}, up, "its up axis stays", 1e-5f);
    // Forward is a unit vector at right angles to the turning axis, so the dot product is the
    // cosine of the angle turned. A cosine is the same for either direction, so this checks the
    // amount, not which way the car turns.
    const float cosine = pb::Dot(car.forward(), forward);
    EXPECT_NEAR(cosine, std::cos(10.0f * 3.14159265f / 180.0f), 1e-5f);
}

}  // namespace
}  // namespace pullback
