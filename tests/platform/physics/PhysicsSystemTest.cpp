// Physics through the world: which colliders meet, the trigger hooks and the
// moments a contact ends, how bodies move, how solid boxes push, and the
// broadphase checked against a brute-force overlap test.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Obb.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// One hook call as one behaviour saw it. The names are copied during the call, so they can still
// be read after the objects are gone; the collider pointers then serve as keys at most.
struct Hit {
    std::string hook;
    std::string self;    // the behaviour's label, else its object's name
    BoxCollider* own;    // the collider on the behaviour's object, if any
    BoxCollider* other;  // may be gone by the time a test reads it
    std::string otherName;
};

// Notes every contact hook it gets; a test may act inside a hook.
class Contacts : public Behaviour {
  public:
    // One list for all behaviours, so it also records the order of calls between different
    // objects. Null switches the recording off.
    static inline std::vector<Hit>* hits = nullptr;
    std::string label;
    // Runs after the call has been noted, so whatever it sets off is listed behind it.
    std::function<void(Contacts&, std::string_view hook, BoxCollider& other)> onHook;
    std::function<void(Contacts&)> onPhysicsTick;

    void ZoneEnter(BoxCollider& other) override { Note("enter", other); }
    void ZoneStay(BoxCollider& other) override { Note("stay", other); }
    void ZoneLeave(BoxCollider& other) override { Note("leave", other); }
    void BumpBegin(BoxCollider& other) override { Note("bump", other); }
    void PhysicsTick() override {
        if (onPhysicsTick) {
            onPhysicsTick(*this);
        }
    }

  private:
    // The label tells apart two behaviours on one object, which would otherwise give equal lines.
    // The own collider is looked up on the object, so where an object has several it does not say
    // which one touched.
    void Note(std::string_view hook, BoxCollider& other) {
        if (hits != nullptr) {
            hits->push_back({std::string(hook), label.empty() ? object().name() : label,
                             object().Get<BoxCollider>(), &other, other.object().name()});
        }
        // May deactivate objects and so lead straight back into Note before this call returns.
        // Noting first keeps the lines in the order the hooks began: "enter Mover Coin", then
        // "leave Mover Coin".
        if (onHook) {
            onHook(*this, hook, other);
        }
    }
};

// With None the object gets no PhysicsBody; it can still belong to a body on a parent.
enum class Body { None, Dynamic, Kinematic };

constexpr double kStep = 0.02;  // the default fixed step
// The same step in float, for expected values that are compared with the float fields of bodies
// and positions.
constexpr float kH = static_cast<float>(kStep);

// Every object made by Box reports its hooks into the hits member, and tests compare those lines
// after a known number of steps. Bodies start without gravity, so a body moves just as far as a
// test tells it to.
class PhysicsTest : public EngineFixture {
  protected:
    PhysicsTest() {
        registry.Register<Contacts>("Contacts");
        Contacts::hits = &hits;
    }
    // The hits member is destroyed before the base class with its world. Clearing the pointer
    // first keeps a hook called in that teardown from writing into a dead vector.
    ~PhysicsTest() override { Contacts::hits = nullptr; }

    // For tables whose cases each need a world of their own.
    void FreshWorld() {
        // The old world goes before the new one is built, and the hits are cleared last, so
        // nothing the old one reports on its way out reaches the next case.
        world.reset();
        world = std::make_unique<World>(registry, log, WorldServices{&store});
        hits.clear();
    }

    // An object with a Contacts behaviour, a box collider and, if asked, a
    // body (gravity off unless a test turns it on).
    SceneObject& Box(const std::string& name, Vec3 at, Body body = Body::None, bool trigger = false,
                     Vec3 size = {1, 1, 1}, SceneObject* parent = nullptr) {
        // The order of Box calls matters to the tests: hooks are reported by collider age, and on
        // one object in component order. The position is in world space even under a parent, and
        // the size is the full size, not half of it. The world owns the object, so the reference
        // dies with it.
        SceneObject& o = world->CreateObject(name, parent);
        o.SetPosition(at);
        world->AddComponent<Contacts>(o);
        if (body != Body::None) {
            auto& b = world->AddComponent<PhysicsBody>(o);
            b.useGravity = false;
            b.isKinematic = body == Body::Kinematic;
        }
        auto& c = world->AddComponent<BoxCollider>(o);
        c.size = size;
        c.SetTrigger(trigger);
        return o;
    }
    // Both helpers dereference unchecked: the object must have been given that component.
    static PhysicsBody& BodyOf(SceneObject& o) { return *o.Get<PhysicsBody>(); }
    static BoxCollider& ColliderOf(SceneObject& o) { return *o.Get<BoxCollider>(); }

    // Frames of exactly one physics step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            world->Frame(kStep);
        }
    }

    // "hook self other" for every hit so far, then forgets them.
    std::vector<std::string> TakeLines() {
        std::vector<std::string> out;
        for (const Hit& h : hits) {
            out.push_back(h.hook + " " + h.self + " " + h.otherName);
        }
        hits.clear();
        return out;
    }

    std::vector<Hit> hits;
};

// Repeats the whole list, not each line: {a, b} twice is a, b, a, b, the order in which successive
// steps report.
std::vector<std::string> Repeat(const std::vector<std::string>& lines, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

// ---------------------------------------------------------------- triggers

class PhysicsTriggers : public PhysicsTest {};

TEST_F(PhysicsTriggers, EnterOnceThenStayAtEveryStepThenLeaveOnSeparation) {
    // The zone reaches to x 1 and the mover at x 5 begins at 4.5, so they are apart. Placed at 0.5
    // it covers x 0 to 1, well inside.
    Box("Zone", {0, 0, 0}, Body::None, true, {2, 2, 2});
    SceneObject& mover = Box("Mover", {5, 0, 0}, Body::Kinematic);
    Steps(2);
    EXPECT_THAT(TakeLines(), IsEmpty());

    mover.SetPosition({0.5f, 0, 0});
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("enter Zone Mover", "enter Mover Zone"))
        << "both sides, the older collider first";
    // A resting overlap keeps reporting: three steps give three rounds of stays and no further
    // enter.
    Steps(3);
    EXPECT_THAT(TakeLines(), ElementsAreArray(Repeat({"stay Zone Mover", "stay Mover Zone"}, 3)));

    mover.SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("leave Zone Mover", "leave Mover Zone"));
    Steps(2);
    EXPECT_THAT(TakeLines(), IsEmpty()) << "a leave is reported once";
}

TEST_F(PhysicsTriggers, ABodyDrivingThroughAZoneEntersOnceAndLeavesOnce) {
    // Zone z in [-1, 1], mover 1 long at 10 units/s, 0.2 per step from z = -5:
    // they touch while |z| <= 1.5, from the 18th step (z = -1.4) to the 32nd (z = 1.4).
    Box("Zone", {0, 0, 0}, Body::None, true, {2, 2, 2});
    SceneObject& mover = Box("Mover", {0, 0, -5}, Body::Dynamic);
    BodyOf(mover).velocity = {0, 0, 10};
    std::vector<int> enterSteps, leaveSteps;
    int stays = 0;
    for (int step = 1; step <= 40; ++step) {
        Steps(1);
        for (const Hit& h : hits) {
            // Both sides report the same contact, so counting one of them gives one entry per
            // event.
            if (h.self != "Mover") {
                continue;
            }
            if (h.hook == "enter") {
                enterSteps.push_back(step);
            } else if (h.hook == "leave") {
                leaveSteps.push_back(step);
            } else if (h.hook == "stay") {
                ++stays;
            }
        }
        hits.clear();
    }
    EXPECT_THAT(enterSteps, ElementsAre(18));
    EXPECT_EQ(stays, 14) << "steps 19 to 32";
    // After step 33 the mover is at z -5 + 33 * 0.2 = 1.6, the first position past 1.5.
    EXPECT_THAT(leaveSteps, ElementsAre(33));
}

// One way to end a contact. Who hears of it depends on the objects: one that is inactive or
// destroyed gets no hook, while one that merely lost its collider is still active and gets its
// leave.
struct EndCase {
    const char* name;
    std::function<void(World&, SceneObject& area, SceneObject& zone, SceneObject& mover)> end;
    std::vector<std::string> leaves;  // reported at once
    // Undoes the end, so the still-touching pair begins anew; empty when it cannot.
    std::function<void(SceneObject& area, SceneObject& zone, SceneObject& mover)> restore;
};

TEST_F(PhysicsTriggers, AContactEndsAtOnceWhenASideGoes) {
    const std::vector<std::string> both = {"leave Zone Mover", "leave Mover Zone"};
    const std::vector<EndCase> cases = {
        {"zone deactivated",
         [](World&, SceneObject&, SceneObject& z, SceneObject&) { z.SetActive(false); },
         {"leave Mover Zone"},
         [](SceneObject&, SceneObject& z, SceneObject&) { z.SetActive(true); }},
        {"mover deactivated",
         [](World&, SceneObject&, SceneObject&, SceneObject& m) { m.SetActive(false); },
         {"leave Zone Mover"},
         [](SceneObject&, SceneObject&, SceneObject& m) { m.SetActive(true); }},
        {"zone's parent deactivated",
         [](World&, SceneObject& a, SceneObject&, SceneObject&) { a.SetActive(false); },
         {"leave Mover Zone"},
         [](SceneObject& a, SceneObject&, SceneObject&) { a.SetActive(true); }},
        {"zone's collider disabled",
         [](World&, SceneObject&, SceneObject& z, SceneObject&) {
             // The collider alone goes and its object stays active, so unlike the deactivated zone
             // this one hears the leave itself.
             ColliderOf(z).SetEnabled(false);
         },
         both, [](SceneObject&, SceneObject& z, SceneObject&) { ColliderOf(z).SetEnabled(true); }},
        {"mover's collider disabled",
         [](World&, SceneObject&, SceneObject&, SceneObject& m) {
             ColliderOf(m).SetEnabled(false);
         },
         both, [](SceneObject&, SceneObject&, SceneObject& m) { ColliderOf(m).SetEnabled(true); }},
        {"zone made solid",
         [](World&, SceneObject&, SceneObject& z, SceneObject&) {
             // The boxes still overlap, but as a solid pair, which ends the trigger contact for
             // both. No bump follows in the next steps, as the mover is kinematic and the zone has
             // no body.
             ColliderOf(z).SetTrigger(false);
         },
         both, [](SceneObject&, SceneObject& z, SceneObject&) { ColliderOf(z).SetTrigger(true); }},
        {"zone destroyed",
         [](World& w, SceneObject&, SceneObject& z, SceneObject&) {
             w.Destroy(z);
             w.Frame(0.001);  // too short for a physics step; the end of frame destroys
         },
         {"leave Mover Zone"},
         nullptr},
        {"mover destroyed",
         [](World& w, SceneObject&, SceneObject&, SceneObject& m) {
             w.Destroy(m);
             w.Frame(0.001);
         },
         {"leave Zone Mover"},
         nullptr},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases destroy an object for good, so no case can use the world of the one before.
        FreshWorld();
        SceneObject& area = world->CreateObject("Area");
        SceneObject& zone = Box("Zone", {0, 0, 0}, Body::None, true, {2, 2, 2}, &area);
        SceneObject& mover = Box("Mover", {0.5f, 0, 0}, Body::Kinematic);
        // The second step brings the stays, so the contact is well established before the case
        // ends it.
        Steps(2);
        ASSERT_THAT(TakeLines(), ElementsAre("enter Zone Mover", "enter Mover Zone",
                                             "stay Zone Mover", "stay Mover Zone"));
        // No step runs between this and the next check, so a leave that waited for the next step
        // would fail here.
        c.end(*world, area, zone, mover);
        EXPECT_THAT(TakeLines(), ElementsAreArray(c.leaves))
            << "at once, to the sides still active";
        Steps(2);
        EXPECT_THAT(TakeLines(), IsEmpty()) << "no stay, no second leave";
        // An empty std::function tests as false, which skips the cases where the object no longer
        // exists.
        if (c.restore) {
            c.restore(area, zone, mover);
            // Coming back reports nothing by itself; the contact is found anew in the next step.
            EXPECT_THAT(TakeLines(), IsEmpty());
            Steps(1);
            EXPECT_THAT(TakeLines(), ElementsAre("enter Zone Mover", "enter Mover Zone"))
                << "still touching: the contact begins anew";
        }
    }
}

TEST_F(PhysicsTriggers, HooksGoToTheObjectsOwningTheCollidersInCreationOrder) {
    Box("Z1", {0, 0, 1}, Body::None, true);
    Box("Z2", {0, 0, 1.5f}, Body::None, true);
    // The body's own object has no collider; its child's box moves with it.
    SceneObject& car = world->CreateObject("Car");
    // Listens on the body's object too, so that a hook sent there by mistake would show up among
    // the lines.
    world->AddComponent<Contacts>(car);
    world->AddComponent<PhysicsBody>(car).useGravity = false;
    // It covers z 0.5 to 1.5 and so reaches into both Z1 and Z2. Those two overlap each other as
    // well, but without a body they form no pair.
    SceneObject& bumper = Box("Bumper", {0, 0, 1}, Body::None, false, {1, 1, 1}, &car);
    world->AddComponent<Contacts>(bumper).label = "Bumper2";
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("enter Z1 Bumper", "enter Bumper Z1", "enter Bumper2 Z1",
                                         "enter Z2 Bumper", "enter Bumper Z2", "enter Bumper2 Z2"))
        << "pairs by collider age; on one object, behaviours in component order; none to Car";
}

TEST_F(PhysicsTriggers, AStepReportsEntersThenStaysThenLeavesThenBumps) {
    // Built twice, the second time in a fresh world, so that an order resting on addresses or
    // leftovers would show as a difference.
    auto build = [this] {
        // The wall's collider is the oldest, yet its bump is expected last: the kind of event
        // comes before the age of the colliders.
        Box("Wall", {0, 0, 20}, Body::None, false, {4, 4, 1});
        SceneObject& pusher = Box("Pusher", {0, 0, 18}, Body::Dynamic);
        Box("Kept", {0, 0, 10}, Body::None, true);
        Box("K1", {0, 0, 10}, Body::Kinematic);
        Box("Lost", {0, 0, 0}, Body::None, true);
        SceneObject& k2 = Box("K2", {0, 0, 0}, Body::Kinematic);
        Box("New", {0, 0, -10}, Body::None, true);
        SceneObject& k3 = Box("K3", {5, 0, -10}, Body::Kinematic);
        // Starts the contacts of K1 and K2. K3 is still 5 away from New, and the pusher's front at
        // z 18.5 is short of the wall's face at 19.5.
        Steps(1);
        hits.clear();
        k2.SetPosition({5, 0, 0});
        k3.SetPosition({0, 0, -10});
        // The front now reaches z 19.7, 0.2 into the wall. Together with the two moves above, one
        // single step has a contact of each kind to report.
        pusher.SetPosition({0, 0, 19.2f});
        Steps(1);
        return TakeLines();
    };
    const std::vector<std::string> first = build();
    EXPECT_THAT(first, ElementsAre("enter New K3", "enter K3 New", "stay Kept K1", "stay K1 Kept",
                                   "leave Lost K2", "leave K2 Lost", "bump Wall Pusher",
                                   "bump Pusher Wall"));
    FreshWorld();
    EXPECT_EQ(build(), first) << "the same scene gives the same hooks in the same order";
}

TEST_F(PhysicsTriggers, ASideThatHearsOfNoEnterHearsOfNoLeave) {
    // The zone (older, so told first) hides itself on entry: the mover was
    // never told of the contact, so it is not told of its end either.
    Box("Zone", {0, 0, 0}, Body::None, true, {2, 2, 2});
    Box("Coin", {0, 0, 0.5f}, Body::None, true);
    SceneObject& mover = Box("Mover", {5, 0, 0}, Body::Kinematic);
    world->FindPath("Zone")->Get<Contacts>()->onHook = [](Contacts& self, std::string_view hook,
                                                          BoxCollider&) {
        if (hook == "enter") {
            self.object().SetActive(false);
        }
    };
    Steps(1);
    // Both contacts begin in the same step, so the coin's is still waiting to be told while the
    // zone's hook runs and changes the set of contacts.
    mover.SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_THAT(TakeLines(),
                ElementsAre("enter Zone Mover", "enter Coin Mover", "enter Mover Coin"))
        << "the pair ended before the mover's turn; the coin's pair goes on";
    // The zone is inactive by now, so just the coin's pair is left to stay.
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("stay Coin Mover", "stay Mover Coin"));
}

TEST_F(PhysicsTriggers, ContactsEndedInAnEnterAreReportedOnlyToSidesThatKnewOfThem) {
    // Guard hides the mover on entry. The mover's older contact with Old
    // ends with a leave to Old; Guard, told of its own contact, hears it end;
    // Later's contact, begun in this step but not yet told, is never reported.
    Box("Guard", {0, 0, 10}, Body::None, true);
    Box("Later", {0, 0, 10.2f}, Body::None, true);
    // Covers z -5 to 15 and so holds the mover both at 0 and at 10: this contact is known after
    // the first step, while those with Guard and Later begin in the second.
    Box("Old", {0, 0, 5}, Body::None, true, {2, 2, 20});
    SceneObject& mover = Box("Mover", {0, 0, 0}, Body::Kinematic);
    world->FindPath("Guard")->Get<Contacts>()->onHook = [&mover](Contacts&, std::string_view hook,
                                                                 BoxCollider&) {
        if (hook == "enter") {
            mover.SetActive(false);
        }
    };
    Steps(1);
    ASSERT_THAT(TakeLines(), ElementsAre("enter Old Mover", "enter Mover Old"));
    mover.SetPosition({0, 0, 10});
    Steps(1);
    // The mover hears none of this, being inactive before its own turn. The stay with Old, due
    // after the enters, is not reported either, since that contact ended during them.
    EXPECT_THAT(TakeLines(),
                ElementsAre("enter Guard Mover", "leave Guard Mover", "leave Old Mover"));
    Steps(2);
    EXPECT_THAT(TakeLines(), IsEmpty());
    mover.SetActive(true);
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("enter Guard Mover", "leave Guard Mover"))
        << "all three begin again; Old's and Later's are ended before their turn";
}

TEST_F(PhysicsTriggers, AHookMayEndTheContactItIsToldOf) {
    // The mover picks the coin up (hides it) on entry: it hears the leave at
    // that moment, inside its own enter; the hidden coin hears nothing more.
    Box("Coin", {0, 0, 0}, Body::None, true);
    SceneObject& mover = Box("Mover", {5, 0, 0}, Body::Kinematic);
    mover.Get<Contacts>()->onHook = [](Contacts&, std::string_view hook, BoxCollider& other) {
        // The leave arrives inside this very SetActive call and enters the function a second time.
        // Checking the hook's name keeps it from acting on that one.
        if (hook == "enter") {
            other.object().SetActive(false);
        }
    };
    Steps(1);
    mover.SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_THAT(TakeLines(),
                ElementsAre("enter Coin Mover", "enter Mover Coin", "leave Mover Coin"));
    Steps(2);
    EXPECT_THAT(TakeLines(), IsEmpty());
}

TEST_F(PhysicsTriggers, TearingTheWorldDownCallsNoHooks) {
    Box("Zone", {0, 0, 0}, Body::None, true, {2, 2, 2});
    Box("Mover", {0, 0, 0}, Body::Kinematic);
    Steps(1);
    // Two enters prove that a contact exists, without which the silence below would mean nothing.
    ASSERT_EQ(TakeLines().size(), 2u);
    // The hits pointer is still set at this point, so a leave sent during the teardown would be
    // noted.
    world.reset();
    EXPECT_THAT(TakeLines(), IsEmpty()) << "no leaves from a world being destroyed";
}

// Keeps names rather than references, so the entries do not depend on how long the objects live.
class ZoneWatcher : public WorldObserver {
  public:
    void ZoneContactBegan(const SceneObject& a, const SceneObject& b) override {
        contacts.push_back(a.name() + " " + b.name());
    }
    std::vector<std::string> contacts;
};

TEST_F(PhysicsTriggers, TheObserverHearsOfEachTriggerContactOnceWhenItBegins) {
    ZoneWatcher watcher;
    world->SetObserver(&watcher);
    Box("Coin", {0, 0, 0}, Body::None, true);
    Box("Finish", {0, 0, 0.5f}, Body::None, true);
    Box("Wall", {0, 0, -0.5f}, Body::None, false);
    SceneObject& mover = Box("Mover", {5, 0, 0}, Body::Kinematic);
    Steps(1);
    EXPECT_THAT(watcher.contacts, IsEmpty());
    mover.SetPosition({0, 0, 0});
    // Three steps, so that a contact reported again at each stay would push the count above two.
    Steps(3);
    ASSERT_EQ(watcher.contacts.size(), 2u) << "once per pair, solid contacts not at all";
    for (const std::string& pair : watcher.contacts) {
        // Either object may come first, so the check asks just that the mover takes part.
        EXPECT_THAT(pair, HasSubstr("Mover"));
    }
    // The watcher is a local variable and the world outlives it, so the pointer must be taken back
    // before the function ends.
    world->SetObserver(nullptr);
}

// ---------------------------------------------------------------- who meets

class PhysicsPairs : public PhysicsTest {};

TEST_F(PhysicsPairs, CollidersWithoutABodyNeverMeet) {
    Box("ZoneA", {0, 0, 0}, Body::None, true, {2, 2, 2});
    Box("ZoneB", {0.5f, 0, 0}, Body::None, true, {2, 2, 2});
    Box("WallA", {0, 0, 5}, Body::None, false, {2, 2, 2});
    // A trigger despite its name. That is what lets the pair with the solid WallA report an enter
    // once a body is there.
    SceneObject& wallB = Box("WallB", {0.5f, 0, 5}, Body::None, true, {2, 2, 2});
    Steps(3);
    EXPECT_THAT(TakeLines(), IsEmpty());
    // Nothing moves here: the boxes overlapped all along, and the new body alone makes the pair
    // count from the next step on.
    world->AddComponent<PhysicsBody>(wallB).isKinematic = true;
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("enter WallA WallB", "enter WallB WallA"))
        << "one side with a body is enough";
}

TEST_F(PhysicsPairs, CollidersOfOneBodyDoNotMeetEachOther) {
    SceneObject& car = Box("Car", {0, 0, 0}, Body::Dynamic, true, {2, 2, 2});
    Box("Sensor", {0, 0, 0.5f}, Body::None, true, {1, 1, 1}, &car);
    SceneObject& nose = Box("Nose", {0, 0, 0.7f}, Body::None, false, {1, 1, 1}, &car);
    // A second box on the body's own object.
    world->AddComponent<BoxCollider>(car).size = {0.5f, 0.5f, 0.5f};
    // Two levels below the car with no body in between, so by way of Nose it belongs to the car's
    // body as well.
    Box("Grandchild", {0, 0, 0.8f}, Body::None, true, {1, 1, 1}, &nose);
    Steps(3);
    EXPECT_THAT(TakeLines(), IsEmpty());
    EXPECT_EQ(car.position().z, 0) << "its own solid boxes do not push it either";
}

TEST_F(PhysicsPairs, AChildColliderMovesWithItsParentsBodyAndReportsContacts) {
    SceneObject& car = world->CreateObject("Car");
    world->AddComponent<Contacts>(car);
    PhysicsBody& body = world->AddComponent<PhysicsBody>(car);
    body.useGravity = false;
    body.velocity = {0, 0, 10};
    SceneObject& nose = Box("Nose", {0, 0, 1}, Body::None, false, {1, 1, 1}, &car);
    // Thin in z, from 5.0 to 5.2. The nose's front starts at 1.5 and gains 0.2 per step: 4.9 after
    // 17 steps, 5.1 after 18.
    Box("Gate", {0, 0, 5.1f}, Body::None, true, {2, 2, 0.2f});
    Box("Wall", {0, 0, 10}, Body::None, false, {4, 4, 1});

    // Ten steps of 0.2 put the car at z 2 and its child, 1 ahead, at z 3.
    Steps(10);
    EXPECT_NEAR(car.position().z, 2, 1e-4);
    Obb box = PhysicsSystem::WorldBox(ColliderOf(nose));
    EXPECT_NEAR(box.center.z, 3, 1e-4) << "the child's box follows the body";
    Steps(7);
    EXPECT_THAT(TakeLines(), IsEmpty()) << "nose front at 4.9, the gate begins at 5";
    Steps(1);
    EXPECT_THAT(TakeLines(), ElementsAre("enter Nose Gate", "enter Gate Nose"));
    // With nothing in the way the car would be at z 9.6 after these 48 steps. The nose's front is
    // 1.5 ahead of the car, so the wall's face at 9.5 holds the car at 8.
    Steps(30);
    // Nose front at the wall's face (z 9.5): the body stops with it.
    EXPECT_NEAR(car.position().z, 8, 1e-3) << "pushed out through its child's box";
    EXPECT_NEAR(body.velocity.z, 0, 1e-4) << "the velocity into the wall is lost";
    const std::vector<std::string> lines = TakeLines();
    // Counted instead of compared as a whole list, since passing the gate adds a run of stay lines
    // in between.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "leave Nose Gate"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "bump Wall Nose"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "bump Nose Wall"), 1);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find(" Car") != std::string::npos; }),
        0)
        << "hooks go to the collider's object, not the body's";
}

// A move marks the object's colliders through what the object keeps of
// them: that must follow colliders added later and ids renumbered.
TEST_F(PhysicsPairs, AMovedObjectsBoxesFollowItAsCollidersComeAndIdsAreRenumbered) {
    Box("Zone", {0, 0, 10}, Body::None, true);
    SceneObject& mover = Box("Mover", {0, 0, 0}, Body::Kinematic);
    Steps(1);
    // The new box sits 2 ahead of the object. At z 8 it covers the zone's place at z 10, while the
    // first box ends at 8.5, short of the zone's near face at 9.5, so the enter can come from the
    // second box alone.
    world->AddComponent<BoxCollider>(mover).SetBox({0, 0, 2}, {1, 1, 1});
    Steps(1);
    mover.SetPosition({0, 0, 8});
    Steps(1);
    EXPECT_THAT(TakeLines(), UnorderedElementsAre("enter Mover Zone", "enter Zone Mover"))
        << "the box added second follows its object";

    std::vector<SceneObject*> junk;
    for (int i = 0; i < 300; ++i) {
        junk.push_back(&Box("Junk", {100, 0, static_cast<float>(i)}));
    }
    // Created after the junk, so its collider comes behind theirs when the ids are packed.
    SceneObject& lone = Box("Lone", {0, 0, -20}, Body::Kinematic);
    Steps(1);
    const std::size_t slots = world->physics().colliderSlots();
    for (SceneObject* o : junk) {
        world->Destroy(*o);
    }
    // Destroyed objects go at the end of a frame, so the second step is the first to run without
    // the junk.
    Steps(2);
    // Without a drop in slots there was no renumbering, and the moves below would prove nothing
    // about it.
    ASSERT_LT(world->physics().colliderSlots(), slots) << "the ids were renumbered";
    // Throws away the stays of the mover's second box, which is in the zone all this while, so the
    // last check covers one step.
    TakeLines();
    lone.SetPosition({0, 0, 10});
    mover.SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_THAT(TakeLines(), UnorderedElementsAre("enter Lone Zone", "enter Zone Lone",
                                                  "leave Mover Zone", "leave Zone Mover"));
}

// ---------------------------------------------------------------- bodies

class PhysicsBodies : public PhysicsTest {};

TEST_F(PhysicsBodies, ALockedAxisKeepsItsPositionAndZeroVelocity) {
    const struct {
        const char* name;
        AxisLocks lock;
    } cases[] = {{"none", {}},
                 {"x", {true, false, false}},
                 {"y", {false, true, false}},
                 {"z", {false, false, true}},
                 {"all", {true, true, true}}};
    // The components differ from axis to axis, so a lock applied to the wrong axis would show.
    const Vec3 start{1, 2, 3}, v0{4, 5, 6}, force{2, 4, 8};
    const float mass = 2;
    const Vec3 g = world->settings().gravity;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        SceneObject& o = Box("Body", start, Body::Dynamic);
        PhysicsBody& b = BodyOf(o);
        b.useGravity = true;
        b.mass = mass;
        b.velocity = v0;
        b.lockPosition = c.lock;
        b.AddForce(force);
        Steps(1);
        const bool locked[3] = {c.lock.x, c.lock.y, c.lock.z};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("axis " + std::to_string(i));
            // Compared exactly: a locked axis must not drift even by rounding, and its speed is
            // set to zero rather than kept for later.
            if (locked[i]) {
                EXPECT_EQ(o.position()[i], start[i]);
                EXPECT_EQ(b.velocity[i], 0);
            } else {
                // The velocity changes first and the position moves with the new value. On x, with
                // no gravity there, v = 4 + 2 / 2 * 0.02 = 4.02 and the position becomes 1 + 4.02
                // * 0.02 = 1.0804.
                float v = v0[i] + (force[i] / mass + g[i]) * kH;
                EXPECT_FLOAT_EQ(b.velocity[i], v);
                EXPECT_FLOAT_EQ(o.position()[i], start[i] + v * kH);
            }
        }
    }
}

TEST_F(PhysicsBodies, ALockedAxisStaysLockedWhenASlopePushesTheBody) {
    // The slope's face leans back, so pushing out of it has an upward part.
    SceneObject& slope = Box("Slope", {0, 0, 3}, Body::None, false, {10, 10, 1});
    slope.SetEulerAngles({45, 0, 0});
    SceneObject& o = Box("Body", {0, 0, 0}, Body::Dynamic);
    PhysicsBody& b = BodyOf(o);
    b.lockPosition = {false, true, false};
    // That is 0.1 per step, so the 40 steps would take it 4 units, beyond the slope's centre at z
    // 3; it has to run into the slope on the way.
    b.velocity = {0, 0, 5};
    bool bumped = false;
    for (int step = 0; step < 40; ++step) {
        Steps(1);
        bumped = bumped || !hits.empty();
        // Checked at every step, since a push upward that a later step took back would go unseen
        // at the end.
        ASSERT_EQ(o.position().y, 0) << "step " << step;
        ASSERT_EQ(b.velocity.y, 0) << "step " << step;
    }
    EXPECT_TRUE(bumped) << "the body reached the slope";
}

TEST_F(PhysicsBodies, DragScalesTheVelocityEachStep) {
    // The factor is 1 - drag * 0.02, and never less than 0: a drag of 10 gives 0.8, 50 gives 0,
    // and 80 would give -0.6 and turn the body round, so it stops there too.
    const struct {
        float drag, factor;
    } cases[] = {{0, 1}, {1, 0.98f}, {10, 0.8f}, {50, 0}, {80, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("drag " + std::to_string(c.drag));
        FreshWorld();
        SceneObject& o = Box("Body", {}, Body::Dynamic);
        BodyOf(o).drag = c.drag;
        BodyOf(o).velocity = {10, 0, -20};
        Steps(1);
        EXPECT_NEAR(BodyOf(o).velocity.x, 10 * c.factor, 1e-5);
        EXPECT_NEAR(BodyOf(o).velocity.z, -20 * c.factor, 1e-5);
        EXPECT_NEAR(o.position().z, -20 * c.factor * kH, 1e-6) << "moves with the new velocity";
    }
}

TEST_F(PhysicsBodies, GravityActsOnlyWithItsSwitchOnAndComesFromTheScene) {
    const struct {
        const char* name;
        bool on;
        Vec3 gravity, dv;
    } cases[] = {{"on", true, {0, -9.81f, 0}, {0, -9.81f * kH, 0}},
                 {"off", false, {0, -9.81f, 0}, {}},
                 {"scene's own", true, {0, 0, -5}, {0, 0, -5 * kH}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        // The setting belongs to the world, so it has to be made again after each FreshWorld.
        world->settings().gravity = c.gravity;
        SceneObject& o = Box("Body", {}, Body::Dynamic);
        BodyOf(o).useGravity = c.on;
        Steps(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(BodyOf(o).velocity[i], c.dv[i]) << "axis " << i;
        }
        Steps(1);
        // The first row shows the adding up: -0.1962 after one step, -0.3924 after two. For
        // gravity along z both sides are 0 here.
        EXPECT_FLOAT_EQ(BodyOf(o).velocity.y, 2 * c.dv.y) << "it keeps acting";
    }
}

TEST_F(PhysicsBodies, AForceChangesTheVelocityByForceTimesStepOverMassForOneStep) {
    const struct {
        float mass;
        Vec3 first, second;
    } cases[] = {
        {1, {10, 0, 0}, {0, 0, 0}}, {2, {6, 0, -4}, {4, 0, 0}}, {0.5f, {0, 3, 0}, {1, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mass " + std::to_string(c.mass));
        FreshWorld();
        SceneObject& o = Box("Body", {}, Body::Dynamic);
        PhysicsBody& b = BodyOf(o);
        b.mass = c.mass;
        b.AddForce(c.first);
        b.AddForce(c.second);  // forces of one step add up
        const Vec3 total = c.first + c.second;
        EXPECT_EQ(b.pendingForce(), total);
        Steps(1);
        for (int i = 0; i < 3; ++i) {
            // For the second row the forces add up to {10, 0, -4}; times 0.02 and over a mass of 2
            // that is {0.1, 0, -0.04}.
            EXPECT_FLOAT_EQ(b.velocity[i], total[i] * kH / c.mass) << "axis " << i;
        }
        EXPECT_EQ(b.pendingForce(), Vec3{}) << "used up by the step";
        const Vec3 after = b.velocity;
        Steps(3);
        // Exact equality, as with the force used up nothing is left that changes the velocity.
        EXPECT_EQ(b.velocity, after) << "the force acted for one step only";
    }
}

TEST_F(PhysicsBodies, AForceAddedInPhysicsTickActsInThatStep) {
    SceneObject& o = Box("Body", {}, Body::Dynamic);
    int ticks = 0;
    o.Get<Contacts>()->onPhysicsTick = [&ticks](Contacts& c) {
        // The first step passes without a force, so its zero speed is the baseline. If the tick
        // ran after the body had moved in a step, the speed would show up one step late.
        if (++ticks == 2) {
            c.object().Get<PhysicsBody>()->AddForce({0, 0, 50});
        }
    };
    Steps(1);
    EXPECT_EQ(BodyOf(o).velocity.z, 0);
    Steps(1);
    EXPECT_FLOAT_EQ(BodyOf(o).velocity.z, 50 * kH);
}

TEST_F(PhysicsBodies, KinematicBodiesAreNeitherIntegratedNorPushed) {
    SceneObject& k = Box("Kinematic", {0, 0, 0}, Body::Kinematic);
    PhysicsBody& kb = BodyOf(k);
    kb.useGravity = true;
    kb.velocity = {1, 2, 3};
    kb.AddForce({100, 0, 0});
    Box("Wall", {0.5f, 0, 0}, Body::None, false);  // overlapping it
    // It overlaps the kinematic box by 0.1 in height and by its full width, so up is the shortest
    // way out and y 1 is where it rests. The wall overlaps it by the same 0.1 in height, so both
    // push the same way.
    SceneObject& d = Box("Dynamic", {0, 0.9f, 0}, Body::Dynamic);
    Steps(5);
    EXPECT_EQ(k.position(), Vec3{}) << "only code moves it";
    EXPECT_EQ(kb.velocity, (Vec3{1, 2, 3}));
    EXPECT_EQ(kb.pendingForce(), Vec3{}) << "a force on it is dropped";
    EXPECT_NEAR(d.position().y, 1, 1e-5) << "it pushes a dynamic body out";
    EXPECT_EQ(k.position(), Vec3{});
    // Kinematic and Wall overlap the whole time without a line of their own: neither of them can
    // be pushed.
    const std::vector<std::string> lines = TakeLines();
    EXPECT_THAT(lines, ElementsAre("bump Kinematic Dynamic", "bump Dynamic Kinematic",
                                   "bump Wall Dynamic", "bump Dynamic Wall"));
}

TEST_F(PhysicsBodies, TwoDynamicBodiesShareThePush) {
    // Boxes 1 wide touch at a distance of 1, so these start 0.2 deep and drive towards each other.
    // Neither mass is set, so the even split holds for equal masses.
    SceneObject& a = Box("A", {0, 0, 0}, Body::Dynamic);
    SceneObject& b = Box("B", {0.8f, 0, 0}, Body::Dynamic);
    BodyOf(a).velocity = {1, 0, 0};
    BodyOf(b).velocity = {-1, 0, 0};
    Steps(1);
    // Both move 0.02 first; the overlap of 0.24 is split.
    EXPECT_NEAR(a.position().x, 0.02f - 0.12f, 1e-5);
    EXPECT_NEAR(b.position().x, 0.78f + 0.12f, 1e-5);
    EXPECT_NEAR(BodyOf(a).velocity.x, 0, 1e-6) << "each loses the velocity into the other";
    EXPECT_NEAR(BodyOf(b).velocity.x, 0, 1e-6);
}

// ---------------------------------------------------------------- push-out

class PhysicsPushOut : public PhysicsTest {};

TEST_F(PhysicsPushOut, ABoxDroppedOnAFloorComesToRestOnIt) {
    // The top face is at y 0, so a box 1 high rests with its centre at 0.5.
    Box("Floor", {0, -0.5f, 0}, Body::None, false, {10, 1, 10});
    SceneObject& box = Box("Box", {0, 3, 0}, Body::Dynamic);
    BodyOf(box).useGravity = true;
    int landedAt = -1;
    // The 150 steps are 3 seconds. The box has 2.5 to fall, about 0.7 seconds at a gravity of
    // 9.81, which leaves most of the loop for watching it rest.
    for (int step = 0; step < 150; ++step) {
        Steps(1);
        // The hits are not cleared inside the loop, so this catches the first bump, and the check
        // at the end sees all lines since the start.
        if (landedAt < 0 && !hits.empty()) {
            landedAt = step;
        }
        const float y = box.position().y;
        ASSERT_GE(y, 0.5f - 1e-4f) << "sank into the floor at step " << step;
        if (landedAt >= 0) {
            ASSERT_LE(y, 0.5f + 1e-4f) << "bounced at step " << step;
            // Gravity adds speed in every step and the push-out has to take all of it away again,
            // otherwise it would build up while the box rests.
            ASSERT_EQ(BodyOf(box).velocity.y, 0) << "step " << step;
        }
    }
    EXPECT_GT(landedAt, 0);
    EXPECT_NEAR(box.position().x, 0, 1e-6) << "pushed straight up";
    EXPECT_NEAR(box.position().z, 0, 1e-6);
    EXPECT_THAT(TakeLines(), ElementsAre("bump Floor Box", "bump Box Floor"))
        << "one contact, begun once, while it rests";
}

TEST_F(PhysicsPushOut, ASolidContactBeginsAgainAfterASideWasAway) {
    SceneObject& floor = Box("Floor", {0, -0.5f, 0}, Body::None, false, {10, 1, 10});
    // Placed exactly on the floor, so the first step already makes the contact.
    SceneObject& box = Box("Box", {0, 0.5f, 0}, Body::Dynamic);
    BodyOf(box).useGravity = true;
    Steps(3);
    ASSERT_THAT(TakeLines(), ElementsAre("bump Floor Box", "bump Box Floor"));
    const struct {
        const char* name;
        std::function<void(bool)> set;
    } cases[] = {
        {"floor hidden", [&](bool on) { floor.SetActive(on); }},
        {"box hidden", [&](bool on) { box.SetActive(on); }},
        {"box's collider disabled", [&](bool on) { ColliderOf(box).SetEnabled(on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ending a solid contact calls no hook, so nothing is noted here. That the old contact was
        // dropped shows in the new bump: had it lived on, the next steps would be silent.
        c.set(false);
        c.set(true);  // back before the next step, still touching
        // The second step would reveal a bump reported twice.
        Steps(2);
        EXPECT_THAT(TakeLines(), ElementsAre("bump Floor Box", "bump Box Floor"));
    }
}

TEST_F(PhysicsPushOut, ABoxDrivenAlongZClimbsARamp) {
    Box("Ground", {0, -0.5f, 0}, Body::None, false, {10, 1, 20});
    SceneObject& ramp = Box("Ramp", {}, Body::None, false, {10, 1, 20});
    // The negative angle about x lifts the end towards +z.
    ramp.SetEulerAngles({-17, 0, 0});
    // Its low top edge just under the ground's far end (z 10), so the box rolls onto it.
    Obb r = PhysicsSystem::WorldBox(ColliderOf(ramp));
    // The box's own axes lead from its centre to the edges of its top face: up by half the
    // thickness, then back or forward by half the length.
    const Vec3 lowEdge = r.center + r.Axis(1) * r.half.y - r.Axis(2) * r.half.z;
    const Vec3 highEdge = r.center + r.Axis(1) * r.half.y + r.Axis(2) * r.half.z;
    ASSERT_GT(highEdge.y, lowEdge.y + 5) << "the ramp rises along +z";
    // Moves the ramp by the difference between where its low edge is and where it should be, y
    // -0.02 and z 10, without working out the tilted geometry.
    ramp.SetPosition(ramp.position() + (Vec3{0, -0.02f, 10} - lowEdge));
    // The earlier box was a copy taken before the move, so the surface has to be read again.
    r = PhysicsSystem::WorldBox(ColliderOf(ramp));
    const Vec3 up = r.Axis(1);
    // A point on the ramp's top. The dot product of up and the way from here to a corner is that
    // corner's height above the surface, negative when it is inside.
    const Vec3 surface = r.center + up * r.half.y;

    SceneObject& car = Box("Car", {0, 0.5f, 0}, Body::Dynamic, false, {1, 1, 2});
    BodyOf(car).useGravity = true;
    car.Get<Contacts>()->onPhysicsTick = [](Contacts& c) {
        PhysicsBody& b = *c.object().Get<PhysicsBody>();
        // Pushes just while the car is slower than 6, so it holds a steady speed against the slope
        // instead of speeding up without end.
        if (b.velocity.z < 6) {
            b.AddForce({0, 0, 20});
        }
    };
    float lastY = car.position().y;
    int steps = 0;
    // The limit of 400 steps, 8 seconds, ends the loop for a car that got stuck; the check on z
    // below then fails.
    while (car.position().z < 22 && steps < 400) {
        Steps(1);
        ++steps;
        const Vec3 p = car.position();
        // The car reaches 1 behind its centre, so from here its rear is past the ramp's foot at z
        // 10 and the step from the ground no longer disturbs the heights.
        if (p.z > 12) {
            ASSERT_GE(p.y, lastY - 1e-4f) << "slid back down at z " << p.z;
            // Its lowest corners stay on the surface: neither sunk in nor flying.
            float lowest = INFINITY;
            // The front and back bottom edges, taken without any turn of the car. The lower one
            // must be at the surface; on a rising ramp that is the front one.
            for (float dz : {-1.0f, 1.0f}) {
                lowest = std::min(lowest, Dot(p + Vec3{0, -0.5f, dz} - surface, up));
            }
            ASSERT_NEAR(lowest, 0, 0.05f) << "at z " << p.z;
        }
        lastY = p.y;
    }
    EXPECT_GE(car.position().z, 22) << "it did not get stuck at the foot of the ramp";
    EXPECT_GT(car.position().y, lowEdge.y + 0.5f + 3) << "it climbed";
}

// ---------------------------------------------------------------- broadphase

class PhysicsBroadphase : public PhysicsTest {};

using ColliderPair = std::pair<const BoxCollider*, const BoxCollider*>;

// Gives a pair the same key whichever side reports it, so both hooks of one contact count on one
// entry.
ColliderPair Ordered(const BoxCollider* a, const BoxCollider* b) {
    return a < b ? ColliderPair{a, b} : ColliderPair{b, a};
}

// The rule for zone hooks written out plainly: a body on at least one side, not the same body on
// both, a trigger on at least one side, and an exact overlap of the turned boxes.
bool ShouldTouch(const BoxCollider& a, const BoxCollider& b) {
    PhysicsBody* ba = a.AttachedBody();
    PhysicsBody* bb = b.AttachedBody();
    if ((ba == nullptr && bb == nullptr) || ba == bb) {
        return false;
    }
    // Two solids may well touch, but they report bumps, which this check leaves out.
    if (!a.isTrigger() && !b.isTrigger()) {
        return false;
    }
    return Overlaps(PhysicsSystem::WorldBox(a), PhysicsSystem::WorldBox(b));
}

TEST_F(PhysicsBroadphase, ZoneHooksMatchABruteForceOverlapCheck) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FreshWorld();
        // The standard fixes this generator's output, so a seed draws the same numbers everywhere.
        std::mt19937 rng(seed);
        auto uniform = [&rng](float lo, float hi) {
            // The shift leaves 24 bits, which a float holds exactly, and 16777216 is 2^24, so the
            // fraction lies from 0 up to just below 1.
            return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
        };
        // Works in local space: with a spread of 0.1 a child lands within 3 of its parent along z,
        // where a free box gets up to 30.
        auto place = [&](SceneObject& o, float spread) {
            o.SetLocalPosition(
                {uniform(-4, 4) * spread, uniform(-2, 2) * spread, uniform(-30, 30) * spread});
            o.SetLocalEulerAngles({uniform(0, 360), uniform(0, 360), uniform(0, 360)});
        };
        std::vector<BoxCollider*> colliders;
        std::vector<SceneObject*> bodies;
        for (int i = 0; i < 80; ++i) {
            // Of ten kinds, 0 to 3 are boxes without a body, 4 to 6 kinematic bodies, and 7 to 9
            // children of an earlier body, or plain boxes while there is none yet.
            const auto kind = rng() % 10;
            const bool trigger = rng() % 10 < 4;
            const Vec3 size{uniform(0.3f, 3), uniform(0.3f, 3), uniform(0.3f, 3)};
            SceneObject* parent =
                kind >= 7 && !bodies.empty() ? bodies[rng() % bodies.size()] : nullptr;
            // Kinematic and never dynamic, so no push moves a box during the step and the check
            // can use the positions after it.
            Body body = kind >= 4 && kind < 7 ? Body::Kinematic : Body::None;
            SceneObject& o = Box("B" + std::to_string(i), {}, body, trigger, size, parent);
            place(o, parent != nullptr ? 0.1f : 1.0f);
            if (rng() % 4 == 0) {
                o.SetLocalScale({uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)});
            }
            colliders.push_back(&ColliderOf(o));
            if (body != Body::None) {
                bodies.push_back(&o);
            }
        }

        // The pairs that touched in the round before; it starts empty, so in round 0 each contact
        // is a new one.
        std::set<ColliderPair> before;
        std::size_t seen = 0;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // The first round tests the boxes as placed. Later ones move about half of the bodies,
            // whose children come along, so contacts begin, stay and end together.
            if (round > 0) {
                for (SceneObject* b : bodies) {
                    if (rng() % 2 == 0) {
                        place(*b, 1.0f);
                    }
                }
            }
            // Drops the hits of the last round, so the counts below belong to exactly one step.
            hits.clear();
            Steps(1);
            std::set<ColliderPair> now;
            // All 3160 pairs of the 80 boxes, each taken once, with no shortcut through bounds.
            for (std::size_t i = 0; i < colliders.size(); ++i) {
                for (std::size_t j = i + 1; j < colliders.size(); ++j) {
                    if (ShouldTouch(*colliders[i], *colliders[j])) {
                        now.insert(Ordered(colliders[i], colliders[j]));
                    }
                }
            }
            std::map<std::string, std::map<ColliderPair, int>> reported;
            for (const Hit& h : hits) {
                // Works because each object here has a single collider, so the one noted as own is
                // the one that touched.
                ++reported[h.hook][Ordered(h.own, h.other)];
            }
            // Counts instead of sets: comparing whole maps finds missing and surplus pairs, and
            // also a hook given twice or to one side alone.
            std::map<ColliderPair, int> began, stayed, ended;
            for (const ColliderPair& p : now) {
                (before.count(p) != 0 ? stayed : began)[p] = 2;  // one hook per side
            }
            for (const ColliderPair& p : before) {
                if (now.count(p) == 0) {
                    ended[p] = 2;
                }
            }
            // If no such hook came, the lookup makes an empty map, which still has to match the
            // expected one.
            EXPECT_EQ(reported["enter"], began);
            EXPECT_EQ(reported["stay"], stayed);
            EXPECT_EQ(reported["leave"], ended);
            seen += now.size();
            before = std::move(now);
        }
        // Guards against a layout so sparse that empty maps would agree with each other in every
        // round.
        EXPECT_GT(seen, 20u) << "the boxes are dense enough to test something";
    }
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// A body moved by code directly (the car's roll-back) stops at solids in its way.
TEST_F(PhysicsTest, ClearMoveStopsAtTheFirstSolidBoxInTheWay) {
    // The mover is a cube of size 1 at the origin, so along -z it gets as far as the wall's near
    // face less its own half of 0.5.
    struct Case {
        const char* what;
        Vec3 wallAt, wallSize;
        bool trigger;
        Vec3 delta;
        float expectedZ;  // how far along z the mover gets
    };
    // For the wall at z -2, 1 thick, the near face is at -1.5 and the mover gets to -1. For the
    // thin one it is at -4.95, so -4.45; a move of 20 ends far behind that wall, so testing the
    // end position alone would miss it.
    const Case cases[] = {
        {"nothing in the way", {0, 0, 50}, {4, 4, 1}, false, {0, 0, -3}, -3},
        {"a wall 1.5 behind", {0, 0, -2}, {4, 4, 1}, false, {0, 0, -3}, -1},
        {"a trigger never stops it", {0, 0, -2}, {4, 4, 1}, true, {0, 0, -3}, -3},
        {"a box already touched (the road) never stops it",
         {0, -1, 0},
         {10, 1, 10},
         false,
         {0, 0, -3},
         -3},
        {"a thin wall is not jumped", {0, 0, -5}, {4, 4, 0.1f}, false, {0, 0, -20}, -4.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshWorld();
        SceneObject& mover = Box("Mover", {0, 0, 0}, Body::Kinematic);
        Box("Wall", c.wallAt, Body::None, c.trigger, c.wallSize);
        // The result is the part of the move that is free, as a vector, and that alone is checked.
        const Vec3 moved = world->physics().ClearMove(ColliderOf(mover), c.delta);
        EXPECT_NEAR(moved.z, c.expectedZ, 1e-4);
        EXPECT_EQ(moved.x, 0);
        EXPECT_EQ(moved.y, 0);
    }
}

TEST_F(PhysicsTest, ClearMoveIgnoresTheBoxesOfTheMoversOwnBody) {
    SceneObject& car = Box("Car", {0, 0, 0}, Body::Kinematic);
    // It covers z -2 to -1, right in the way. Taken for an obstacle, it would stop the car after
    // 0.5.
    Box("Bumper", {0, 0, -1.5f}, Body::None, false, {1, 1, 1}, &car);
    EXPECT_EQ(world->physics().ClearMove(ColliderOf(car), {0, 0, -3}), (Vec3{0, 0, -3}));
}

}  // namespace
}  // namespace pb::test
