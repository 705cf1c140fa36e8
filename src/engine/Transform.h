#pragma once
// Placement of a scene object relative to its parent. World values are derived from the chain of
// parents on demand.
#include <glm/mat4x4.hpp>

#include "engine/Math.h"

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject* owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* sceneObject() const { return owner; }
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;

    const Vector3& localPosition() const { return localPos; }
    void SetLocalPosition(const Vector3& p) { localPos = p; }
    const Quaternion& localRotation() const { return localRot; }
    void SetLocalRotation(const Quaternion& q) { localRot = q; }
    Vector3 localEulerAngles() const { return EulerFromQuaternion(localRot); }
    void SetLocalEulerAngles(const Vector3& degrees) { localRot = QuaternionFromEuler(degrees); }
    const Vector3& localScale() const { return localScl; }
    void SetLocalScale(const Vector3& s) { localScl = s; }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    /// Product of the scales down the chain of parents (exact without rotated non-uniform scales).
    Vector3 lossyScale() const;

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

    /// Moves the object under a new parent (nullptr: the scene root), appended as its last child.
    /// With worldPositionStays the object keeps its world position, rotation and scale.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

  private:
    SceneObject* owner;
    Vector3 localPos{0.0f};
    Quaternion localRot{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScl{1.0f};
};
