#include "platform/core/Math.h"

namespace pb {

float WrapDegrees(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // fmod can round a tiny negative up to exactly 360.
    return r >= 360.0f ? 0.0f : r;
}

Vec3 Quat::ToEuler() const {
    constexpr float kDeg = 57.29577951308232f;
    // Below this cos(pitch) the yaw and the roll turn about the same axis.
    constexpr float kGimbal = 1e-5f;
    // Rotation matrix entries of R = Ry * Rx * Rz (row, column).
    const float m00 = 1 - 2 * (y * y + z * z);
    const float m01 = 2 * (x * y - w * z);
    const float m02 = 2 * (x * z + w * y);
    const float m10 = 2 * (x * y + w * z);      //  cos(x) sin(z)
    const float m11 = 1 - 2 * (x * x + z * z);  //  cos(x) cos(z)
    const float m12 = 2 * (y * z - w * x);      // -sin(x)
    const float m20 = 2 * (x * z - w * y);
    const float m21 = 2 * (y * z + w * x);
    const float m22 = 1 - 2 * (x * x + y * y);
    // atan2 rather than asin: asin loses a fiftieth of a degree next to +-90.
    const float cx = std::sqrt(m10 * m10 + m11 * m11);
    const float ex = std::atan2(-m12, cx);
    float ey, ez;
    if (cx > kGimbal) {
        ey = std::atan2(m02, m22);
        // Roll from Ry(-y) * R = Rx * Rz, whose top row is (cos z, -sin z, 0):
        // well-conditioned even where m10 and m11 are nearly zero.
        float sy, cy;
        SinCos(ey, sy, cy);
        ez = std::atan2(-(cy * m01 - sy * m21), cy * m00 - sy * m20);
    } else {
        // Gimbal lock: x is +-90 degrees, so fold the roll into the yaw.
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {WrapDegrees(ex * kDeg), WrapDegrees(ey * kDeg), WrapDegrees(ez * kDeg)};
}

}  // namespace pb
