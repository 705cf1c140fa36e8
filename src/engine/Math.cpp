/*
 * Converts between Euler angles in degrees and quaternions, both ways using the order z, x, y. The
 * way back yields x within 90 degrees of zero before wrapping, so (120, 0, 0) returns as (60, 180,
 * 180), the same rotation.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "engine/Math.h"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>

Quaternion QuaternionFromEuler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    // z first, then x, then y: q = qy * qx * qz
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Vector3 EulerFromQuaternion(const Quaternion& q) {
    // Inverse of R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    // Near x = ±90 degrees, y and z turn about the same axis, so z is set to 0 and y takes the
    // whole turn.
    if (std::fabs(sx) < 0.999999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // -90 becomes 270, while -0.0001 becomes 0 rather than almost 360.
    auto wrap = [](float deg) {
        float d = std::fmod(deg, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 359.9995f) d = 0;
        return d;
    };
    return Vector3(wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z)));
}
