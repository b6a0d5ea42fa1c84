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

using obb_detail::Mat3;
using obb_detail::ToMatrix;

// The separating-axis test in a's frame, where a's axes are the unit axes
// and R[i][j] = a_i . b_j. Returns false as soon as an axis separates the
// boxes; with kContact it also finds the axis of least overlap. Face axes go
// first and a later axis must be strictly shallower, so on a tie a box on a
// surface is pushed along that surface's normal.
template <bool kContact>
bool Separate(const Obb& a, const Obb& b, ObbContact* contact) {
    const Quat toA = a.rotation.Inverse();
    const Mat3 rot = ToMatrix(toA * b.rotation);
    const auto& R = rot.m;
    const Vec3 d = toA * (a.center - b.center);  // from b towards a
    const float t[3] = {d.x, d.y, d.z};
    const float ha[3] = {a.half.x, a.half.y, a.half.z};
    const float hb[3] = {b.half.x, b.half.y, b.half.z};
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            absR[i][j] = std::fabs(R[i][j]);
        }
    }

    float best = INFINITY;
    Vec3 bestAxis{};
    // `axis` in a's frame, not necessarily unit; `reach` the two boxes'
    // projected half extents on it and `along` the centres' offset.
    auto test = [&](Vec3 axis, float lengthSq, float reach, float along) {
        float dist = std::fabs(along);
        if (dist > reach * (1 + kTouchTolerance)) {
            return false;
        }
        if constexpr (kContact) {
            float length = std::sqrt(lengthSq);
            float depth = (reach - dist) / length;
            depth = depth < 0 ? 0 : depth;
            if (depth < best) {
                best = depth;
                bestAxis = axis * ((along < 0 ? -1.0f : 1.0f) / length);
            }
        }
        return true;
    };

    for (int i = 0; i < 3; ++i) {
        Vec3 axis{};
        axis[i] = 1;
        float reach = ha[i] + hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (!test(axis, 1, reach, t[i])) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        Vec3 axis{R[0][j], R[1][j], R[2][j]};
        float reach = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j] + hb[j];
        if (!test(axis, 1, reach, t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // a_i x b_j = p a_i2 - q a_i1.
            const float p = R[i1][j], q = R[i2][j];
            const float lengthSq = p * p + q * q;
            if (lengthSq < kParallelEdges) {
                continue;
            }
            Vec3 axis{};
            axis[i1] = -q;
            axis[i2] = p;
            // Projections on b's other two axes, from R itself rather than
            // from cofactor identities that hold only for exact rotations.
            float reach = ha[i1] * std::fabs(q) + ha[i2] * std::fabs(p) +
                          hb[j1] * std::fabs(p * R[i2][j1] - q * R[i1][j1]) +
                          hb[j2] * std::fabs(p * R[i2][j2] - q * R[i1][j2]);
            if (!test(axis, lengthSq, reach, p * t[i2] - q * t[i1])) {
                return false;
            }
        }
    }
    if constexpr (kContact) {
        *contact = {a.rotation * bestAxis, best};
    }
    return true;
}

}  // namespace

bool Overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Vec3 Obb::Axis(int i) const {
    Mat3 r = ToMatrix(rotation);
    return {r.m[0][i], r.m[1][i], r.m[2][i]};
}

bool Overlaps(const Obb& a, const Obb& b) { return Separate<false>(a, b, nullptr); }

std::optional<ObbContact> FindContact(const Obb& a, const Obb& b) {
    ObbContact contact;
    if (!Separate<true>(a, b, &contact)) {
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
