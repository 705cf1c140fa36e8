/*
 * Fills the scene by handing both arguments on to BuildMoneyBag.
 */
#include "engine/Scene.h"
#include "scene/MoneyBagScene.h"
#include "scene/SceneParts.h"

void WireScene(Scene& scene, SceneObject& game) {
    BuildMoneyBag(scene, game);
}
