#include "platform/Scene.h"
#include "scene/SceneParts.h"

void WireScene(Scene& scene, SceneObject& game) {}
