#pragma once
// A pool of copies of one template component, for scene objects that appear in large numbers (the
// stitches, the shop cells). Copies are made once and then shown and hidden: a pooled object is in
// use while its scene object is active in the hierarchy, idle otherwise. The pool keeps every copy
// it made, in creation order; only a copy that someone else destroyed is dropped, the next time the
// pool walks its list (its address may be reused by a new object, which must not pass for ours).
//
//     pool = std::make_unique<ObjectPool<NodeGO>>(templateNode, 500);
//     pool->InitSync();                         // or: StartRoutine(pool->InitAsync());
//     NodeGO* node = pool->Instantiate(holder); // first idle copy, or a new one
//     pool->Dispose(node);                      // back under the pool parent, hidden
//
// InitAsync is a routine of the pool itself; the caller runs it as one of its own routines. It
// refers to the pool, so the pool must live at least as long as the component that runs it (keep
// the pool as a member of that component: the routine stops when the component is disabled or
// destroyed, and a stopped fill leaves the pool inited but never ready).
#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

template <class T>
class ObjectPool {
  public:
    /// A new, unfilled pool. Creates the pool parent "<template's object name>_pool" at the scene root.
    ObjectPool(T* _objectToPool, int _initSize);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    bool IsReady() const { return isReady; }

    /// Makes initPoolSize idle copies at once. Does nothing the second time.
    void InitSync();
    /// Makes one idle copy per frame, initPoolSize in all, and is ready on the step after the last.
    /// Ends at once if the pool was already filled or is being filled.
    Routine InitAsync();

    /// The first idle copy (a new one when every copy is in use), made a child of parent with local
    /// position 0, parent's local scale, no rotation, and activated.
    T* Instantiate(Transform* parent);
    /// The same, left under the pool parent with local position 0, scale 1, no rotation.
    T* Instantiate();

    /// false: the pool's own list of every copy. true: the copies in use, in pool order; that list
    /// belongs to the pool and is refilled by the next GetObjects(true).
    const std::vector<T*>& GetObjects(bool onlyReturnActive);

    /// Hides the object under the pool parent. A foreign object is logged and left alone; an object
    /// whose scene object was destroyed is ignored. Does nothing after OnQuitClean.
    void Dispose(T* pooledObject);
    /// Dispose of every copy, in use or not.
    void DisposeAll();
    /// DisposeAll, then stop returning objects (the app is going away).
    void OnQuitClean();

    SceneObject* PoolParent() const { return objectPoolParent; }

  private:
    T* AddCopy();
    T* TakeIdle();
    void ForgetDestroyed();
    void ReturnToPool(T* pooledObject);
    // Copy i still lives (its id is checked, not only its address).
    bool Alive(size_t i) const { return scene->IsAlive(pooledObjects[i], pooledIds[i]); }
    void Forget(size_t i);

    bool isInited = false;
    bool isReady = false;
    Ref<SceneObject> objectPoolParent;
    T* objectToPool = nullptr;
    std::vector<T*> pooledObjects;
    std::vector<uint32_t> pooledIds;  // the id of each copy, by the same index
    int initPoolSize = 0;
    bool isAppQuitting = false;

    Scene* scene = nullptr;         // the template's scene, which holds every copy
    std::vector<T*> activeObjects;  // the list GetObjects(true) hands out
};

template <class T>
ObjectPool<T>::ObjectPool(T* _objectToPool, int _initSize) {
    assert(_objectToPool && _objectToPool->sceneObject() && "ObjectPool needs a template on a scene object");
    isInited = false;
    scene = _objectToPool->sceneObject()->scene();
    objectPoolParent = scene->CreateObject(_objectToPool->sceneObject()->name + "_pool");
    objectToPool = _objectToPool;
    initPoolSize = _initSize;
    pooledObjects.reserve(static_cast<size_t>(std::max(0, _initSize)));
    pooledIds.reserve(static_cast<size_t>(std::max(0, _initSize)));
}

template <class T>
T* ObjectPool<T>::AddCopy() {
    SceneObject* copy = scene->Instantiate(*objectToPool->sceneObject(), objectPoolParent->transform());
    T* component = copy->GetComponent<T>();
    assert(component && "the pool's template lost its component in the copy");
    pooledObjects.push_back(component);
    pooledIds.push_back(component->instanceId());
    copy->SetActive(false);
    return component;
}

template <class T>
void ObjectPool<T>::InitSync() {
    if (isInited) return;
    isInited = true;
    for (int i = 0; i < initPoolSize; ++i) AddCopy();
    isReady = true;
}

template <class T>
Routine ObjectPool<T>::InitAsync() {
    if (isInited) co_return;
    isInited = true;
    for (int i = 0; i < initPoolSize; ++i) {
        AddCopy();
        co_await NextFrame();
    }
    isReady = true;
}

template <class T>
T* ObjectPool<T>::TakeIdle() {
    // A copy destroyed by someone else is dropped on the way.
    for (size_t i = 0; i < pooledObjects.size();) {
        T* candidate = pooledObjects[i];
        if (!Alive(i)) {
            Forget(i);
            continue;
        }
        if (!candidate->sceneObject()->activeInHierarchy()) return candidate;
        ++i;
    }
    return AddCopy();
}

template <class T>
void ObjectPool<T>::Forget(size_t i) {
    pooledObjects.erase(pooledObjects.begin() + static_cast<std::ptrdiff_t>(i));
    pooledIds.erase(pooledIds.begin() + static_cast<std::ptrdiff_t>(i));
}

template <class T>
void ObjectPool<T>::ForgetDestroyed() {
    size_t kept = 0;
    for (size_t i = 0; i < pooledObjects.size(); ++i) {
        if (!Alive(i)) continue;
        pooledObjects[kept] = pooledObjects[i];
        pooledIds[kept] = pooledIds[i];
        ++kept;
    }
    pooledObjects.erase(pooledObjects.begin() + static_cast<std::ptrdiff_t>(kept), pooledObjects.end());
    pooledIds.erase(pooledIds.begin() + static_cast<std::ptrdiff_t>(kept), pooledIds.end());
}

template <class T>
T* ObjectPool<T>::Instantiate(Transform* parent) {
    assert(parent && "ObjectPool::Instantiate(parent) needs a parent; use Instantiate() for the pool parent");
    T* taken = TakeIdle();
    Transform* t = taken->transform();
    t->SetParent(parent, true);
    t->SetLocalPosition(Vector3(0.0f));
    t->SetLocalScale(parent->localScale());
    t->SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    taken->sceneObject()->SetActive(true);
    return taken;
}

template <class T>
T* ObjectPool<T>::Instantiate() {
    T* taken = TakeIdle();
    Transform* t = taken->transform();
    if (t->parent() != objectPoolParent->transform()) t->SetParent(objectPoolParent->transform(), true);
    t->SetLocalPosition(Vector3(0.0f));
    t->SetLocalScale(Vector3(1.0f));
    t->SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    taken->sceneObject()->SetActive(true);
    return taken;
}

template <class T>
const std::vector<T*>& ObjectPool<T>::GetObjects(bool onlyReturnActive) {
    ForgetDestroyed();
    if (!onlyReturnActive) return pooledObjects;
    activeObjects.clear();
    for (T* p : pooledObjects)
        if (p->sceneObject()->activeInHierarchy()) activeObjects.push_back(p);
    return activeObjects;
}

template <class T>
void ObjectPool<T>::Dispose(T* pooledObject) {
    if (isAppQuitting) return;
    auto it = std::find(pooledObjects.begin(), pooledObjects.end(), pooledObject);
    if (it == pooledObjects.end()) {
        LogError("You are trying to dispose of a gameobject that isn't part of this object pool!");
        return;
    }
    // Destroyed elsewhere: nothing left to return, and nothing to remember.
    const auto index = static_cast<size_t>(it - pooledObjects.begin());
    if (!Alive(index)) {
        Forget(index);
        return;
    }
    ReturnToPool(pooledObject);
}

template <class T>
void ObjectPool<T>::ReturnToPool(T* pooledObject) {
    SceneObject* object = pooledObject->sceneObject();
    Transform* poolTransform = objectPoolParent ? objectPoolParent->transform() : nullptr;
    // An idle copy already under the pool parent keeps its place among the children.
    if (poolTransform && object->transform()->parent() != poolTransform)
        object->transform()->SetParent(poolTransform, true);
    object->SetActive(false);
}

template <class T>
void ObjectPool<T>::DisposeAll() {
    if (isAppQuitting) return;
    ForgetDestroyed();
    // By index: hiding a copy runs its disable hooks, which may take another copy from the pool.
    for (size_t i = 0; i < pooledObjects.size(); ++i) ReturnToPool(pooledObjects[i]);
}

template <class T>
void ObjectPool<T>::OnQuitClean() {
    DisposeAll();
    isAppQuitting = true;
}
