#pragma once
// The parts of the game scene the knit board lives in (managers, stage, board), built into a fresh
// scene and woken as the game builds them; for tests of the board without customers or interface.
#include "core/BusSystem.h"
#include "platform/Scene.h"
#include "scene/SceneParts.h"

namespace knit_test {

/// Makes scene current, builds the managers, stage and board under an inactive "Game" object, then
/// activates it. Returns the "Game" object.
inline SceneObject* BuildBoardScene(Scene& scene) {
    scene.MakeCurrent();
    Component::SetReleaseHook(&BusSystem::UnsubscribeAll);
    SceneObject* game = scene.CreateObject("Game");
    game->SetActive(false);
    BuildManagers(scene, *game);
    BuildStage(scene, *game);
    BuildBoard(scene, *game);
    game->SetActive(true);
    return game;
}

}  // namespace knit_test
