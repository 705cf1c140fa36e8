#pragma once
// Components are the game's behaviours, attached to scene objects. The scene calls their lifecycle
// hooks:
//   Awake       once, when the component first exists on an object that is active in the scene
//   OnEnable    each time it becomes enabled and its object active in the scene
//   OnDisable   each time that stops being true (also just before it is destroyed); its routines stop
//               and its bus subscriptions (subs) are released
//   Start       once, before its first Update
//   Update      every frame while enabled and active
//   OnDestroy   once, when its object is destroyed at the end of a frame
//   OnFingerDown / OnFingerUp   a finger went down on / was lifted from the object's collider
//   OnApplicationFocus          the window or page lost or regained the focus (every component
//                               hears it, enabled or not, active or not)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "engine/BusSubscriptions.h"
#include "engine/Routine.h"

class SceneObject;
class Transform;
class Scene;

/// Maps the objects and components of a template to those of its copy, so that a copied component
/// can point at the copy's own children instead of the template's.
class CloneMap {
  public:
    void Add(const void* original, void* copy) { map[original] = copy; }
    template <class T>
    T* Remap(T* original) const {
        auto it = map.find(original);
        return it == map.end() ? original : static_cast<T*>(it->second);
    }

  private:
    std::unordered_map<const void*, void*> map;
};

class Component {
  public:
    virtual ~Component();

    SceneObject* sceneObject() const { return owner; }
    Transform* transform() const;
    Scene* scene() const;
    /// The id the scene gave this component when it was added; never reused (see engine/Ref.h).
    uint32_t instanceId() const { return id; }
    const std::string& name() const;

    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    /// Enabled and its object active in the scene.
    bool isActiveAndEnabled() const { return enableCalled; }

    // Routines ------------------------------------------------------------------------------------
    RoutineHandle StartRoutine(Routine routine);
    /// Stops the routine and clears the handle. Stopping an ended routine does nothing.
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Delayed calls of an own operation by name, dispatched through ReceiveMessage ----------------
    void Invoke(std::string_view method, float delaySeconds);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    /// Calls the operation `method` of this component (delayed calls and animation events). Returns
    /// false when the component has no operation of that name.
    virtual bool ReceiveMessage(std::string_view method) { return false; }

    // Lifecycle hooks -------------------------------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    virtual void OnFingerDown() {}
    virtual void OnFingerUp() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationQuit() {}

    /// Whether the class has an Update of its own; only those are visited every frame.
    virtual bool HasUpdate() const { return true; }

    /// A copy of this component's settings, for copying a template object.
    virtual std::unique_ptr<Component> Clone() const = 0;
    /// After a copy: point references to the template's own objects at the copy's.
    virtual void RemapReferences(const CloneMap& map) {}

    /// Called with every component that is about to be freed (the bus drops its handlers).
    using ReleaseHook = void (*)(const void* component);
    static void SetReleaseHook(ReleaseHook hook);

  protected:
    Component() = default;

    /// The component's bus subscriptions: added in OnEnable, released after OnDisable.
    BusSubscriptions subs;
    /// A component with nothing to do until something asks it for more leaves the frame's updates
    /// (it costs nothing while it sleeps) and comes back, at its old place in the order, when woken.
    void SleepUpdates();
    void WakeUpdates();
    bool updatesSleeping() const { return sleeping; }

    // A copy takes the settings of a component, never its place in a scene.
    Component(const Component& other) : enabledFlag(other.enabledFlag) {}
    Component& operator=(const Component&) = delete;

  private:
    friend class SceneObject;
    friend class Scene;
    template <class T>
    friend T* ComponentCast(Component* component);

    /// The number of the component's own class (1, 2, ...: the order in which classes were first
    /// asked about), found once.
    uint32_t CastClass() const { return castClass ? castClass : (castClass = NumberOwnClass()); }
    uint32_t NumberOwnClass() const;

    SceneObject* owner = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;
    bool destroyed = false;
    bool sleeping = false;
    bool inUpdates = false;
    /// Place in the frame's updates: the order in which components were made.
    uint64_t updateOrder = 0;
    uint32_t id = 0;
    mutable uint32_t castClass = 0;
    static ReleaseHook releaseHook;
};

/// dynamic_cast<T*>(component) (null in, null out), with the answer kept for each class of
/// component: a dynamic_cast that fails compares the classes' names, and the scene is asked for its
/// components by kind many times a frame.
template <class T>
T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    // By class number: 0 not asked yet, 1 a T, 2 not a T. Classes beyond the table are cast.
    static uint8_t known[256];
    const uint32_t k = component->CastClass();
    if (k >= sizeof known) return dynamic_cast<T*>(component);
    if (known[k] == 2) return nullptr;
    T* cast = dynamic_cast<T*>(component);
    known[k] = cast ? 1 : 2;
    return cast;
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<T>(const_cast<Component*>(component));
}

/// Base of every concrete component: provides the copy used by templates.
template <class T>
class ComponentBase : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<T>(static_cast<const T&>(*this));
        } else {
            return nullptr;
        }
    }
    bool HasUpdate() const override { return !std::is_same_v<decltype(&T::Update), void (Component::*)()>; }
};
