#include "core/ExtensionMethods.h"

#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/UIRect.h"

void ExtensionMethods::RemoveAllChildren(Transform* transform) {
    if (!transform) return;
    SceneObject* object = transform->sceneObject();
    Scene* scene = object ? object->scene() : nullptr;
    if (!scene) return;
    // Destroy only marks, so the child list stays as it is while we walk it.
    for (int i = 0; i < transform->childCount(); ++i) scene->Destroy(transform->GetChild(i)->sceneObject());
}

void ExtensionMethods::RemoveAllChildren(UIRect* rect) {
    RemoveAllChildren(rect ? rect->transform() : nullptr);
}
