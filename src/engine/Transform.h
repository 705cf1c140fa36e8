#pragma once
// Placement of a scene object relative to its parent. World values are derived from the chain of
// parents on demand.
#include <cstdint>
#include <glm/mat4x4.hpp>

#include "engine/Math.h"

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject* owner) : owner(owner), stamp(NextStamp()) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* sceneObject() const { return owner; }
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;

    const Vector3& localPosition() const { return localPos; }
    void SetLocalPosition(const Vector3& p) {
        localPos = p;
        stamp = NextStamp();
    }
    const Quaternion& localRotation() const { return localRot; }
    void SetLocalRotation(const Quaternion& q) {
        localRot = q;
        stamp = NextStamp();
    }
    Vector3 localEulerAngles() const { return EulerFromQuaternion(localRot); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }
    const Vector3& localScale() const { return localScl; }
    void SetLocalScale(const Vector3& s) {
        localScl = s;
        stamp = NextStamp();
    }

    Vector3 position() const;
    void SetPosition(const Vector3& world);

    /// What SetPosition needs of the chain of parents (the inverse of their placement), kept by a
    /// caller that places one object again and again (a tween's flight) and used again while every
    /// parent is the same one, unchanged since. The result is the same as SetPosition's to the bit.
    struct ParentPlacement {
        static constexpr int kDepth = 6;
        const Transform* chain[kDepth] = {};
        uint64_t stamps[kDepth] = {};
        int depth = -1;  // -1: nothing kept
        glm::mat4 inverse{1.0f};
    };
    void SetPosition(const Vector3& world, ParentPlacement& kept);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    /// Product of the scales down the chain of parents (exact without rotated non-uniform scales).
    Vector3 lossyScale() const;

    glm::mat4 localMatrix() const { return KeptLocal(); }
    glm::mat4 localToWorldMatrix() const { return KeptWorld(); }
    /// The inverse of localToWorldMatrix.
    glm::mat4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

    /// Moves the object under a new parent (nullptr: the scene root), appended as its last child.
    /// With worldPositionStays the object keeps its world position, rotation and scale.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

  private:
    // Every change of a placement takes a number never used before (also by another transform made
    // where a gone one was), so that a kept ParentPlacement can tell whether a parent changed.
    static uint64_t NextStamp() { return ++lastStamp; }
    inline static uint64_t lastStamp = 0;

    // The matrices are worked out when asked for and kept until what they came from changes: the
    // local one while the stamp stays, the world one while the stamp, the parent and the parent's
    // world matrix stay. Kept or worked out again, the numbers are the same to the bit.
    const glm::mat4& KeptLocal() const;
    const glm::mat4& KeptWorld() const;

    SceneObject* owner;
    uint64_t stamp;
    Vector3 localPos{0.0f};
    Quaternion localRot{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScl{1.0f};

    mutable uint64_t localOf = 0;  // the stamp keptLocal was worked out at (0: never)
    mutable glm::mat4 keptLocal{1.0f};
    mutable uint64_t worldOf = 0;  // the stamp keptWorld was worked out at (0: never)
    mutable const Transform* worldParent = nullptr;
    mutable uint64_t worldParentId = 0;  // the parent's worldId then
    // A number never used before each time keptWorld is worked out again.
    mutable uint64_t worldId = 0;
    mutable glm::mat4 keptWorld{1.0f};
    mutable uint64_t inverseOf = 0;  // the worldId keptInverse belongs to (0: never)
    mutable glm::mat4 keptInverse{1.0f};
};
