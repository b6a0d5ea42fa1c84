// Rotations in Euler degrees and world transforms through parents.

#include <cmath>
#include <functional>

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"

namespace pb::test {
namespace {

// Checks the Euler conversions of rotations on their own, then positions, rotations and scales
// passed down a tree of scene objects. Near compares vectors within this tolerance, and
// SameRotation builds on it by comparing what two rotations do to the axes. The tree tests set
// local or world values and read the other kind back. For values the engine keeps between reads,
// WorkOut computes the same result afresh from the local ones, and the two must agree after every
// change.
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = kEps) {
    // A NaN component makes its comparison false, so it ends in the failure below rather than
    // passing.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Two rotations are the same when they move the three axes alike.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
    // A quaternion and its negative turn every vector alike, so comparing their components would
    // reject equal rotations.
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
        if (auto r = Near(a * axis, b * axis); !r) {
            return r << " for axis (" << axis.x << ", " << axis.y << ", " << axis.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Distance around the circle, never above 180: for 359.9 and 0.1 the plain difference is 359.8,
// which becomes 0.2.
float AngleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

TEST(Euler, AxesFollowTheEditorConvention) {
    EXPECT_TRUE(Near(Quat::FromEuler({0, 90, 0}) * Vec3{0, 0, 1}, {1, 0, 0})) << "yaw right";
    EXPECT_TRUE(Near(Quat::FromEuler({90, 0, 0}) * Vec3{0, 0, 1}, {0, -1, 0})) << "pitch down";
    EXPECT_TRUE(Near(Quat::FromEuler({0, 0, 90}) * Vec3{1, 0, 0}, {0, 1, 0})) << "roll left";
    // z first, then x, then y.
    EXPECT_TRUE(Near(Quat::FromEuler({0, 90, 90}) * Vec3{1, 0, 0}, {0, 1, 0}));
    // The roll takes x to y, and the pitch then takes y to z. With the pitch first, x would stay
    // put and the roll would leave it at y.
    EXPECT_TRUE(Near(Quat::FromEuler({90, 0, 90}) * Vec3{1, 0, 0}, {0, 0, 1}));
}

TEST(Euler, DegreesRoundTrip) {
    // Every pitch here lies strictly within 90 degrees of level, where a rotation has just one set
    // of angles, so the very angles can be expected back and not only the rotation.
    const Vec3 angles[] = {
        {0, 0, 0},       {30, 0, 0},     {0, 45, 0},       {0, 0, 60},     {10, 20, 30},
        {350, 200, 100}, {45, 270, 315}, {80, 10, 20},     {89, 30, 40},   {89.5f, 30, 40},
        {89.9f, 10, 20}, {271, 100, 50}, {270.5f, 5, 355}, {0, 359.5f, 0}, {0, 180, 0},
        {0, 0, 180},     {60, 180, 90},  {300, 0, 1},      {1, 2, 3},      {0.001f, 0, 0},
    };
    for (Vec3 a : angles) {
        Quat q = Quat::FromEuler(a);
        Vec3 back = q.ToEuler();
        SCOPED_TRACE(::testing::Message()
                     << "angles (" << a.x << ", " << a.y << ", " << a.z << ") read back as ("
                     << back.x << ", " << back.y << ", " << back.z << ")");
        EXPECT_TRUE(SameRotation(Quat::FromEuler(back), q));
        // Compared around the circle, since an angle of 0 may come back as a hair under 360. The
        // loop below still holds each value to 0 up to, but not including, 360.
        EXPECT_LT(AngleGap(back.x, a.x), 0.01f);
        EXPECT_LT(AngleGap(back.y, a.y), 0.01f);
        EXPECT_LT(AngleGap(back.z, a.z), 0.01f);
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
    }
}

TEST(Euler, GimbalAndOutOfRangeAnglesKeepTheRotation) {
    // At a pitch of 90 or 270 yaw and roll turn about the same line, and a pitch beyond them has a
    // twin within: (120, 0, 0) is the same rotation as (60, 180, 180). The angles may therefore
    // differ from those given, and only the rotation is compared.
    const Vec3 angles[] = {{90, 0, 0},    {90, 30, 40},    {270, 30, 40},    {-90, 10, 0},
                           {90, 0, 90},   {120, 0, 0},     {180, 0, 0},      {-30, -45, -60},
                           {720, 45, 10}, {135, 200, 300}, {89.999f, 20, 30}};
    for (Vec3 a : angles) {
        Quat q = Quat::FromEuler(a);
        Vec3 back = q.ToEuler();
        SCOPED_TRACE(::testing::Message()
                     << "angles (" << a.x << ", " << a.y << ", " << a.z << ") read back as ("
                     << back.x << ", " << back.y << ", " << back.z << ")");
        EXPECT_TRUE(SameRotation(Quat::FromEuler(back), q));
        // Negative pitches read as 270 to 360, so the allowed range is in two pieces, each with a
        // thousandth of a degree to spare.
        EXPECT_TRUE(back.x <= 90.001f || back.x >= 269.999f) << "pitch comes back in [-90, 90]";
    }
}

TEST(Euler, NegativeAnglesReadBetweenZeroAnd360) {
    // Near does not wrap around the circle, so a zero read back as almost 360 would fail here.
    EXPECT_TRUE(Near(Quat::FromEuler({0, 0, 0}).ToEuler(), {0, 0, 0}));
    Quat tilt = Quat::FromEuler({350, 0, 0});
    EXPECT_NEAR(tilt.ToEuler().x, 350, 1e-3) << "a small negative pitch reads as 350, not -10";
}

class Transforms : public EngineFixture {};

TEST_F(Transforms, WorldValuesGoThroughRotatedAndScaledParents) {
    SceneObject& parent = Object("Parent");
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    SceneObject& child = Object("Child", &parent);
    child.SetLocalPosition({0, 0, 1});
    child.SetLocalScale({1, 0.5f, 1});
    child.SetLocalEulerAngles({0, 0, 90});
    SceneObject& grandchild = Object("Grandchild", &child);
    grandchild.SetLocalPosition({0, 1, 0});

    // The parent doubles the offset (0, 0, 1) to (0, 0, 2), its yaw turns that to (2, 0, 0), and
    // its position adds 10.
    EXPECT_TRUE(Near(child.position(), {12, 0, 0}));
    // Scales multiply axis by axis, 2 times (1, 0.5, 1); the child's own quarter roll does not
    // swap the axes.
    EXPECT_TRUE(Near(child.lossyScale(), {2, 1, 2}));
    EXPECT_TRUE(SameRotation(child.rotation(), Quat::FromEuler({0, 90, 90})));
    EXPECT_TRUE(Near(child.forward(), {1, 0, 0}));
    Vec3 up = child.rotation() * Vec3{0, 1, 0};
    // The grandchild's offset along y is scaled by 2 * 0.5 = 1, so it stands exactly one unit
    // along the child's up.
    EXPECT_TRUE(Near(grandchild.position(), child.position() + up));
    EXPECT_TRUE(
        Near(child.TransformPoint({1, 0, 0}), child.position() + child.rotation() * Vec3{2, 0, 0}));

    child.SetPosition({5, 6, 7});
    EXPECT_TRUE(Near(child.position(), {5, 6, 7}));
    EXPECT_TRUE(Near(child.localPosition(), {-3.5f, 3, -2.5f}))
        << "the offset (-5, 6, 7) from the parent, turned back by its yaw and halved";
    Quat want = Quat::FromEuler({10, 20, 30});
    child.SetRotation(want);
    EXPECT_TRUE(SameRotation(child.rotation(), want));
    child.SetEulerAngles({0, 45, 0});
    EXPECT_NEAR(child.eulerAngles().y, 45, 1e-3);
    // A world yaw of 45 under a parent turned by 90 is a local yaw of -45, which reads as 315.
    EXPECT_NEAR(child.localEulerAngles().y, 315, 1e-3);
}

// World values worked out from the local ones on the spot, through every parent.
struct Worked {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
// Recurses to the root and builds the values on the way back down, so it depends on nothing but
// local values and parent links.
Worked WorkOut(const SceneObject& o) {
    if (o.parent() == nullptr) {
        return {o.localPosition(), o.localRotation(), o.localScale()};
    }
    const Worked up = WorkOut(*o.parent());
    // The offset is scaled, then turned, then added to the parent's position. The test below gives
    // its comparisons no tolerance, so regrouping these products could change a last bit and fail
    // it.
    return {up.position + up.rotation * Scale(up.scale, o.localPosition()),
            up.rotation * o.localRotation(), Scale(up.scale, o.localScale())};
}

TEST_F(Transforms, KeptWorldValuesFollowEveryChangeAbove) {
    SceneObject& a = Object("A");
    SceneObject& b = Object("B", &a);
    SceneObject& c = Object("C", &b);
    SceneObject& d = Object("D", &a);
    a.SetPosition({10, 0, 0});
    a.SetEulerAngles({0, 90, 0});
    b.SetLocalPosition({0, 0, 1});
    b.SetLocalScale({1, 0.5f, 2});
    c.SetLocalPosition({0, 1, 0});
    c.SetLocalEulerAngles({0, 0, 30});
    d.SetLocalPosition({3, 0, 0});
    // The changes are not undone: each starts from what the ones before left behind, so their
    // order matters. The reparenting steps come late because they alter which objects hang below
    // which for all that follow.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"root moved",
         [&] {
             a.SetLocalPosition({1, 2, 3});
         }},
        {"root turned",
         [&] {
             a.SetLocalEulerAngles({10, 20, 30});
         }},
        {"root scaled",
         [&] {
             a.SetLocalScale({3, 1, 1});
         }},
        {"middle moved through its world value",
         [&] {
             b.SetPosition({4, 4, 4});
         }},
        // An object's own turn or scale leaves its own world position as it
        // was (it is kept), but not those below it.
        {"middle turned",
         [&] {
             b.SetLocalEulerAngles({5, 15, 25});
         }},
        {"middle scaled",
         [&] {
             b.SetLocalScale({2, 2, 0.5f});
         }},
        {"middle turned through its world value",
         [&] {
             b.SetRotation(Quat::FromEuler({0, 30, 0}));
         }},
        {"leaf turned twice",
         [&] {
             // Two writes with no read between them: the second must count although the first has
             // already made the kept values out of date.
             c.SetLocalEulerAngles({0, 0, 60});
             c.SetLocalEulerAngles({0, 0, 75});
         }},
        {"middle turned, then moved",
         [&] {
             b.SetLocalEulerAngles({1, 2, 3});
             b.SetLocalPosition({0, 2, 1});
         }},
        {"middle turned, then its root moved",
         [&] {
             // The object is already out of date when its root moves, and both changes must reach
             // it and the leaf.
             b.SetLocalEulerAngles({7, 8, 9});
             a.SetLocalPosition({2, 0, 0});
         }},
        {"leaf moved to another parent", [&] { world->SetParent(c, &d); }},
        {"middle made a root", [&] { world->SetParent(b, nullptr); }},
        {"a frame passed", [&] { Frames(1); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // Read, change, read: a second change before physics looks again
        // must be seen below too.
        for (int again = 0; again < 2; ++again) {
            // Reading all four objects first makes their kept values current, so a change that
            // fails to reach one of them leaves an old value to be caught below.
            for (SceneObject* o : {&a, &b, &c, &d}) {
                (void)o->position();
            }
            change.change();
            for (const char* when : {"after the change", "after the root moved too"}) {
                SCOPED_TRACE(when);
                for (SceneObject* o : {&a, &b, &c, &d}) {
                    const Worked want = WorkOut(*o);
                    EXPECT_EQ(o->position(), want.position) << o->name();
                    EXPECT_EQ(o->rotation(), want.rotation) << o->name();
                    EXPECT_EQ(o->lossyScale(), want.scale) << o->name();
                }
                // Moves the root after each round of checks. The first move is what the second
                // round looks at; the one after it is still unread when the next pass begins. An
                // object that has been made a root must not follow it.
                a.SetLocalPosition(a.localPosition() + Vec3{0.5f, 0, 0});
            }
        }
    }
}

TEST_F(Transforms, SetParentKeepsTheLocalValuesAndFollowsActivation) {
    SceneObject& parent = Object("Parent");
    parent.SetPosition({0, 5, 0});
    parent.SetActive(false);
    Probe& p = ProbeObject("Child");
    p.object().SetLocalPosition({1, 0, 0});
    world->SetParent(p.object(), &parent);
    // The local offset (1, 0, 0) is kept and now counts from the parent at (0, 5, 0). Keeping the
    // world value instead would have left the object at (1, 0, 0).
    EXPECT_TRUE(Near(p.object().position(), {1, 5, 0}));
    EXPECT_FALSE(p.object().activeInHierarchy());
    EXPECT_EQ(CountOf("Deactivate", "Child"), 1);
    world->SetParent(p.object(), nullptr);
    EXPECT_TRUE(p.object().activeInHierarchy());
    EXPECT_TRUE(parent.children().empty());
    // Once when it was made as a live root, and once more on leaving the inactive parent.
    EXPECT_EQ(CountOf("Activate", "Child"), 2);
}

}  // namespace
}  // namespace pb::test
