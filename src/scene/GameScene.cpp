#include "scene/GameScene.h"

#include "core/BusSystem.h"
#include "platform/Scene.h"
#include "scene/SceneParts.h"

SceneObject* BuildGameScene(Scene& scene) {
    scene.MakeCurrent();
    // A component that goes takes its bus handlers with it.
    Component::SetReleaseHook(&BusSystem::UnsubscribeAll);

    SceneObject* game = scene.CreateObject("Game");
    game->SetActive(false);
    BuildManagers(scene, *game);
    BuildStage(scene, *game);
    BuildBoard(scene, *game);
    BuildCustomers(scene, *game);
    BuildInterface(scene, *game);
    WireScene(scene, *game);
    game->SetActive(true);
    return game;
}
