/*
 * Builds the interface into one scene in a fixed order: HUD, shop, challenge panel, then settings
 * panel.
 */
#include "engine/Scene.h"
#include "scene/ChallengeScene.h"
#include "scene/HudScene.h"
#include "scene/SceneParts.h"
#include "scene/SettingsScene.h"
#include "scene/ShopScene.h"

void BuildInterface(Scene& scene, SceneObject& game) {
    BuildHud(scene, game);
    BuildShop(scene, game);
    BuildChallengePanel(scene, game);
    BuildSettingsPanel(scene, game);
}
