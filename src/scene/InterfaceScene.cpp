#include "platform/Scene.h"
#include "scene/SceneParts.h"
#include "scene/ShopScene.h"

void BuildInterface(Scene& scene, SceneObject& game) {
    BuildShop(scene, game);
}
