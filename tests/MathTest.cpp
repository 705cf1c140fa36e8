/*
 * Checks two engine math helpers: Euler angles must survive a trip through a quaternion as a
 * rotation, though not as the same numbers, and byte colour channels must become fractions of 255.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"

TEST(Math, EulerRoundTripsThroughQuaternion) {
    const Vector3 cases[] = {{0, 0, 0}, {190, 90, 0}, {30, 45, 60}, {0, 270, 10}, {350, 5, 180}};
    for (const Vector3& e : cases) {
        const Quaternion q = QuaternionFromEuler(e);
        const Quaternion back = QuaternionFromEuler(EulerFromQuaternion(q));
        // Same rotation (q and -q are the same rotation).
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, Color32DividesBy255) {
    // Three channels are passed, so this also pins the default alpha as fully opaque.
    const Color c = Color32(255, 57, 0);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 57 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}
