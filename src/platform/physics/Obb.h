#pragma once
// World-space boxes and the exact tests physics runs on them. Overlap is the
// separating-axis test over the 15 axes of two boxes; touching counts as
// overlapping, so a box resting on the floor keeps its contact instead of
// flickering in and out of it.

#include <cmath>
#include <optional>

#include "platform/core/Math.h"

namespace pb {

// Axis-aligned bounds; min <= max on every axis.
struct Aabb {
    Vec3 min, max;
};

// True when the two boxes share at least a point (faces that touch count).
bool Overlaps(const Aabb& a, const Aabb& b);

// An oriented box in the world: half extents along its own axes, which are
// the world axes turned by `rotation` (a unit quaternion).
struct Obb {
    Vec3 center;
    Vec3 half;
    Quat rotation;

    // The box's own axis i (0 = x, 1 = y, 2 = z) in world space.
    Vec3 Axis(int i) const;
    // The tightest axis-aligned box around this one.
    Aabb Bounds() const;
};

namespace obb_detail {
// Rows and columns of a rotation; column j is the turned unit axis j.
struct Mat3 {
    float m[3][3];
};

inline Mat3 ToMatrix(Quat q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}
}  // namespace obb_detail

// Inline: physics builds a box and its bounds for every collider that moved.
inline Aabb Obb::Bounds() const {
    const auto& r = obb_detail::ToMatrix(rotation).m;
    Vec3 extent;
    for (int w = 0; w < 3; ++w) {
        extent[w] =
            half.x * std::fabs(r[w][0]) + half.y * std::fabs(r[w][1]) + half.z * std::fabs(r[w][2]);
    }
    return {center - extent, center + extent};
}

// A collider's box in the world from its object's transform and its local
// centre and size (both in the object's unscaled frame). Mirroring scales
// (negative factors) still give a box with positive extents.
inline Obb MakeObb(Vec3 position, Quat rotation, Vec3 scale, Vec3 localCenter, Vec3 localSize) {
    Vec3 size = Scale(scale, localSize);
    Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    return {position + rotation * Scale(scale, localCenter), half, rotation};
}

bool Overlaps(const Obb& a, const Obb& b);

// The smallest separation of two overlapping boxes: `normal` is a unit vector
// pointing from b towards a, `depth` >= 0 how far a must move along it so the
// boxes only touch. Face axes win ties with edge axes, so a box on a surface
// is pushed straight off that surface.
struct ObbContact {
    Vec3 normal;
    float depth = 0;
};
std::optional<ObbContact> FindContact(const Obb& a, const Obb& b);

// The minimum translation that moves `a` out of `b` (normal * depth of
// FindContact); empty when the boxes do not overlap, zero when they only touch.
std::optional<Vec3> Penetration(const Obb& a, const Obb& b);

// Distance along the unit direction `dir` from `origin` to the box's surface;
// 0 when the origin is inside; empty when the ray misses or the box is behind.
std::optional<float> RayCast(const Obb& box, Vec3 origin, Vec3 dir);

}  // namespace pb
