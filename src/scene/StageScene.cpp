#include "platform/Scene.h"
#include "scene/SceneParts.h"

void BuildStage(Scene& scene, SceneObject& game) {}
