/*
 * Times a touch block from the latest OnEnable, so showing a panel again restarts it, and searches
 * from an object up through its ancestors.
 */
#include "engine/TouchGuard.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"

void TouchGuard::OnEnable() {
    shownAt = Time::time;
}

bool TouchGuard::Blocking() const {
    return isActiveAndEnabled() && Time::time - shownAt < duration;
}

bool TouchGuard::Guards(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->parent())
        if (const auto* guard = o->GetComponent<TouchGuard>(); guard && guard->Blocking()) return true;
    return false;
}
