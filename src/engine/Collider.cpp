/*
 * Intersects a ray with a box by narrowing the ray's parameter range against each pair of faces in
 * local space.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

float BoxCollider::Raycast(const Vector3& origin, const Vector3& direction) const {
    const glm::mat4 toLocal = transform()->worldToLocalMatrix();
    const Vector3 o = Vector3(toLocal * glm::vec4(origin, 1.0f));
    const Vector3 d = Vector3(toLocal * glm::vec4(direction, 0.0f));
    const Vector3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float tNear = -1e30f, tFar = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces can't be divided by d; it misses unless it starts between
        // them.
        if (std::fabs(d[i]) < 1e-9f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // From z = 5 along -z, a unit box at the origin gives 4.5 and 5.5.
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar || tFar < 0) return -1.0f;
    }
    // Local parameter equals world parameter: the direction was transformed, not normalised.
    return tNear >= 0 ? tNear : tFar;
}
