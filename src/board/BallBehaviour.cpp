#include "board/BallBehaviour.h"

#include <glm/gtc/quaternion.hpp>

#include "core/BusSystem.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"

void BallBehaviour::OnEnable() {
    thisMesh = sceneObject()->GetComponent<MeshRenderer>();
    subs.Add(BusSystem::OnChangeInputState, this, &BallBehaviour::HandleInputState);
}

bool BallBehaviour::AcceptsTouch() {
    const GameManager* game = GameManager::Instance();
    return game->isPlaying && !game->isPaused;
}

void BallBehaviour::OnFingerDown() {
    if (!AcceptsTouch()) return;
    // The colour first: the needles must know it before the hold starts.
    BusSystem::CallSelectColor(myIndex);
    BusSystem::CallChangeInputState(true);
}

void BallBehaviour::OnFingerUp() {
    if (!AcceptsTouch()) return;
    BusSystem::CallChangeInputState(false);
}

void BallBehaviour::HandleInputState(bool hold) {
    if (GameManager::Instance()->isPaused) return;
    // One spin per ball: a second press (a second finger) restarts it instead of doubling the speed.
    StopRoutine(rotateCoroutine);
    if (hold) rotateCoroutine = StartRoutine(BallRotate());
}

void BallBehaviour::HandleMaterialColor(Color color) {
    // The ball may be dyed before it was ever enabled.
    if (!thisMesh) thisMesh = sceneObject()->GetComponent<MeshRenderer>();
    if (thisMesh) thisMesh->SetColor(color);
}

void BallBehaviour::ForceSelectThis() {
    BusSystem::CallSelectColor(myIndex);
}

Routine BallBehaviour::BallRotate() {
    const Quaternion step = glm::angleAxis(glm::radians(kSpinDegreesPerFrame), Vector3(0.0f, 0.0f, 1.0f));
    for (;;) {
        const GameManager* game = GameManager::Instance();
        if (game->currentSelectedColor != myIndex || !game->isPlaying || game->isPaused) co_return;
        Transform* t = transform();
        t->SetLocalRotation(glm::normalize(t->localRotation() * step));
        co_await NextFrame();
    }
}
