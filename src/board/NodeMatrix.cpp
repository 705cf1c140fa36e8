#include "board/NodeMatrix.h"

#include <algorithm>
#include <string>

#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "meta/ShopManager.h"
#include "ports/AnalyticsPort.h"
#include "ports/HapticsPort.h"

namespace {

GameManager& Game() {
    return *GameManager::Instance();
}

// Coins fly for stitches of a bonus level, and for stitches during a gold rush of a normal level;
// never in a challenge level.
bool HoldStitchEarnsCoin(const GameManager& game) {
    if (game.isChallengeLevel) return false;
    return game.isBonusLevel || game.isGoldRush;
}

bool AutoStitchEarnsCoin(const GameManager& game) {
    return game.isGoldRush && !game.isBonusLevel && !game.isChallengeLevel;
}

std::string ProgressionName(const GameManager& game) {
    const int n = game.currentAnalyticsLevel;
    if (game.isChallengeLevel) return "Challenge_" + std::to_string(n - 10000);
    if (game.isBonusLevel) return "Bonus_" + std::to_string(n - 1000);
    return "Item_" + std::to_string(n);
}

}  // namespace

// Lifecycle -------------------------------------------------------------------------------------------

void NodeMatrix::OnEnable() {
    subs.Add(BusSystem::OnChangeInputState, this, &NodeMatrix::HandleInputState);
    subs.Add(BusSystem::OnRemoveToolChangeState, this, &NodeMatrix::HandleRemoveState);
    subs.Add(BusSystem::OnSelectColor, this, &NodeMatrix::HandleNewColor);
    subs.Add(BusSystem::OnLevelPatternInit, this, &NodeMatrix::RestartLevel);
    subs.Add(BusSystem::OnLevelRestart, this, &NodeMatrix::RestartLevel);
    subs.Add(BusSystem::OnClientCanSkip, this, &NodeMatrix::HandleEndLevel);
    subs.Add(BusSystem::OnUpdateStickPosition, this, &NodeMatrix::UpdateStickPosition);
    subs.Add(BusSystem::OnNeedlesMaterialUpdated, this, &NodeMatrix::UpdateNeedlesModel);
    subs.Add(BusSystem::OnCoinBonusStart, this, &NodeMatrix::HandleCoinBonus);
    subs.Add(BusSystem::OnCoinBonusStop, this, &NodeMatrix::HandleCoinBonusEnd);
}

void NodeMatrix::Update() {
    const GameManager& game = Game();
    if (!game.isPlaying) return;
    if (game.isBonusLevel && !game.isChallengeLevel) {
        timeToSpawn = feverSpeed;
        SetStickSpeed(2.0f);
        return;
    }
    if (!game.isBonusLevel) {
        timeToSpawn = normalSpeed;
        SetStickSpeed(1.0f);
        SetSpeedEffect(false);
    }
    // The gold rush does not change the interval; the auto power-up does.
    if (game.isAutoLevel) {
        timeToSpawn = feverSpeed;
        SetSpeedEffect(true);
        SetStickSpeed(2.0f);
    }
}

// Walk order ----------------------------------------------------------------------------------------

std::optional<NodeMatrix::Cell> NodeMatrix::GetNextAvailableNode() {
    if (!refferencePattern) return std::nullopt;
    const IntGrid& target = *refferencePattern;
    const int rows =
        std::min({maxX, static_cast<int>(target.size()), static_cast<int>(gridOfBallIndex.size())});
    for (int x = std::max(currentX, 0); x < rows; ++x) {
        const std::vector<int>& targetRow = target[static_cast<size_t>(x)];
        const std::vector<int>& placedRow = gridOfBallIndex[static_cast<size_t>(x)];
        const int columns =
            std::min({maxY, static_cast<int>(targetRow.size()), static_cast<int>(placedRow.size())});
        // Even rows left to right, odd rows right to left; the cursor's row from its beginning.
        const bool even = x % 2 == 0;
        for (int i = 0; i < columns; ++i) {
            const int y = even ? i : columns - 1 - i;
            if (targetRow[static_cast<size_t>(y)] != 0 && placedRow[static_cast<size_t>(y)] == 0) {
                currentX = x;
                currentY = y;
                return Cell{x, y};
            }
        }
    }
    return std::nullopt;
}

std::optional<NodeMatrix::Cell> NodeMatrix::GetPreviousNode() {
    if (!refferencePattern) return std::nullopt;
    const IntGrid& target = *refferencePattern;
    const int rows =
        std::min({maxX, static_cast<int>(target.size()), static_cast<int>(gridOfBallIndex.size())});
    for (int x = std::min(currentX, rows - 1); x >= 0; --x) {
        const std::vector<int>& targetRow = target[static_cast<size_t>(x)];
        const std::vector<int>& placedRow = gridOfBallIndex[static_cast<size_t>(x)];
        const int columns =
            std::min({maxY, static_cast<int>(targetRow.size()), static_cast<int>(placedRow.size())});
        // The exact reverse of the forward walk.
        const bool even = x % 2 == 0;
        for (int i = 0; i < columns; ++i) {
            const int y = even ? columns - 1 - i : i;
            if (targetRow[static_cast<size_t>(y)] != 0 && placedRow[static_cast<size_t>(y)] != 0) {
                currentX = x;
                currentY = y;
                return Cell{x, y};
            }
        }
    }
    return std::nullopt;
}

void NodeMatrix::ResetGrid() {
    gridOfBallIndex.assign(static_cast<size_t>(std::max(maxX, 0)),
                           std::vector<int>(static_cast<size_t>(std::max(maxY, 0)), 0));
}

// Bus handlers ----------------------------------------------------------------------------------------

void NodeMatrix::HandleInputState(bool hold) {
    const GameManager& game = Game();
    if (game.isPaused) {
        SetIsOn(false);
        return;
    }
    // Presses and releases do not touch the automatic knitting.
    if (game.isAutoLevel) {
        SetIsOn(true);
        return;
    }
    SetIsOn(hold);
    if (hold) {
        if (!IsRoutineRunning(spawnCoroutine)) spawnCoroutine = StartRoutine(SpawnNode());
    } else {
        StopRoutine(spawnCoroutine);
    }
}

void NodeMatrix::HandleRemoveState(bool hold) {
    // A running unpick routine ends itself on its next step.
    if (Game().isPaused) return;
    if (hold) {
        if (!IsRoutineRunning(removeCoroutine)) removeCoroutine = StartRoutine(RemoveNode());
    } else {
        StopRoutine(removeCoroutine);
        PutNeedlesBack();
    }
}

void NodeMatrix::HandleNewColor(int color) {
    Game().currentSelectedColor = color;
    currentColorIndex = color;
    for (size_t i = 0; i < ropeList.size(); ++i)
        if (ropeList[i]) ropeList[i]->SetEnabled(static_cast<int>(i) == color);
}

void NodeMatrix::RestartLevel() {
    GameManager& game = Game();
    game.correctNodesStreak = 0;
    game.isGoldRush = false;
    BusSystem::CallCoinBonusStop();
    BusSystem::CallAutoBonusStop();
    SetGoldRushEffect(false);
    game.isAutoLevel = false;

    SetShown(stick, true);
    timeToSpawn = normalSpeed;
    SetSpeedEffect(false);

    UpdateNeedlesModel();

    Pattern* board = Board();
    gridSize = board ? board->GetMatrixData() : Vector2(0.0f);
    maxY = static_cast<int>(gridSize.y);
    maxX = static_cast<int>(gridSize.x);
    ResetGrid();

    currentColorIndex = 0;
    currentNode = 0;

    for (size_t i = 0; i < ropeList.size(); ++i) {
        MeshRenderer* rope = ropeList[i];
        if (!rope) continue;
        if (board) rope->SetColor(board->GetColor(static_cast<int>(i)));
        rope->SetEnabled(false);
    }

    refferencePattern = board ? &board->GetMatrixPattern() : nullptr;
    // The cursor stays on the first stitch of the walk: cell (0, 0) often holds none, and the
    // needles and the unpick tool stand where the cursor is. The searches find the same cells from
    // there, since no row before it holds a stitch.
    currentX = 0;
    currentY = 0;
    GetNextAvailableNode();
    MoveStickToCursor();
}

void NodeMatrix::HandleEndLevel() {
    GameManager& game = Game();
    game.correctNodesStreak = 0;
    game.isAutoLevel = false;
    game.isGoldRush = false;
    BusSystem::CallCoinBonusStop();
    BusSystem::CallAutoBonusStop();
    SetGoldRushEffect(false);
    for (MeshRenderer* rope : ropeList)
        if (rope) rope->SetEnabled(false);
    SetShown(stick, false);
}

void NodeMatrix::UpdateStickPosition() {
    GetNextAvailableNode();
    MoveStickToCursor();
}

void NodeMatrix::UpdateNeedlesModel() {
    if (!stick) return;
    // Until the shop has needle skins, the needles keep the scene's own pair.
    const ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    const int selected = shop->selectedNeedle;
    if (selected < 0) return;
    const auto index = static_cast<size_t>(selected);
    std::vector<MeshRenderer*> renderers;
    stick->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* renderer : renderers) {
        if (index < shop->needleSkinsMesh.size()) renderer->mesh = shop->needleSkinsMesh[index];
        if (index < shop->needleSkinsMaterials.size())
            renderer->SetSharedMaterial(shop->needleSkinsMaterials[index]);
    }
}

void NodeMatrix::HandleCoinBonus() {
    SetGoldRushEffect(true);
}

void NodeMatrix::HandleCoinBonusEnd() {
    SetGoldRushEffect(false);
}

// Routines ----------------------------------------------------------------------------------------------

Routine NodeMatrix::SpawnNode() {
    if (Game().isPaused || Game().isAutoLevel) co_return;
    for (;;) {
        GameManager& game = Game();
        if (!game.isPlaying || game.isPaused || game.isAutoLevel) break;
        Pattern* board = Board();
        if (!board) break;

        const std::optional<Cell> cell = GetNextAvailableNode();
        MoveStickToCursor();
        if (currentColorIndex == 0) {
            // No colour (a restart cleared it under the finger): nothing to place; try again later.
            co_await WaitSeconds(timeToSpawn);
            continue;
        }
        if (cell) {
            const auto [x, y] = *cell;
            if (static_cast<float>(x) == game.autoPowerupPosition.x &&
                static_cast<float>(y) == game.autoPowerupPosition.y) {
                // The power-up cell itself is knitted by the automatic knitting's first step.
                game.isAutoLevel = true;
                board->StopAutoCoroutine();
                BusSystem::CallAutoBonusStart();
                StartRoutine(SpawnNodeCorrect());
                co_return;
            }
            PlaceStitch(x, y, currentColorIndex);
            if (HoldStitchEarnsCoin(game)) RaiseBonusKnitPlaced(x, y);
            if (game.canVibrate) Pulse();
        }
        if (currentNode == board->GetTotalNodes()) StartRoutine(EndLevelCoroutine());
        UpdateStickPosition();
        co_await WaitSeconds(timeToSpawn);
    }
    // Ended by a pause (or the end of the item): the needles stop moving even if the finger is
    // lifted while paused, which raises nothing.
    SetIsOn(false);
}

Routine NodeMatrix::SpawnNodeCorrect() {
    // The budget is the sum of the step intervals, in single precision: with 0.06 s steps the sum
    // after 50 steps is still just below 3, so up to 51 stitches are knitted.
    float elapsed = 0.0f;
    timeToSpawn = feverSpeed;
    for (bool first = true;; first = false) {
        // Paused (settings or shop open): the knitting waits, and its budget with it.
        while (Game().isPaused) co_await NextFrame();
        GameManager& game = Game();
        // A restart or the end of the customer cleared the power-up: it stops here, before knitting
        // onto the reset item.
        if (!first && !game.isAutoLevel) co_return;
        if (elapsed >= kAutoBudget) {
            game.isAutoLevel = false;
            BusSystem::CallAutoBonusStop();
            timeToSpawn = normalSpeed;
            SetIsOn(false);
            SetSpeedEffect(false);
            co_return;
        }
        elapsed += timeToSpawn;
        Pattern* board = Board();
        if (!board) co_return;
        const std::optional<Cell> cell = GetNextAvailableNode();
        MoveStickToCursor();
        if (cell) {
            const auto [x, y] = *cell;
            const int target = (*refferencePattern)[static_cast<size_t>(x)][static_cast<size_t>(y)];
            currentColorIndex = target;
            PlaceStitch(x, y, target);
            if (AutoStitchEarnsCoin(game)) RaiseBonusKnitPlaced(x, y);
        }
        if (currentNode == board->GetTotalNodes()) {
            StartRoutine(EndLevelCoroutine());
            game.isAutoLevel = false;
            BusSystem::CallAutoBonusStop();
            co_return;
        }
        co_await WaitSeconds(timeToSpawn);
    }
}

Routine NodeMatrix::RemoveNode() {
    if (Game().isPaused) co_return;
    SetShown(stick, false);
    SetShown(removeTool, true);
    for (;;) {
        const GameManager& game = Game();
        if (!game.isPlaying || game.isPaused) break;
        Pattern* board = Board();
        if (!board) break;
        const std::optional<Cell> cell = GetPreviousNode();
        if (removeTool) removeTool->transform()->SetPosition(CursorPosition());
        if (cell) {
            const auto [x, y] = *cell;
            board->ResetKnit(x, y);
            gridOfBallIndex[static_cast<size_t>(x)][static_cast<size_t>(y)] = 0;
            --currentNode;
            if (game.canVibrate) Pulse();
        }
        // With nothing left the tool waits on the first stitch until the button is let go.
        co_await WaitSeconds(undoSpeed);
    }
    // Ended by a pause or the end of the item: a release now raises nothing, so the needles come back
    // here instead of staying hidden behind the tool.
    PutNeedlesBack();
}

Routine NodeMatrix::EndLevelCoroutine() {
    {
        GameManager& game = Game();
        SetSpeedEffect(false);
        BusSystem::CallCoinBonusStop();
        game.isPlaying = false;
        // The board scores the grid inside this raise and sets currentLevelResult.
        BusSystem::CallLevelActionEnd(gridOfBallIndex);
        SetIsOn(false);
        game.currentSelectedColor = -1;
    }
    co_await WaitSeconds(kEndOfItemDelay);

    GameManager& game = Game();
    // Named after the item just finished, before the handlers move on to the next one.
    const std::string name = ProgressionName(game);
    if (game.currentLevelResult < kPassMark) {
        BusSystem::CallRestartRequestUI();
        Analytics().Progression(ProgressionStatus::Fail, name);
    } else {
        BusSystem::CallLevelInspectOver();
        Analytics().Progression(ProgressionStatus::Complete, name);
    }
}

// Helpers -----------------------------------------------------------------------------------------------

Pattern* NodeMatrix::Board() const {
    return Game().currentPattern;
}

Vector3 NodeMatrix::CursorPosition() const {
    const Pattern* board = Board();
    return board ? board->GetKnitPositionAt(currentX, currentY) : Vector3(0.0f);
}

void NodeMatrix::MoveStickToCursor() {
    if (stick) stick->transform()->SetPosition(CursorPosition());
}

void NodeMatrix::PutNeedlesBack() {
    SetShown(stick, true);
    SetShown(removeTool, false);
    MoveStickToCursor();
}

void NodeMatrix::SetIsOn(bool on) {
    if (stickAnimator) stickAnimator->SetBool("IsOn", on);
}

void NodeMatrix::SetStickSpeed(float speed) {
    if (stickAnimator) stickAnimator->speed = speed;
}

void NodeMatrix::SetShown(SceneObject* object, bool shown) {
    if (!object || object->activeSelf() == shown) return;
    object->SetActive(shown);
    if (!shown) return;
    if (auto* particles = object->GetComponent<ParticleSystem>()) particles->Play();
}

void NodeMatrix::SetSpeedEffect(bool shown) {
    SetShown(speedParticles, shown);
}

void NodeMatrix::SetGoldRushEffect(bool shown) {
    SetShown(goldRushParticles, shown);
}

void NodeMatrix::PlaceStitch(int x, int y, int colorIndex) {
    Board()->SetKnit(x, y, colorIndex);
    gridOfBallIndex[static_cast<size_t>(x)][static_cast<size_t>(y)] = colorIndex;
    const int target = (*refferencePattern)[static_cast<size_t>(x)][static_cast<size_t>(y)];
    BusSystem::CallKnitPlaced(colorIndex == target);
    ++currentNode;
}

void NodeMatrix::RaiseBonusKnitPlaced(int x, int y) {
    const Vector3 world = Board()->GetKnitPositionAt(x, y);
    const Camera* camera = Camera::main();
    BusSystem::CallBonusKnitPlaced(camera ? camera->WorldToScreenPoint(world) : Vector3(0.0f));
}

void NodeMatrix::Pulse() {
    Haptics().Pulse(kPulseMilliseconds);
}
