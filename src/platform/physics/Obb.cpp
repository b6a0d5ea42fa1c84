#include "platform/physics/Obb.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace pb {

namespace {

// Float rounding makes exactly touching rotated boxes land a hair either
// side; within this fraction of the projected extents they count as touching.
constexpr float kTouchTolerance = 1e-5f;
// Edges closer to parallel than this (|a x b|^2 = sin^2 of their angle) give
// a cross axis too short to normalise, its direction mostly rounding; when
// such edges are apart a face axis shows it, so nothing real is skipped.
constexpr float kParallelEdges = 1e-6f;
float Radius(const Vec3 axes[3], Vec3 half, Vec3 l) {
    return half.x * std::fabs(Dot(l, axes[0])) + half.y * std::fabs(Dot(l, axes[1])) +
           half.z * std::fabs(Dot(l, axes[2]));
}

// Runs the separating-axis test; with `contact` it also finds the axis of
// least overlap. Returns false as soon as an axis separates the boxes.
bool Separate(const Obb& a, const Obb& b, ObbContact* contact) {
    Vec3 axesA[3], axesB[3];
    for (int i = 0; i < 3; ++i) {
        axesA[i] = a.Axis(i);
        axesB[i] = b.Axis(i);
    }
    Vec3 d = a.center - b.center;  // from b towards a
    float best = INFINITY;
    Vec3 bestAxis{};

    // `l` need not be unit; `lengthSq` is its squared length. Face axes go
    // first and a later axis must be strictly shallower, so on a tie a box on
    // a surface is pushed along that surface's normal.
    auto test = [&](Vec3 l, float lengthSq) {
        float reach = Radius(axesA, a.half, l) + Radius(axesB, b.half, l);
        float along = Dot(l, d);
        float dist = std::fabs(along);
        if (dist > reach * (1 + kTouchTolerance)) {
            return false;
        }
        if (contact != nullptr) {
            float length = std::sqrt(lengthSq);
            float depth = (reach - dist) / length;
            depth = depth < 0 ? 0 : depth;
            if (depth < best) {
                best = depth;
                bestAxis = (along < 0 ? -l : l) / length;
            }
        }
        return true;
    };

    for (const Vec3& l : axesA) {
        if (!test(l, 1)) {
            return false;
        }
    }
    for (const Vec3& l : axesB) {
        if (!test(l, 1)) {
            return false;
        }
    }
    for (const Vec3& ea : axesA) {
        for (const Vec3& eb : axesB) {
            Vec3 l = Cross(ea, eb);
            float lengthSq = Dot(l, l);
            if (lengthSq < kParallelEdges) {
                continue;
            }
            if (!test(l, lengthSq)) {
                return false;
            }
        }
    }
    if (contact != nullptr) {
        *contact = {bestAxis, best};
    }
    return true;
}

}  // namespace

bool Overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Vec3 Obb::Axis(int i) const {
    Vec3 unit;
    unit[i] = 1;
    return rotation * unit;
}

Aabb Obb::Bounds() const {
    Vec3 x = Axis(0), y = Axis(1), z = Axis(2);
    Vec3 extent{
        half.x * std::fabs(x.x) + half.y * std::fabs(y.x) + half.z * std::fabs(z.x),
        half.x * std::fabs(x.y) + half.y * std::fabs(y.y) + half.z * std::fabs(z.y),
        half.x * std::fabs(x.z) + half.y * std::fabs(y.z) + half.z * std::fabs(z.z),
    };
    return {center - extent, center + extent};
}

Obb MakeObb(Vec3 position, Quat rotation, Vec3 scale, Vec3 localCenter, Vec3 localSize) {
    Vec3 size = Scale(scale, localSize);
    Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    return {position + rotation * Scale(scale, localCenter), half, rotation};
}

bool Overlaps(const Obb& a, const Obb& b) { return Separate(a, b, nullptr); }

std::optional<ObbContact> FindContact(const Obb& a, const Obb& b) {
    ObbContact contact;
    if (!Separate(a, b, &contact)) {
        return std::nullopt;
    }
    return contact;
}

std::optional<Vec3> Penetration(const Obb& a, const Obb& b) {
    std::optional<ObbContact> contact = FindContact(a, b);
    if (!contact) {
        return std::nullopt;
    }
    return contact->normal * contact->depth;
}

std::optional<float> RayCast(const Obb& box, Vec3 origin, Vec3 dir) {
    assert(std::fabs(Dot(dir, dir) - 1) < 1e-3f && "RayCast wants a unit direction");
    // Slabs in the box's own frame; starting at 0 makes an inside origin hit at 0.
    Quat toLocal = box.rotation.Inverse();
    Vec3 o = toLocal * (origin - box.center);
    Vec3 v = toLocal * dir;
    float enter = 0;
    float leave = INFINITY;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(v[i]) < 1e-12f) {
            if (std::fabs(o[i]) > box.half[i]) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (-box.half[i] - o[i]) / v[i];
        float t1 = (box.half[i] - o[i]) / v[i];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = t0 > enter ? t0 : enter;
        leave = t1 < leave ? t1 : leave;
        if (enter > leave) {
            return std::nullopt;
        }
    }
    return enter;
}

}  // namespace pb
