#include "platform/Math.h"

namespace pb {

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // fmod can round a tiny negative up to exactly 360.
    return r >= 360.0f ? 0.0f : r;
}
}  // namespace

Vec3 Quat::ToEuler() const {
    constexpr float kDeg = 57.29577951308232f;
    // Rotation matrix entries of R = Ry * Rx * Rz.
    float m12 = 2 * (y * z - w * x);  // -sin(x)
    float sx = -m12;
    sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.9999f) {
        float m02 = 2 * (x * z + w * y);
        float m22 = 1 - 2 * (x * x + y * y);
        float m10 = 2 * (x * y + w * z);
        float m11 = 1 - 2 * (x * x + z * z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: x is +-90 degrees, so fold the roll into the yaw.
        float m20 = 2 * (x * z - w * y);
        float m00 = 1 - 2 * (y * y + z * z);
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {Wrap360(ex * kDeg), Wrap360(ey * kDeg), Wrap360(ez * kDeg)};
}

}  // namespace pb
