#include "platform/Scene.h"
#include "scene/SceneParts.h"

void BuildBoard(Scene& scene, SceneObject& game) {}
