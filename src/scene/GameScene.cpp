#include "scene/GameScene.h"

#include "core/BusSystem.h"
#include "engine/Scene.h"
#include "scene/SceneParts.h"

namespace {

// The parts under one inactive "Game" object, activated once built: all of them, or the managers,
// stage and board alone.
SceneObject* BuildParts(Scene& scene, bool whole) {
    scene.MakeCurrent();
    // A component that goes takes its bus handlers with it.
    Component::SetReleaseHook(&BusSystem::UnsubscribeAll);

    SceneObject* game = scene.CreateObject("Game");
    game->SetActive(false);
    BuildManagers(scene, *game);
    BuildStage(scene, *game);
    BuildBoard(scene, *game);
    if (whole) {
        BuildCustomers(scene, *game);
        BuildInterface(scene, *game);
        WireScene(scene, *game);
    }
    game->SetActive(true);
    return game;
}

}  // namespace

SceneObject* BuildGameScene(Scene& scene) {
    return BuildParts(scene, true);
}

SceneObject* BuildBoardScene(Scene& scene) {
    return BuildParts(scene, false);
}
