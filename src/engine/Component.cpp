/*
 * Ties a component to its owner and scene: enabling, frame updates, routines and delayed calls are
 * passed on to them. enableCalled, not enabledFlag, decides whether a routine may start or a woken
 * component rejoins the updates. Without an owner, most calls do nothing or return an empty
 * result.
 */
#include "engine/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

Component::ReleaseHook Component::releaseHook = nullptr;

void Component::SetReleaseHook(ReleaseHook hook) {
    releaseHook = hook;
}

Component::~Component() {
    // The derived parts are already destroyed here, so the hook can use the pointer only as an
    // identity.
    if (releaseHook) releaseHook(this);
}

uint32_t Component::NumberOwnClass() const {
    static std::unordered_map<std::type_index, uint32_t> numbers;
    const auto [it, added] = numbers.try_emplace(std::type_index(typeid(*this)), 0);
    // The new entry is already counted, so the first class gets 1 and 0 stays free to mean not
    // asked yet in castClass.
    if (added) it->second = static_cast<uint32_t>(numbers.size());
    return it->second;
}

Transform* Component::transform() const {
    return owner ? owner->transform() : nullptr;
}
Scene* Component::scene() const {
    return owner ? owner->scene() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return owner ? owner->name : none;
}

void Component::SetEnabled(bool value) {
    if (enabledFlag == value) return;
    enabledFlag = value;
    // On an inactive object only the flag changes, and no hook runs here.
    if (!owner || !owner->activeInHierarchy() || destroyed) return;
    if (value) {
        owner->ActivateComponents();
    } else if (enableCalled) {
        // Cleared before OnDisable, so a routine started from that hook is refused. Subscriptions
        // and routines last until the hook has returned.
        enableCalled = false;
        owner->owningScene->LeaveUpdates(this);
        OnDisable();
        subs.Clear();
        StopAllRoutines();
    }
}

void Component::SleepUpdates() {
    sleeping = true;
    if (owner) owner->owningScene->LeaveUpdates(this);
}

void Component::WakeUpdates() {
    if (!sleeping) return;
    sleeping = false;
    // A disabled component only loses its sleeping flag here and does not join the updates.
    if (owner && enableCalled) owner->owningScene->JoinUpdates(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!enableCalled || !scene()) {
        LogWarning("A routine of '" + name() + "' was not started: the object is inactive");
        return {};
    }
    return scene()->routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (handle && scene()) scene()->routines().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    if (scene()) scene()->routines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return scene() && scene()->routines().IsRunning(handle);
}

void Component::Invoke(std::string_view method, float delaySeconds) {
    if (scene() && !destroyed) scene()->AddInvoke(this, method, delaySeconds);
}

void Component::CancelInvoke(std::string_view method) {
    if (scene()) scene()->CancelInvokes(this, method, false);
}

void Component::CancelInvoke() {
    if (scene()) scene()->CancelInvokes(this, {}, true);
}

bool Component::IsInvoking(std::string_view method) const {
    return scene() && scene()->HasInvoke(this, method);
}
