#pragma once
// A box a finger can hit, in the object's local space.
#include "engine/Component.h"
#include "engine/Math.h"

class BoxCollider : public ComponentBase<BoxCollider> {
  public:
    Vector3 center{0.0f};
    Vector3 size{1.0f};

    /// Distance along the ray to the box, or a negative value when the ray misses.
    float Raycast(const Vector3& origin, const Vector3& direction) const;
};
