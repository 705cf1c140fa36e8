#include "board/TableTidy.h"

#include "board/BallBehaviour.h"
#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

void TableTidy::OnEnable() {
    subs.Add(BusSystem::OnClientDone, this, &TableTidy::HandleClientDone);
}

void TableTidy::HandleClientDone() {
    Scene* s = scene();
    if (!s) return;
    if (board && s->IsAlive(board))
        for (BallBehaviour* ball : board->balls)
            if (ball && s->IsAlive(ball)) ball->sceneObject()->SetActive(false);
    if (needles && s->IsAlive(needles)) {
        if (needles->stick && s->IsAlive(needles->stick)) needles->stick->SetActive(false);
        for (MeshRenderer* rope : needles->ropeList)
            if (rope && s->IsAlive(rope)) rope->SetEnabled(false);
    }
}
