#pragma once
// A handle to a scene object or component that cannot be fooled by a reused address: it keeps the
// target's address, the id the scene gave it when it was made, and the scene. Get() is the target
// while it lives, else null, also when a new object has since been made at the same address.
// What is kept across frames or across a co_await is a Ref, not a raw pointer. A Ref must not
// outlive its scene.
//
//     Ref<SceneObject> walker(leavingModel);
//     co_await NextFrame();
//     if (SceneObject* w = walker.Get()) ...
#include <cassert>
#include <cstdint>

#include "engine/Scene.h"

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* target) {  // NOLINT: a pointer becomes a handle where one is kept
        if (!target) return;
        owner = target->scene();
        ptr = target;
        id = owner ? owner->InstanceId(target) : 0;
    }

    /// The target while it lives, else null.
    T* Get() const { return ptr && owner && owner->IsAlive(ptr, id) ? ptr : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T* operator->() const {
        T* target = Get();
        assert(target && "Ref used after its target was destroyed");
        return target;
    }
    /// The same target (alive or not): the address and the id match.
    bool Is(const T* other) const { return other && other == ptr && owner && owner->InstanceId(other) == id; }
    uint64_t instanceId() const { return id; }

  private:
    T* ptr = nullptr;
    uint64_t id = 0;
    const Scene* owner = nullptr;
};
