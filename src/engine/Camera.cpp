/*
 * Builds view and projection matrices from the camera object's pose and the current screen size,
 * and uses them to map world points to the screen and screen points back to rays. Both directions
 * use the same two matrices, built afresh on each call, so no cached matrix can go stale when the
 * camera moves.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

Camera* Camera::main() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<Camera>() : nullptr;
}

glm::mat4 Camera::viewMatrix() const {
    // Only position and rotation go in: a scale here would carry over into the view and resize
    // everything seen.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // fieldOfView is the reference screen's: a taller shape keeps its horizontal framing, a wider one
    // its vertical framing.
    const float referenceAspect = Screen::referenceWidth / Screen::referenceHeight;
    // With a reference aspect of 0.5, an aspect of 0.4 widens the tangent by 1.25, so 60 degrees
    // becomes about 71.6; an aspect of 0.5 or more leaves the angle alone.
    const float halfHeight =
        std::tan(glm::radians(fieldOfView) * 0.5f) * std::max(1.0f, referenceAspect / aspect);
    return glm::perspective(2.0f * std::atan(halfHeight), aspect, nearClip, farClip);
}

Vector2 Camera::ReferenceViewToScreen(const Vector2& reference) {
    // At three quarters of the reference height, a point 100 above the middle lands 75 above it;
    // taller screens keep the offset unchanged.
    const float scale = std::min(1.0f, Screen::height() / Screen::referenceHeight);
    const Vector2 middle(Screen::referenceWidth * 0.5f, Screen::referenceHeight * 0.5f);
    return Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f) + (reference - middle) * scale;
}

glm::mat4 Camera::projectionMatrix() const {
    return projectionMatrix(Screen::width() / Screen::height());
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // A point in the camera's own plane has no projection and yields zero. Points behind still get
    // an x and y, so callers must check that z is positive.
    if (clip.w == 0.0f) return Vector3(0.0f);
    const Vector3 ndc = Vector3(clip) / clip.w;
    return Vector3((ndc.x * 0.5f + 0.5f) * Screen::width(), (ndc.y * 0.5f + 0.5f) * Screen::height(),
                   -view.z);
}

void Camera::ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const {
    const glm::mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
    const float nx = screen.x / Screen::width() * 2.0f - 1.0f;
    const float ny = screen.y / Screen::height() * 2.0f - 1.0f;
    glm::vec4 nearPoint = inv * glm::vec4(nx, ny, -1.0f, 1.0f);
    glm::vec4 farPoint = inv * glm::vec4(nx, ny, 1.0f, 1.0f);
    // The inverse projection leaves a w other than 1, so both points need the divide before they
    // can be subtracted.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    origin = Vector3(nearPoint);
    direction = glm::normalize(Vector3(farPoint) - Vector3(nearPoint));
}
