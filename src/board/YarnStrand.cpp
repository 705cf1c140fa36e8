/*
 * Keeps a unit cylinder stretched between two moving ends. Each Update calls Follow unless the
 * renderer found in Awake is disabled; Follow recomputes the whole placement from the ends, so no
 * state carries over.
 */
#include "board/YarnStrand.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// The turn that takes the unit vector a onto the unit vector b.
Quaternion FromToRotation(const Vector3& a, const Vector3& b) {
    const float d = glm::dot(a, b);
    // Near d = -1 both 1 + d and the cross product vanish, leaving nothing to normalize below.
    if (d < -0.9999f) {
        // Opposite: half a turn about any axis across a.
        Vector3 axis = glm::cross(Vector3(1.0f, 0.0f, 0.0f), a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vector3(0.0f, 0.0f, 1.0f), a);
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    const Vector3 c = glm::cross(a, b);
    // Normalizing (1 + cos, sin * axis) halves the angle: at 90 degrees, (1, 1) becomes (0.707,
    // 0.707), the cosine and sine of 45.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

}  // namespace

void YarnStrand::Awake() {
    renderer = sceneObject()->GetComponent<MeshRenderer>();
}

void YarnStrand::Update() {
    // A hidden strand is not worth placing.
    if (renderer && !renderer->enabled()) return;
    Follow();
}

void YarnStrand::RemapReferences(const CloneMap& map) {
    from = map.Remap(from);
    to = map.Remap(to);
}

void YarnStrand::Follow() {
    if (!from || !to) return;
    Transform* self = transform();
    Transform* parent = self->parent();
    Vector3 a = from->position() + fromOffset;
    Vector3 b = to->position() + toOffset;
    if (parent) {
        a = parent->InverseTransformPoint(a);
        b = parent->InverseTransformPoint(b);
    }
    const Vector3 span = b - a;
    const float length = glm::length(span);
    self->SetLocalPosition((a + b) * 0.5f);
    // Ends that coincide give no direction to divide by, so the strand is flattened and keeps its
    // last rotation.
    if (length < 1e-5f) {
        self->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
        return;
    }
    self->SetLocalRotation(FromToRotation(Vector3(0.0f, 1.0f, 0.0f), span / length));
    self->SetLocalScale(Vector3(1.0f, length, 1.0f));
}
