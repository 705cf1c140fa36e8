#pragma once
// The scene: the tree of objects, the frame loop and the schedulers that run routines, delayed calls
// and tweens. One scene is current at a time; the game's singletons look themselves up in it.
//
// A frame (Step) runs, in order: Start of new components, Update of every active component,
// routines, delayed calls, tweens, and finally the destruction of objects destroyed during the frame.
// StepStopped is a frame with game time stopped, for the time a full-screen ad covers the game.
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene being played (the last one made current; nullptr when none).
    static Scene* Current() { return current; }
    void MakeCurrent() { current = this; }

    /// A new active object at the end of parent's children (the scene root when parent is null).
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// A copy of a template object with its components and children, under parent (the root when
    /// null), keeping the template's local placement. The copy is active when the template is.
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
    /// Marks the object and its children for destruction at the end of the current frame (or at
    /// once, when called between frames by FlushDestroyed).
    void Destroy(SceneObject* object);
    /// Destroys marked objects now. Step calls it at the end of every frame.
    void FlushDestroyed();

    /// True while the object or component made with this id lives at this address. Ids are never
    /// reused, so a new object at a freed one's address does not pass for it. What is kept is a Ref
    /// (engine/Ref.h), which asks this.
    bool IsAlive(const void* objectOrComponent, uint32_t id) const;

    /// Changes whenever an object is created, copied, destroyed or moved to another parent, or gets a
    /// new component; never the same number for two scenes. What was found in the tree while it
    /// stays the same is still there, with the same components, in the same order.
    uint64_t treeVersion() const { return version; }
    /// Like treeVersion, but kept while objects only move between parents: it changes whenever an
    /// object is created, copied or destroyed or gets a new component. While it stays the same, the
    /// same objects and components are in the tree, perhaps in another order.
    uint64_t contentVersion() const { return contents; }

    SceneObject* root() { return rootObject.get(); }
    /// The first object of that name in depth-first order, active or not.
    SceneObject* Find(std::string_view name) const;
    /// The same, and whether it is the only object of that name.
    SceneObject* Find(std::string_view name, bool* onlyOne) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return rootObject->GetComponentInChildren<T>(includeInactive);
    }
    void ForEachObject(const std::function<void(SceneObject&)>& visit) const;

    /// One frame of dt seconds of game time.
    void Step(float dt);
    /// A frame in which game time stands still, as a phone suspends the game under a full-screen
    /// ad: no Start, Update, routine, delayed call or tween runs and Time::time stays where it is;
    /// only the frame count moves on and what was destroyed since the last frame goes.
    void StepStopped();

    /// A finger went down on / was lifted from an object. The components hear it only while the
    /// object is active in the scene.
    void FingerDown(SceneObject* object);
    void FingerUp(SceneObject* object);
    /// The platform's notice that the window or page lost or regained the focus, passed to every
    /// component of the scene in depth-first order. Backends send it; game components decide what
    /// it means.
    void ApplicationFocus(bool hasFocus);
    /// The platform's notice that the game is being closed, before what it saves on closing is
    /// written; passed to every component in the same order.
    void ApplicationQuit();

    /// Components visited by the frame's updates: enabled, with an Update, not asleep.
    size_t updatingCount() const { return updateList.size(); }

    RoutineScheduler& routines() { return routineScheduler; }
    TweenManager& tweens() { return tweenManager; }

    // Delayed calls (Component::Invoke) -------------------------------------------------------
    void AddInvoke(Component* owner, std::string_view method, float delay);
    void CancelInvokes(const Component* owner, std::string_view method, bool all);
    bool HasInvoke(const Component* owner, std::string_view method) const;

    /// Components whose Start has not run yet.
    void QueueStart(Component* component) { pendingStart.push_back(component); }

  private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void TickInvokes();
    void TearDown(SceneObject* object);
    void TreeChanged() { version = contents = ++lastVersion; }
    void ObjectMoved() { version = ++lastVersion; }
    // Ids are 32 bits, so that a handle stays small: one run would have to make four billion
    // objects and components before one came back.
    template <class T>
    void RegisterAlive(T* p) {
        assert(lastInstanceId != UINT32_MAX && "instance ids ran out");
        p->id = ++lastInstanceId;
        alive[p] = p->id;
    }
    void UnregisterAlive(const void* p) { alive.erase(p); }
    // Whether anything lives at this address: the scene's own question about what it holds, never
    // asked of something kept.
    bool Holds(const void* p) const { return alive.count(p) != 0; }
    void RegisterComponent(Component* c) { c->updateOrder = ++lastUpdateOrder; }
    void ForgetComponent(Component* c);
    // The frame's updates hold the enabled components with an Update that are not asleep, in the
    // order the components were made.
    void JoinUpdates(Component* c);
    void LeaveUpdates(Component* c);
    size_t UpdatePlace(uint64_t order) const;

    struct InvokeEntry {
        Component* owner;
        std::string method;
        double due;
        int frame;
        bool cancelled;
    };

    std::unique_ptr<SceneObject> rootObject;
    std::vector<Component*> updateList;
    std::vector<Component*> pendingStart;
    std::vector<SceneObject*> destroyQueue;
    std::vector<InvokeEntry> invokes;
    std::unordered_map<const void*, uint32_t> alive;  // address -> id of what lives there
    static inline uint32_t lastInstanceId = 0;
    RoutineScheduler routineScheduler;
    TweenManager tweenManager;
    bool updateListChanged = false;
    uint64_t lastUpdateOrder = 0;
    bool tearingDown = false;
    uint64_t version = 0;
    uint64_t contents = 0;

    static Scene* current;
    static uint64_t lastVersion;
};
