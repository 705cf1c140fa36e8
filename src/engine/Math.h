#pragma once
// Vectors, colours and rotations used everywhere in the game. glm does the arithmetic.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;
/// r, g, b, a from 0 to 1.
using Color = glm::vec4;

inline constexpr float kPi = 3.14159265358979f;

/// A colour from 8-bit components, alpha 1.
constexpr Color Color32(int r, int g, int b) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

/// Rotation from Euler angles in degrees, applied z, then x, then y (the usual order for a
/// y-up scene: roll, pitch, yaw).
Quaternion QuaternionFromEuler(const Vector3& degrees);
/// Euler angles in degrees (x, y, z) of a rotation, each in [0, 360).
Vector3 EulerFromQuaternion(const Quaternion& q);
