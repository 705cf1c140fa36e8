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
    // Room for what a level makes at its busiest, so that play allocates none of it. Measured over
    // the campaign: 53 tweens at once while knitting (a gold rush's coins and the money bag's) and
    // 213 when the video-doubled reward's 60 coins fly; sequences of at most 2 steps; 6 routines at
    // once, at most 5 of them with frames of one size.
    scene.tweens().Reserve(256, 4);
    scene.routines().Reserve(32);
    Routine::promise_type::ReserveFrames(8);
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
