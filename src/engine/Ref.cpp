/*
 * Remembers an object's address with its scene and instance id, and gives the address back only
 * while that scene reports the pair alive; binding null clears all three.
 */
#include "engine/Ref.h"

#include "engine/Scene.h"
#include "engine/SceneObject.h"

void RefTarget::Bind(const SceneObject* object) {
    address = object;
    owner = object ? object->scene() : nullptr;
    id = object ? object->instanceId() : 0;
}

void RefTarget::Bind(const Component* component) {
    address = component;
    owner = component ? component->scene() : nullptr;
    id = component ? component->instanceId() : 0;
}

void* RefTarget::Target() const {
    return address && owner->IsAlive(address, id) ? const_cast<void*>(address) : nullptr;
}
