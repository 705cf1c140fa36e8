/*
 * Passes the unpick button's press and release to the bus as true and false, both behind one check
 * of GameManager's flags, whose instance must already exist.
 */
#include "board/RemoveTool.h"

#include "core/BusSystem.h"
#include "flow/GameManager.h"
#include "ports/AnalyticsPort.h"

namespace {
bool AcceptsTouch() {
    const GameManager* game = GameManager::Instance();
    return game->isPlaying && !game->isPaused;
}
}  // namespace

void RemoveTool::OnClick() {
    if (!AcceptsTouch()) return;
    BusSystem::CallRemoveToolChangeState(true);
    Analytics().Design("KnitToolUsed");
}

void RemoveTool::OnRelease() {
    if (!AcceptsTouch()) return;
    BusSystem::CallRemoveToolChangeState(false);
}
