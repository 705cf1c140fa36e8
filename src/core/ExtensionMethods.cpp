#include "core/ExtensionMethods.h"

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/UIRect.h"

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
