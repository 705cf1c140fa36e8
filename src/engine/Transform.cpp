/*
 * Works out world placement from the chain of parents and keeps the results until they go stale. A
 * change only gives its own transform a new stamp; nothing is pushed to the children. When a
 * child's matrix is asked for, the request climbs to the top and each level compares its stamp and
 * its parent's worldId with those it last used. The const getters write these kept values, so a
 * tree must not be read from several threads at once.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Scene.h"
#include "engine/SceneObject.h"

Transform* Transform::parent() const {
    SceneObject* p = owner->parentObject;
    // Objects at the top of the scene have the hidden root as parent; to the game they have none.
    if (!p || !p->parentObject) return nullptr;
    return p->transform();
}

int Transform::childCount() const {
    return owner->childCount();
}
Transform* Transform::GetChild(int index) const {
    return owner->GetChild(index)->transform();
}

const glm::mat4& Transform::KeptLocal() const {
    if (localOf != stamp) {
        // Translation times rotation times scale: a point is scaled first, then turned, then
        // moved.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), localPos);
        m *= glm::mat4_cast(localRot);
        keptLocal = glm::scale(m, localScl);
        localOf = stamp;
    }
    return keptLocal;
}

const glm::mat4& Transform::KeptWorld() const {
    const Transform* p = parent();
    // The parent's first: asking for it brings its worldId up to date.
    const glm::mat4* above = p ? &p->KeptWorld() : nullptr;
    // If the parent takes a new stamp, its matrix is rebuilt under a new worldId, say 10 where
    // this one remembers 6, and so this one is rebuilt too. Stamps start at 1, so the initial 0
    // forces the first build.
    if (worldOf != stamp || worldParent != p || (p && worldParentId != p->worldId)) {
        keptWorld = above ? *above * KeptLocal() : KeptLocal();
        worldOf = stamp;
        worldParent = p;
        worldParentId = p ? p->worldId : 0;
        worldId = NextStamp();
    }
    return keptWorld;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    const glm::mat4& world = KeptWorld();
    if (inverseOf != worldId) {
        keptInverse = glm::inverse(world);
        inverseOf = worldId;
    }
    return keptInverse;
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    // An object's own rotation and scale do not move its origin, so the parent's matrix is enough.
    return p ? Vector3(p->KeptWorld() * glm::vec4(localPos, 1.0f)) : localPos;
}

void Transform::SetPosition(const Vector3& world) {
    const Transform* p = parent();
    localPos = p ? Vector3(p->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
    stamp = NextStamp();
}

void Transform::SetPosition(const Vector3& world, ParentPlacement& kept) {
    const Transform* p = parent();
    if (!p) {
        SetPosition(world);
        return;
    }
    int depth = 0;
    bool same = kept.depth >= 0;
    for (const Transform* a = p; a; a = a->parent(), ++depth) {
        // depth counts the parents already passed, so a seventh parent ends up here.
        if (depth >= ParentPlacement::kDepth) {
            // Too deep to keep: placed the plain way.
            kept.depth = -1;
            SetPosition(world);
            return;
        }
        // The depth test comes first, so slots beyond the kept chain are not compared. Kept
        // pointers are compared but never followed, so they may outlive their transforms.
        if (same && (depth >= kept.depth || kept.chain[depth] != a || kept.stamps[depth] != a->stamp))
            same = false;
    }
    // The second test catches a chain that matched all the way but ended sooner than the kept one.
    if (!same || depth != kept.depth) {
        kept.inverse = p->worldToLocalMatrix();
        int i = 0;
        for (const Transform* a = p; a; a = a->parent(), ++i) {
            kept.chain[i] = a;
            kept.stamps[i] = a->stamp;
        }
        kept.depth = depth;
    }
    localPos = Vector3(kept.inverse * glm::vec4(world, 1.0f));
    stamp = NextStamp();
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRot : localRot;
}

void Transform::SetRotation(const Quaternion& world) {
    const Transform* p = parent();
    // Normalized so that rounding does not build up over repeated calls.
    localRot = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
    stamp = NextStamp();
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScl : localScl;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(KeptWorld() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* target = newParent ? newParent->owner : owner->owningScene->root();
    // The walk starts at the target itself, so parenting an object to itself is caught too. A
    // cycle would cut the objects off from the scene's tree.
    for (SceneObject* p = target; p; p = p->parentObject)
        assert(p != owner && "cannot parent an object under itself");

    // Read before the move, while the old parents still define them.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    SceneObject* old = owner->parentObject;
    auto& siblings = old->childList;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == owner; });
    assert(it != siblings.end());
    // The list owns the object: erasing the entry without first moving the pointer out would
    // destroy it, and this transform with it.
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    target->childList.push_back(std::move(self));
    owner->parentObject = target;
    owner->owningScene->ObjectMoved();
    stamp = NextStamp();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Transform* p = parent();
        const Vector3 ps = p ? p->lossyScale() : Vector3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. A parent scale of 0 gives
        // 0 instead of a division by zero.
        SetLocalScale(Vector3(ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                              ps.z != 0 ? worldScale.z / ps.z : 0.0f));
    }
    owner->RefreshActive();
}
