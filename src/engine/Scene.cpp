/*
 * Builds, runs and takes down a tree of objects. Step drives a frame: callbacks run through
 * component lists and schedulers, while Destroy only queues an object and FlushDestroyed later
 * runs TearDown and frees it. The alive table, keyed by address, decides whether a pointer still
 * counts. The update list stays sorted by updateOrder, which is how Step finds its place again
 * when a callback changes the list. Callbacks may add to or cancel from the lists being walked, so
 * the loops use indices, marks and counts taken beforehand.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"
#include "engine/Time.h"

Scene* Scene::current = nullptr;
uint64_t Scene::lastVersion = 0;

namespace {
// Taken off a delayed call's due time, so that a sum of frame times falling a hair short of the
// delay does not cost a whole extra frame.
constexpr double kTimeEpsilon = 1e-6;
}

// The root has no parent to take its state from, so its active flag is set by hand. Only the first
// scene makes itself current; a later one becomes so through MakeCurrent or a step.
Scene::Scene() {
    rootObject.reset(new SceneObject(this, "<root>"));
    rootObject->activeInHierarchyFlag = true;
    RegisterAlive(rootObject.get());
    TreeChanged();
    if (!current) current = this;
}

Scene::~Scene() {
    tearingDown = true;
    routineScheduler.Clear();
    tweenManager.KillAll();
    // Tell every component it goes, then free the tree.
    for (size_t i = 0; i < rootObject->childList.size(); ++i) TearDown(rootObject->childList[i].get());
    rootObject.reset();
    if (current == this) current = nullptr;
}

// The address is only a key here and is never followed, so a pointer to something already freed
// may be asked about.
bool Scene::IsAlive(const void* objectOrComponent, uint32_t id) const {
    auto it = alive.find(objectOrComponent);
    return it != alive.end() && it->second == id;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    SceneObject* parentObject = parent ? parent->sceneObject() : rootObject.get();
    auto object = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    SceneObject* raw = object.get();
    raw->parentObject = parentObject;
    parentObject->childList.push_back(std::move(object));
    RegisterAlive(raw);
    TreeChanged();
    raw->RefreshActive();
    return raw;
}

namespace {

struct CopyContext {
    CloneMap map;
    std::vector<Component*> copies;
};

}  // namespace

// Works in two passes: copyTree builds the whole copy and records each original with its
// counterpart, then the references are remapped. Joining the tree and RefreshActive come last. The
// recorded addresses hold because moving a unique_ptr does not move the object it owns.
SceneObject* Scene::Instantiate(const SceneObject& original, Transform* parent) {
    CopyContext context;
    // Copies are built detached and inactive, so no hook runs before every reference is remapped.
    std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copyTree =
        [&](const SceneObject& from) -> std::unique_ptr<SceneObject> {
        auto copy = std::unique_ptr<SceneObject>(new SceneObject(this, from.name));
        copy->activeSelfFlag = from.activeSelfFlag;
        copy->xform.SetLocalPosition(from.xform.localPosition());
        copy->xform.SetLocalRotation(from.xform.localRotation());
        copy->xform.SetLocalScale(from.xform.localScale());
        context.map.Add(&from, copy.get());
        // The transform has an address of its own, so a reference to it needs its own entry in the
        // map.
        context.map.Add(&from.xform, &copy->xform);
        RegisterAlive(copy.get());
        for (const auto& component : from.componentList) {
            std::unique_ptr<Component> clone = component->Clone();
            if (!clone) {
                LogError("A component of '" + from.name + "' cannot be copied; the copy goes without it");
                continue;
            }
            clone->owner = copy.get();
            context.map.Add(component.get(), clone.get());
            context.copies.push_back(clone.get());
            RegisterAlive(clone.get());
            RegisterComponent(clone.get());
            copy->componentList.push_back(std::move(clone));
        }
        for (const auto& child : from.childList) {
            auto childCopy = copyTree(*child);
            childCopy->parentObject = copy.get();
            copy->childList.push_back(std::move(childCopy));
        }
        return copy;
    };

    std::unique_ptr<SceneObject> copy = copyTree(original);
    // Waits for the complete map: a component on the parent may refer to a child that is copied
    // after it.
    for (Component* c : context.copies) c->RemapReferences(context.map);

    SceneObject* parentObject = parent ? parent->sceneObject() : rootObject.get();
    SceneObject* raw = copy.get();
    raw->parentObject = parentObject;
    parentObject->childList.push_back(std::move(copy));
    TreeChanged();
    raw->RefreshActive();
    return raw;
}

// Null, the root, an object no longer held and one already marked are ignored. Holds comes before
// destroyPending because the flag can be read only while the object exists.
void Scene::Destroy(SceneObject* object) {
    if (!object || object == rootObject.get() || !Holds(object) || object->destroyPending) return;
    object->destroyPending = true;
    destroyQueue.push_back(object);
}

// Runs the hooks and cuts every tie to the subtree but frees nothing; the caller does that
// afterwards.
void Scene::TearDown(SceneObject* object) {
    // Hooks first, for the whole subtree, while every object still exists.
    if (object->activeInHierarchyFlag) {
        object->activeInHierarchyFlag = false;
        object->DeactivateComponents();
    }
    for (auto& component : object->componentList) {
        Component* c = component.get();
        if (c->destroyed) continue;
        // Set before the hook, so that JoinUpdates refuses the component from here on and a nested
        // teardown skips it.
        c->destroyed = true;
        if (c->awoken) c->OnDestroy();
        // The cleanup follows OnDestroy, so that routines, delayed calls and tweens the hook
        // itself starts for this component go too.
        routineScheduler.StopAll(c);
        CancelInvokes(c, {}, true);
        tweenManager.KillOwner(c);
        ForgetComponent(c);
        UnregisterAlive(c);
    }
    // These tweens may belong to components of other objects, which KillOwner above does not
    // reach.
    tweenManager.KillTarget(object->transform());
    for (size_t i = 0; i < object->childList.size(); ++i) TearDown(object->childList[i].get());
    UnregisterAlive(object);
    TreeChanged();
}

void Scene::FlushDestroyed() {
    while (!destroyQueue.empty()) {
        // Hooks may call Destroy while the batch is walked; those objects enter the emptied queue
        // and the outer loop takes them in the same flush.
        std::vector<SceneObject*> batch;
        batch.swap(destroyQueue);
        for (SceneObject* object : batch) {
            if (!Holds(object)) continue;
            // With a parent and its child both marked, the parent's teardown covers both. If the
            // child comes first it is skipped here; if the parent comes first, the child is no
            // longer held when its turn comes.
            bool ancestorGoes = false;
            for (SceneObject* p = object->parentObject; p; p = p->parentObject)
                if (p->destroyPending) ancestorGoes = true;
            if (ancestorGoes) continue;
            TearDown(object);
            SceneObject* parent = object->parentObject;
            auto& siblings = parent->childList;
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [object](const auto& c) { return c.get() == object; });
            // Erasing the owning pointer frees the object and its subtree. The place is looked up
            // after the hooks, which may have changed the siblings.
            if (it != siblings.end()) siblings.erase(it);
        }
    }
}

// Binary search for the first component whose order is not below the given one. With orders 2, 5
// and 9, asking for 5 gives 1, for 6 gives 2 and for 10 gives 3, the end.
size_t Scene::UpdatePlace(uint64_t order) const {
    auto it = std::lower_bound(updateList.begin(), updateList.end(), order,
                               [](const Component* c, uint64_t o) { return c->updateOrder < o; });
    return static_cast<size_t>(it - updateList.begin());
}

// Joining twice does nothing. A component that left and returns gets its old place back, since its
// updateOrder does not change.
void Scene::JoinUpdates(Component* c) {
    if (c->inUpdates || c->sleeping || c->destroyed || !c->HasUpdate()) return;
    c->inUpdates = true;
    updateList.insert(updateList.begin() + static_cast<std::ptrdiff_t>(UpdatePlace(c->updateOrder)), c);
    updateListChanged = true;
}

void Scene::LeaveUpdates(Component* c) {
    if (!c->inUpdates) return;
    c->inUpdates = false;
    const size_t place = UpdatePlace(c->updateOrder);
    assert(place < updateList.size() && updateList[place] == c);
    updateList.erase(updateList.begin() + static_cast<std::ptrdiff_t>(place));
    updateListChanged = true;
}

void Scene::ForgetComponent(Component* c) {
    LeaveUpdates(c);
    // Blanked rather than erased, because Step may be walking this list by index; it skips null
    // entries.
    std::replace(pendingStart.begin(), pendingStart.end(), c, static_cast<Component*>(nullptr));
}

SceneObject* Scene::Find(std::string_view name) const {
    return Find(name, nullptr);
}

// Without onlyOne the walk ends at the first match; with it, at the second. No match also sets
// onlyOne to false. The root's own name is not considered.
SceneObject* Scene::Find(std::string_view name, bool* onlyOne) const {
    std::vector<const SceneObject*> stack{rootObject.get()};
    const SceneObject* first = nullptr;
    // Depth first, children in order; asked whether it is the only one, the walk goes on.
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o != rootObject.get() && o->name == name) {
            if (first) {
                *onlyOne = false;
                return const_cast<SceneObject*>(first);
            }
            first = o;
            if (!onlyOne) break;
        }
        // Pushed last to first, so that the first child is popped next and its whole subtree comes
        // before its siblings.
        for (size_t i = o->childList.size(); i-- > 0;) stack.push_back(o->childList[i].get());
    }
    if (onlyOne) *onlyOne = first != nullptr;
    return const_cast<SceneObject*>(first);
}

void Scene::ForEachObject(const std::function<void(SceneObject&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        visit(o);
        for (size_t i = 0; i < o.childList.size(); ++i) walk(*o.childList[i]);
    };
    for (size_t i = 0; i < rootObject->childList.size(); ++i) walk(*rootObject->childList[i]);
}

void Scene::Step(float dt) {
    MakeCurrent();
    Time::deltaTime = dt;
    Time::inFrame = true;

    // Components queued by a Start lie beyond this count and wait for the next frame; the erase
    // below removes only the entries walked.
    const size_t starting = pendingStart.size();
    for (size_t i = 0; i < starting; ++i) {
        Component* c = pendingStart[i];
        if (!c || c->started || !c->enableCalled) continue;
        // Set before the call, so that a second entry for the same component does not start it
        // again.
        c->started = true;
        c->Start();
    }
    pendingStart.erase(pendingStart.begin(), pendingStart.begin() + static_cast<std::ptrdiff_t>(starting));

    // Components made during the updates wait for the next frame. An update may change the list
    // (a component enabled, disabled, asleep or woken): the walk then goes on after the place of
    // the one just updated, so each is visited at most once and in order.
    const uint64_t madeBefore = lastUpdateOrder;
    for (size_t i = 0; i < updateList.size();) {
        Component* c = updateList[i];
        // Kept because Update may take the component out of the list, which leaves its index
        // meaningless.
        const uint64_t order = c->updateOrder;
        if (order > madeBefore) break;
        updateListChanged = false;
        // A component made during the Start calls above can already be in the list, but must not
        // update before its own Start.
        if (c->started) c->Update();
        // With orders 2, 5 and 9, suppose 5 removes both 2 and itself: UpdatePlace(6) gives 0,
        // where 9 now stands. A plain i + 1 would give 2 and pass it over.
        i = updateListChanged ? UpdatePlace(order + 1) : i + 1;
    }

    routineScheduler.Tick();
    TickInvokes();
    tweenManager.Tick(dt);
    FlushDestroyed();

    Time::inFrame = false;
    // Time moves only after all callbacks, so the whole frame sees the time at which it began. The
    // sum is kept in double and the float derived from it, so float rounding does not build up.
    Time::timeAsDouble += dt;
    Time::time = static_cast<float>(Time::timeAsDouble);
    ++Time::frameCount;
}

void Scene::StepStopped() {
    MakeCurrent();
    Time::deltaTime = 0.0f;
    Time::inFrame = true;
    FlushDestroyed();
    Time::inFrame = false;
    ++Time::frameCount;
}

void Scene::FingerDown(SceneObject* object) {
    if (!object || !Holds(object) || !object->activeInHierarchy()) return;
    for (size_t i = 0; i < object->componentList.size(); ++i) {
        Component* c = object->componentList[i].get();
        if (c->enableCalled) c->OnFingerDown();
    }
}

void Scene::FingerUp(SceneObject* object) {
    if (!object || !Holds(object) || !object->activeInHierarchy()) return;
    for (size_t i = 0; i < object->componentList.size(); ++i) {
        Component* c = object->componentList[i].get();
        if (c->enableCalled) c->OnFingerUp();
    }
}

// Unlike the finger events, this also reaches inactive objects and components that are not
// enabled.
void Scene::ApplicationFocus(bool hasFocus) {
    ForEachObject([hasFocus](SceneObject& object) {
        for (size_t i = 0; i < object.componentList.size(); ++i)
            object.componentList[i]->OnApplicationFocus(hasFocus);
    });
}

void Scene::ApplicationQuit() {
    ForEachObject([](SceneObject& object) {
        for (size_t i = 0; i < object.componentList.size(); ++i) object.componentList[i]->OnApplicationQuit();
    });
}

void Scene::AddInvoke(Component* owner, std::string_view method, float delay) {
    invokes.push_back(InvokeEntry{owner, std::string(method), Time::timeAsDouble + delay - kTimeEpsilon,
                                  Time::currentFrame(), false});
}

// Only marks the entries, since a call made from TickInvokes may land here and erasing would shift
// the indices it is using. With all set, method is ignored.
void Scene::CancelInvokes(const Component* owner, std::string_view method, bool all) {
    for (InvokeEntry& e : invokes)
        if (e.owner == owner && (all || e.method == method)) e.cancelled = true;
}

bool Scene::HasInvoke(const Component* owner, std::string_view method) const {
    for (const InvokeEntry& e : invokes)
        if (!e.cancelled && e.owner == owner && e.method == method) return true;
    return false;
}

// Due calls run in the order they were added, not by due time. An entry whose frame is 10 is held
// back while frameCount is 10, even with no delay.
void Scene::TickInvokes() {
    const size_t n = invokes.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes[i].cancelled || invokes[i].frame >= Time::frameCount ||
            Time::timeAsDouble < invokes[i].due)
            continue;
        // Marked before the call, so that HasInvoke no longer counts it and the method may
        // schedule itself anew.
        invokes[i].cancelled = true;
        Component* owner = invokes[i].owner;
        // Copied out because the called method may add an entry, and the vector may then move its
        // contents.
        const std::string method = invokes[i].method;
        if (!owner->ReceiveMessage(method))
            LogError("'" + owner->name() + "' has no operation named '" + method + "' to call");
    }
    invokes.erase(
        std::remove_if(invokes.begin(), invokes.end(), [](const InvokeEntry& e) { return e.cancelled; }),
        invokes.end());
}
