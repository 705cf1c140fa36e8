#include "platform/Scene.h"
#include "scene/SceneParts.h"

void BuildCustomers(Scene& scene, SceneObject& game) {}
