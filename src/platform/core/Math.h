#pragma once
// Vectors and rotations in world units; Euler angles in degrees, applied
// z first, then x, then y (the order a scene editor shows them in).

#include <cmath>

namespace pb {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 Normalized(Vec3 a) {
    float l = Length(a);
    return l > 1e-12f ? a / l : Vec3{};
}
inline float Clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// An angle in degrees brought into [0, 360), as the platform reports angles.
float WrapDegrees(float deg);
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
// Moves from `from` towards `to` by at most `maxStep`, never overshooting.
inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float dist = Length(d);
    if (dist <= maxStep || dist == 0) {
        return to;
    }
    return from + d / dist * maxStep;
}

// std::sin and std::cos of one angle, to the bit: no work for 0 (an axis an
// Euler rotation leaves alone), and under emscripten one shared reduction
// (its libm's sincosf runs the same kernels; g++ already merges the pair).
inline void SinCos(float radians, float& s, float& c) {
    if (radians == 0) {
        s = radians;  // keeps the sign of -0, as std::sin does
        c = 1;
        return;
    }
#ifdef __EMSCRIPTEN__
    sincosf(radians, &s, &c);
#else
    s = std::sin(radians);
    c = std::cos(radians);
#endif
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat Identity() { return {}; }
    static Quat AxisAngle(Vec3 axis, float degrees) {
        float half = degrees * 0.5f * 0.017453292519943295f;
        Vec3 n = Normalized(axis);
        float s, c;
        SinCos(half, s, c);
        return {n.x * s, n.y * s, n.z * s, c};
    }
    static Quat FromEuler(Vec3 degrees) {
        return AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) *
               AxisAngle({0, 0, 1}, degrees.z);
    }
    // Euler degrees in [0, 360), the inverse of FromEuler.
    Vec3 ToEuler() const;
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = 2.0f * Cross(u, v);
        return v + q.w * t + Cross(u, t);
    }
    Quat Inverse() const { return {-x, -y, -z, w}; }
    friend bool operator==(Quat a, Quat b) = default;
};

}  // namespace pb
