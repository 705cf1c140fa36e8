#include "platform/Scene.h"
#include "scene/SceneParts.h"

void BuildManagers(Scene& scene, SceneObject& game) {}
