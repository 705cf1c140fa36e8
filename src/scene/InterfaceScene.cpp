#include "platform/Scene.h"
#include "scene/SceneParts.h"

void BuildInterface(Scene& scene, SceneObject& game) {}
