#pragma once
// A handle to a scene object, component or transform that cannot be fooled by a reused address: it
// keeps the target's address, the id the scene gave it when it was made (ids are never reused) and
// the scene. Get() is the target while it lives, else null, also when a new object has since been
// made at the same address. What is kept across frames or across a co_await is a Ref, never a raw
// pointer; a Ref must not outlive its scene.
//
// A Ref reads like the pointer it replaces: it converts to the target or null, so `if (hand)`,
// `hand->SetActive(false)` and passing it where a pointer is taken each check first. A transform is
// alive while its object is.
//
//     Ref<SceneObject> walker(leavingModel);
//     co_await NextFrame();
//     if (SceneObject* w = walker.Get()) ...
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

class Scene;

// What every handle keeps, untyped and out of line, so that setting or reading a handle costs one
// call where it is written.
class RefTarget {
  public:
    uint32_t instanceId() const { return id; }

  protected:
    // Each also takes null, which unbinds.
    void Bind(const SceneObject* object);
    void Bind(const Component* component);
    /// The object or component bound last while it lives, else null.
    void* Target() const;
    const void* Address() const { return address; }

  private:
    const void* address = nullptr;
    const Scene* owner = nullptr;
    uint32_t id = 0;
};

template <class T>
class Ref : public RefTarget {
    // A transform lives as long as its object; its handle is one to the object.
    static constexpr bool kTransform = std::is_same_v<T, Transform>;

  public:
    Ref() = default;
    Ref(std::nullptr_t) {}           // NOLINT: as a pointer is set to null
    Ref(T* target) { Set(target); }  // NOLINT: a pointer becomes a handle where one is kept
    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }

    /// The target while it lives, else null.
    T* Get() const {
        if constexpr (kTransform) {
            auto* object = static_cast<SceneObject*>(Target());
            return object ? object->transform() : nullptr;
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            return static_cast<T*>(Target());
        } else {
            return static_cast<T*>(static_cast<Component*>(Target()));
        }
    }
    operator T*() const { return Get(); }  // NOLINT: reads as the pointer it replaces
    bool IsAlive() const { return Target() != nullptr; }
    T* operator->() const {
        T* target = Get();
        assert(target && "Ref used after its target was destroyed");
        return target;
    }
    T& operator*() const { return *operator->(); }
    /// The same target (alive or not); `other` is a live pointer.
    bool Is(const T* other) const {
        return other && Key(other) == Address() && Ref(const_cast<T*>(other)).instanceId() == instanceId();
    }

    /// After a copy of a template object: a handle to something the template owns now names the
    /// copy's counterpart; any other keeps its target.
    void Remap(const CloneMap& map) {
        if constexpr (kTransform) {
            auto* object = static_cast<SceneObject*>(Target());
            if (!object) return;
            if (SceneObject* copy = map.Remap(object); copy != object) Set(copy->transform());
        } else {
            T* typed = Get();
            if (!typed) return;
            if (T* copy = map.Remap(typed); copy != typed) Set(copy);
        }
    }

  private:
    static const void* Key(const T* target) {
        if constexpr (kTransform)
            return target->sceneObject();
        else if constexpr (std::is_same_v<T, SceneObject>)
            return target;
        else
            return static_cast<const Component*>(target);
    }
    void Set(T* target) {
        if constexpr (kTransform)
            Bind(target ? target->sceneObject() : nullptr);
        else
            Bind(target);
    }
};
