#pragma once
// A perspective camera looking down its object's -z axis. Screen coordinates are those of the
// portrait reference screen: x to the right, y up, from the bottom-left corner.
#include <glm/mat4x4.hpp>

#include "engine/Component.h"
#include "engine/Math.h"

class Camera : public ComponentBase<Camera> {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.05f;
    float farClip = 100.0f;
    Color backgroundColor{0.95f, 0.88f, 0.82f, 1.0f};

    /// The first camera of the current scene.
    static Camera* main();

    glm::mat4 viewMatrix() const;
    /// The projection for a view of this width / height: fieldOfView is the vertical angle on the
    /// reference screen. A taller shape keeps the reference's horizontal framing and shows more
    /// above and below; a shorter one (a tablet) keeps its vertical framing and shows more at the
    /// sides, so nothing of the reference view is lost on any shape.
    glm::mat4 projectionMatrix(float aspect) const;
    /// Where a point of the reference screen's view is on the current screen: the same place on
    /// the reference screen, further from the middle on a shorter one.
    static Vector2 ReferenceViewToScreen(const Vector2& reference);
    /// The projection for the current screen (Screen.h).
    glm::mat4 projectionMatrix() const;
    /// (x, y) on the reference screen and z = distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// A ray through a point of the reference screen: origin and unit direction.
    void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const;
};
