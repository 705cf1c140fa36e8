/*
 * Listens for the client-done event and hides the knitting tools: objects are deactivated, while
 * the strands in ropeList only lose their renderers.
 */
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
    if (!scene()) return;
    // Board and needles are independent and optional: a null one skips just its own part.
    if (board)
        for (BallBehaviour* ball : board->balls)
            if (ball) ball->sceneObject()->SetActive(false);
    if (needles) {
        if (needles->stick) needles->stick->SetActive(false);
        for (MeshRenderer* rope : needles->ropeList)
            if (rope) rope->SetEnabled(false);
    }
}
