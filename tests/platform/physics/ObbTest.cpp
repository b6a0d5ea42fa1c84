/*
 * Checks oriented boxes against values worked out by hand: their bounds, how they are built from
 * an object's transform, overlap, push-out and ray hits. Three tests walk tables of named cases;
 * one draws random boxes and makes the functions check each other, feeding the normal and depth
 * from FindContact back into Overlaps. Touching counts as overlapping throughout, so a push of
 * zero length is still a contact and differs from no contact at all.
 */
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/physics/Obb.h"

namespace pb {
namespace {

constexpr float kSqrt2 = 1.41421356f;

std::string Str(Vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// The tolerance bounds the distance between the two points, not each component on its own.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_LE(Length(actual - expected), tolerance)
        << what << ": got " << Str(actual) << ", want " << Str(expected);
}

// The second argument holds half extents: {1, 1, 1} is a cube with sides of 2.
Obb Box(Vec3 center, Vec3 half, Quat rotation = {}) { return {center, half, rotation}; }
Quat AboutX(float degrees) { return Quat::AxisAngle({1, 0, 0}, degrees); }
Quat AboutY(float degrees) { return Quat::AxisAngle({0, 1, 0}, degrees); }
Quat AboutZ(float degrees) { return Quat::AxisAngle({0, 0, 1}, degrees); }

TEST(ObbTest, BoundsEncloseTheTurnedBox) {
    Aabb upright = Box({1, 2, 3}, {1, 2, 3}).Bounds();
    ExpectNear(upright.min, {0, 0, 0}, 1e-6f, "upright min");
    ExpectNear(upright.max, {2, 4, 6}, 1e-6f, "upright max");

    // Turned 45 degrees about y, the cube reaches cos 45 + sin 45 = 1.414 along x and z, while y
    // keeps its reach of 1.
    Aabb turned = Box({0, 0, 0}, {1, 1, 1}, AboutY(45)).Bounds();
    ExpectNear(turned.max, {kSqrt2, 1, kSqrt2}, 1e-5f, "45 degrees about y");
    ExpectNear(turned.min, {-kSqrt2, -1, -kSqrt2}, 1e-5f, "45 degrees about y");
}

TEST(ObbTest, MakeObbAppliesTheObjectTransform) {
    // A collider offset 1 along the object's x, object scaled 2 and turned 90 about y:
    // the offset lands on world -z, doubled.
    Obb box = MakeObb({10, 0, 0}, AboutY(90), {2, 2, -2}, {1, 0, 0}, {1, 2, 3});
    ExpectNear(box.center, {10, 0, -2}, 1e-5f, "centre");
    // The last argument is a full size: {1, 2, 3} is halved to {0.5, 1, 1.5} and scaled by 2 in
    // magnitude. The -2 on z must not leave a negative half extent, which no distance could stay
    // within.
    ExpectNear(box.half, {1, 2, 3}, 1e-6f, "half extents stay positive under mirroring");
}

// For each row both the yes/no test and the push-out must agree with the flag, in which exact
// touching is true.
struct OverlapCase {
    const char* name;
    Obb a, b;
    bool overlaps;
};

TEST(ObbTest, SeparatingAxisCases) {
    // With both diamonds turned 45 degrees, centres 2.2 apart on x and z lie 3.11 apart along the
    // shared face normal, more than the 1 + 1 the boxes reach. Their bounds reach 1.414 each, 2.83
    // together, so on x and z those still overlap.
    const float diagonal = 2.2f;
    // A unit cube turned 45 degrees lifts its edge to 1.414 above its centre, and the other box's
    // edge hangs as far below its own, hence twice that. The rows go 0.01 to either side.
    const float edgeTop = 2 * kSqrt2;  // centre height where two crossed edges meet
    const Quat tilted = AboutY(30);
    // So close to the other turn that the cross products of matching edges have almost no length;
    // scaled up to unit length they would be mostly rounding error.
    const Quat almostTilted = AboutY(30.0001f);
    const std::vector<OverlapCase> cases = {
        {"apart along x", Box({0, 0, 0}, {1, 1, 1}), Box({2.5f, 0, 0}, {1, 1, 1}), false},
        {"faces touching", Box({0, 0, 0}, {1, 1, 1}), Box({2, 0, 0}, {1, 1, 1}), true},
        {"corners overlapping", Box({0, 0, 0}, {1, 1, 1}), Box({1.5f, 1.5f, 1.5f}, {1, 1, 1}),
         true},
        {"small inside big", Box({0, 0, 0}, {5, 5, 5}),
         Box({1, -1, 2}, {0.5f, 0.5f, 0.5f}, AboutX(33)), true},
        {"big around small", Box({1, -1, 2}, {0.5f, 0.5f, 0.5f}, AboutX(33)),
         Box({0, 0, 0}, {5, 5, 5}), true},
        // Bounds of these diamonds overlap, the boxes do not.
        {"diamonds apart, bounds overlapping", Box({0, 0, 0}, {1, 1, 1}, AboutY(45)),
         Box({diagonal, 0, diagonal}, {1, 1, 1}, AboutY(45)), false},
        {"diamonds touching faces", Box({0, 0, 0}, {1, 1, 1}, AboutY(45)),
         Box({kSqrt2, 0, kSqrt2}, {1, 1, 1}, AboutY(45)), true},
        {"diamond corner into a face", Box({0, 0, 0}, {1, 1, 1}, AboutY(45)),
         Box({3.3f, 0, 0}, {2, 2, 2}), true},
        {"diamond corner short of a face", Box({0, 0, 0}, {1, 1, 1}, AboutY(45)),
         Box({3.5f, 0, 0}, {2, 2, 2}), false},
        // Only the cross axis of the two edges separates these.
        {"crossed edges apart", Box({0, 0, 0}, {1, 1, 1}, AboutX(45)),
         Box({0, edgeTop + 0.01f, 0}, {1, 1, 1}, AboutZ(45)), false},
        {"crossed edges through each other", Box({0, 0, 0}, {1, 1, 1}, AboutX(45)),
         Box({0, edgeTop - 0.01f, 0}, {1, 1, 1}, AboutZ(45)), true},
        // Parallel edges: every cross axis is zero or rounding noise.
        {"same turn, overlapping", Box({0, 0, 0}, {1, 1, 1}, tilted),
         Box(tilted * Vec3{1.9f, 0.3f, 0}, {1, 1, 1}, tilted), true},
        {"same turn, touching", Box({0, 0, 0}, {1, 1, 1}, tilted),
         Box(tilted * Vec3{2, 0, 0}, {1, 1, 1}, tilted), true},
        {"same turn, apart", Box({0, 0, 0}, {1, 1, 1}, tilted),
         Box(tilted * Vec3{2.1f, 0, 0}, {1, 1, 1}, tilted), false},
        {"nearly the same turn, overlapping", Box({0, 0, 0}, {1, 1, 1}, tilted),
         Box(tilted * Vec3{1.9f, 0, 0.5f}, {1, 1, 1}, almostTilted), true},
        {"a quarter turn apart, stacked", Box({0, 0, 0}, {2, 0.5f, 1}),
         Box({0, 1, 0}, {2, 0.5f, 1}, AboutY(90)), true},
        {"long thin rods crossing", Box({0, 0, 0}, {10, 0.05f, 0.05f}),
         Box({0, 0.09f, 0}, {10, 0.05f, 0.05f}, AboutY(0.5f)), true},
        {"long thin rods just apart", Box({0, 0, 0}, {10, 0.05f, 0.05f}),
         Box({0, 0.11f, 0}, {10, 0.05f, 0.05f}, AboutY(0.5f)), false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps) << c.name;
        // Overlap has no first and second side, so swapping the boxes must not change the answer,
        // even where a different box supplies the deciding axis.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << c.name << " (swapped)";
        EXPECT_EQ(Penetration(c.a, c.b).has_value(), c.overlaps) << c.name << " (penetration)";
    }
}

TEST(ObbTest, AabbOverlapCountsTouching) {
    Aabb a{{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(Overlaps(a, Aabb{{1, 0, 0}, {2, 1, 1}}));
    EXPECT_TRUE(Overlaps(a, Aabb{{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}}));
    // A gap of 0.01 on one axis is enough to separate them, though x and y coincide fully.
    EXPECT_FALSE(Overlaps(a, Aabb{{0, 0, 1.01f}, {1, 1, 2}}));
}

// The push moves a, never b, so swapping the two boxes turns its sign, as the first two rows show.
struct PushCase {
    const char* name;
    Obb a, b;
    Vec3 push;
};

TEST(ObbTest, PenetrationIsTheSmallestPushOutOfB) {
    // The top face lies at y 0. A box of half height 1 centred at 0.7 reaches down to -0.3, which
    // gives the push of 0.3.
    const Obb floor = Box({0, -0.5f, 0}, {50, 0.5f, 50});
    const Quat ramp20 = AboutX(20);
    const Obb ramp = Box({0, 0, 0}, {5, 0.5f, 5}, ramp20);
    // About (0, 0.940, 0.342). The ramp's top face lies 0.5 along it from the origin, so a box of
    // half height 1 with the same turn, centred 1.2 along it, is 0.5 + 1 - 1.2 = 0.3 deep.
    const Vec3 rampNormal = ramp20 * Vec3{0, 1, 0};
    // Lowest reach of an upright half-size-0.5 box along the ramp's normal.
    const float uprightReach = 0.5f * (rampNormal.y + rampNormal.z);
    // The upright reach is 0.5 * (0.940 + 0.342) = 0.641, so a centre 0.5 + 0.641 - 0.1 = 1.041
    // along the normal leaves the lower edge 0.1 inside the ramp.
    const std::vector<PushCase> cases = {
        {"sunk 0.3 into the floor", Box({3, 0.7f, -2}, {1, 1, 1}), floor, {0, 0.3f, 0}},
        {"floor out of the sunk box", floor, Box({3, 0.7f, -2}, {1, 1, 1}), {0, -0.3f, 0}},
        {"sunk 0.3 into the floor, turned about y",
         Box({3, 0.7f, -2}, {1, 1, 1}, AboutY(37)),
         floor,
         {0, 0.3f, 0}},
        {"into a wall from the left",
         Box({4.2f, 0, 0}, {1, 1, 1}),
         Box({6, 0, 0}, {1, 5, 5}),
         {-0.2f, 0, 0}},
        {"lying on a 20 degree ramp, sunk 0.3", Box(rampNormal * 1.2f, {1, 1, 1}, ramp20), ramp,
         rampNormal * 0.3f},
        {"upright box dipping an edge into the ramp",
         Box(rampNormal * (0.5f + uprightReach - 0.1f), {0.5f, 0.5f, 0.5f}), ramp,
         rampNormal * 0.1f},
        {"only touching", Box({0, 1, 0}, {1, 1, 1}), floor, {0, 0, 0}},
    };
    for (const PushCase& c : cases) {
        std::optional<Vec3> push = Penetration(c.a, c.b);
        ASSERT_TRUE(push.has_value()) << c.name;
        ExpectNear(*push, c.push, 1e-4f, c.name);
    }
    // The counterpart of the touching row: 0.01 above the floor there is no push at all, not one
    // of length zero.
    EXPECT_FALSE(Penetration(Box({0, 1.01f, 0}, {1, 1, 1}), floor).has_value());
}

// Random box pairs, two thirds of them with parallel edges. Moved by exactly
// the push, a rests touching b; by a little less it still overlaps, by a
// little more it is free: the push is the least over the axes, in the right
// direction. A point inside both boxes proves an overlap the test must see.
TEST(ObbTest, RandomPairsAgreeWithPushesAndSamples) {
    // A fixed seed, so a failing trial can be run again by its number.
    Random random(7);
    // Steps of 1/2^20 of the span from lo up to, but not including, hi, apart from rounding.
    auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random.Range(0, 1 << 20)) /
                        static_cast<float>(1 << 20);
    };
    auto randomTurn = [&] {
        return Quat::FromEuler({uniform(0, 360), uniform(0, 360), uniform(0, 360)});
    };
    // Turns the point into the box's own frame by projecting it on the three axes, then compares
    // with the half extents. This holds just as long as the axes have unit length.
    auto inside = [](const Obb& box, Vec3 p) {
        Vec3 d = p - box.center;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(Dot(d, box.Axis(i))) > box.half[i]) {
                return false;
            }
        }
        return true;
    };
    int overlapping = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Obb a = Box({uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)},
                    {uniform(0.1f, 2), uniform(0.1f, 2), uniform(0.1f, 2)}, randomTurn());
        Obb b = Box({uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)},
                    {uniform(0.1f, 2), uniform(0.1f, 2), uniform(0.1f, 2)}, randomTurn());
        // One trial in three keeps two unrelated turns. Case 1 makes the axes equal; case 2 adds
        // turns of 90 and 180 degrees, so the axes are still parallel but trade places and signs.
        switch (trial % 3) {
            case 1:
                b.rotation = a.rotation;
                break;
            case 2:
                b.rotation = a.rotation * Quat::FromEuler({90, 0, 180});
                break;
            default:
                break;
        }
        const std::string name = "trial " + std::to_string(trial);
        bool overlaps = Overlaps(a, b);
        ASSERT_EQ(overlaps, Overlaps(b, a)) << name;
        // A broadphase that compares bounds would drop such a pair before the exact test ever saw
        // it.
        if (overlaps && !Overlaps(a.Bounds(), b.Bounds())) {
            ADD_FAILURE() << name << ": boxes overlap but their bounds do not";
        }
        // One-sided evidence: a point of a found inside b proves an overlap, while twenty misses
        // prove nothing. Hence it runs just for pairs reported as apart.
        for (int s = 0; s < 20 && !overlaps; ++s) {
            Vec3 p = a.center + a.Axis(0) * (a.half.x * uniform(-1, 1)) +
                     a.Axis(1) * (a.half.y * uniform(-1, 1)) +
                     a.Axis(2) * (a.half.z * uniform(-1, 1));
            ASSERT_FALSE(inside(b, p)) << name << ": a point of a lies in b, yet no overlap";
        }
        if (!overlaps) {
            continue;
        }
        ++overlapping;
        std::optional<ObbContact> contact = FindContact(a, b);
        ASSERT_TRUE(contact.has_value()) << name;
        // The steps below multiply normal by depth, which is a distance only for a unit normal.
        EXPECT_NEAR(Length(contact->normal), 1, 1e-4f) << name;
        std::optional<ObbContact> reverse = FindContact(b, a);
        ASSERT_TRUE(reverse.has_value()) << name;
        // Depths are compared but not normals: when two axes are about equally deep, the two calls
        // may pick different ones. The tolerance grows with the depth.
        EXPECT_NEAR(contact->depth, reverse->depth, 1e-3f * (1 + contact->depth)) << name;

        Obb resting = a;
        resting.center += contact->normal * contact->depth;
        EXPECT_TRUE(Overlaps(resting, b)) << name << ": pushed out exactly, a should rest touching";

        Obb freed = a;
        // Past the depth by 1 percent and 0.001, for example 1.011 for a depth of 1, to get clear
        // of both rounding and exact touching.
        freed.center += contact->normal * (contact->depth * 1.01f + 1e-3f);
        EXPECT_FALSE(Overlaps(freed, b)) << name << ": the push did not free a";
        // The push is shortened by 3 percent, 0.0015 at a depth of 0.05. For shallower contacts
        // the shortening would come near the rounding error and show nothing.
        if (contact->depth > 0.05f) {
            Obb held = a;
            held.center += contact->normal * (contact->depth * 0.97f);
            EXPECT_TRUE(Overlaps(held, b)) << name << ": a shorter push freed a already";
        }
    }
    // The push checks run for overlapping trials alone, so too few of those would let the test
    // pass without testing them.
    EXPECT_GT(overlapping, 500) << "the generator should give plenty of overlapping pairs";
}

// The directions have unit length, so the distance is in world units. No value means a miss, and a
// ray that starts inside hits at 0.
struct RayCase {
    const char* name;
    Obb box;
    Vec3 origin, dir;
    std::optional<float> distance;
};

TEST(ObbTest, RayCastCases) {
    const Obb unit = Box({0, 0, 0}, {1, 1, 1});
    // Its corner points along -x at 1.414, so a ray from x -10 meets it after 8.586. Along the
    // diagonal it shows a face instead: 14.142 to the centre less the half extent of 1.
    const Obb diamond = Box({0, 0, 0}, {1, 1, 1}, AboutY(45));
    // From y 6 the ray falls 5 to the box's top at y 1 and moves 5 along z meanwhile, which makes
    // the distance 5 * 1.414.
    const Vec3 down45 = Normalized({0, -1, 1});
    const std::vector<RayCase> cases = {
        {"nearest face along +z", unit, {0, 0, -10}, {0, 0, 1}, 9.0f},
        {"nearest face along -z", unit, {0.5f, 0.5f, 10}, {0, 0, -1}, 9.0f},
        {"slanted onto the top", Box({0, 0, 5}, {1, 1, 1}), {0, 6, 0}, down45, 5 * kSqrt2},
        {"turned box, onto its corner", diamond, {-10, 0, 0}, {1, 0, 0}, 10 - kSqrt2},
        {"turned box, onto a face", diamond, {-10, 0, -10}, Normalized({1, 0, 1}), 10 * kSqrt2 - 1},
        {"passes above", unit, {0, 2, -10}, {0, 0, 1}, std::nullopt},
        {"box behind", unit, {0, 0, 10}, {0, 0, 1}, std::nullopt},
        {"parallel to a face, outside", unit, {-10, 1.5f, 0}, {1, 0, 0}, std::nullopt},
        {"parallel to a face, inside the slab", unit, {-10, 0.5f, 0}, {1, 0, 0}, 9.0f},
        {"starts inside", unit, {0.2f, -0.3f, 0.9f}, {0, 1, 0}, 0.0f},
        // Through the turned box's bounds, past its cut corner.
        {"misses the turned box's corner",
         diamond,
         {-12, 0, -10},
         Normalized({1, 0, 1}),
         std::nullopt},
    };
    for (const RayCase& c : cases) {
        std::optional<float> hit = RayCast(c.box, c.origin, c.dir);
        // Has to be an assert: the comparison below reads the expected distance whenever there is
        // a hit.
        ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.name;
        if (hit) {
            EXPECT_NEAR(*hit, *c.distance, 1e-4f) << c.name;
        }
    }
}

}  // namespace
}  // namespace pb
