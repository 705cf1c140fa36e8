/*
 * Keeps activeInHierarchyFlag in step with the object's own flag, its parent and pending
 * destruction, and turns each change into component hooks. SetActive goes through RefreshActive,
 * which runs this object's hooks before it descends to the children. Attaching a component to an
 * active object uses the same ActivateComponents pass, so Awake, joining the updates, OnEnable and
 * the queueing of Start keep that order there too.
 */
#include "engine/SceneObject.h"

#include "engine/Scene.h"

SceneObject::SceneObject(Scene* scene, std::string name) : name(std::move(name)), owningScene(scene) {}

SceneObject::~SceneObject() {
    // Children first, then our own components (their destructors may look at nothing of ours).
    childList.clear();
    componentList.clear();
}

void SceneObject::SetActive(bool value) {
    if (activeSelfFlag == value) return;
    activeSelfFlag = value;
    RefreshActive();
}

void SceneObject::RefreshActive() {
    const bool parentActive = !parentObject || parentObject->activeInHierarchyFlag;
    const bool now = activeSelfFlag && parentActive && !destroyPending;
    // A child whose own flag is off stays inactive when its parent turns on, so the walk ends here
    // and its subtree gets no hooks.
    if (now == activeInHierarchyFlag) return;
    activeInHierarchyFlag = now;
    if (now)
        ActivateComponents();
    else
        DeactivateComponents();
    // Hooks may add or remove children; walk by index and re-read the size.
    for (size_t i = 0; i < childList.size(); ++i) childList[i]->RefreshActive();
}

void SceneObject::ActivateComponents() {
    for (size_t i = 0; i < componentList.size(); ++i) {
        Component* c = componentList[i].get();
        if (!activeInHierarchyFlag) return;  // a hook deactivated us
        if (c->destroyed) continue;
        if (!c->awoken) {
            // Set before the hook runs: if Awake adds a component, AttachComponent enters this
            // pass again, and the flag keeps Awake from running twice.
            c->awoken = true;
            c->Awake();
        }
        if (c->enabledFlag && !c->enableCalled && activeInHierarchyFlag) {
            c->enableCalled = true;
            owningScene->JoinUpdates(c);
            c->OnEnable();
            if (!c->started) owningScene->QueueStart(c);
        }
    }
}

void SceneObject::DeactivateComponents() {
    for (size_t i = 0; i < componentList.size(); ++i) {
        Component* c = componentList[i].get();
        // OnDisable is paired with an earlier OnEnable; a component that was disabled all along
        // hears neither.
        if (!c->enableCalled) continue;
        c->enableCalled = false;
        owningScene->LeaveUpdates(c);
        c->OnDisable();
        c->subs.Clear();
        c->StopAllRoutines();
    }
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner = this;
    componentList.push_back(std::move(component));
    owningScene->RegisterAlive(c);
    owningScene->RegisterComponent(c);
    owningScene->TreeChanged();
    if (activeInHierarchyFlag) ActivateComponents();
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : childList) {
        if (child->name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        // With "Arm/Hand" and two children named "Arm", the second is searched when the first has
        // no "Hand".
        if (SceneObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void SceneObject::SendMessage(std::string_view method) {
    for (size_t i = 0; i < componentList.size(); ++i) componentList[i]->ReceiveMessage(method);
}
