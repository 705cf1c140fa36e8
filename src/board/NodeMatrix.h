#pragma once
// The stitch engine. While a finger holds a yarn ball it walks a cursor over the current item's
// stitch grid in a serpentine (row 0 left to right, row 1 right to left, ...) and places one stitch
// per step in the chosen colour, moving the needles from stitch to stitch; while the unpick button
// is held it walks the same order backwards and removes one stitch per step. Reaching the auto
// power-up stitch hands over to the automatic knitting (target colours, fast steps, a 3 s budget of
// step time). When the last stitch is placed it stops input, hands the placed grid over for scoring
// (OnLevelActionEnd), and 2 s later passes the item on (OnLevelEndInspectOver) or asks for a restart
// (OnRestartRequestUI).
//
// Bus handlers, subscribed in this order when enabled:
//   OnChangeInputState -> HandleInputState, OnRemoveToolChangeState -> HandleRemoveState,
//   OnSelectColor -> HandleNewColor, OnLevelPatternInit -> RestartLevel, OnLevelRestart -> RestartLevel,
//   OnClientCanSkip -> HandleEndLevel, OnUpdateStickPosition -> UpdateStickPosition,
//   OnNeedlesMaterialUpdated -> UpdateNeedlesModel, OnCoinBonusStart -> HandleCoinBonus,
//   OnCoinBonusStop -> HandleCoinBonusEnd.
//
// Stitch objects are never created here: the item board recolours them (SetKnit / ResetKnit). The
// stitch path allocates nothing; the placed grid is made once per item.
//
// Choices where the game's rules leave room:
// - A step of the hold routine without a colour (a restart cleared it while the finger stayed down)
//   places nothing, waits one step interval and tries again.
// - A press while a hold routine runs (a second finger) keeps that routine: it already knits with the
//   newest colour, and starting another would knit twice per interval. The same holds for a second
//   press of the unpick button. Any release stops the routine.
// Two repairs: the automatic knitting ends when a restart or the end of the customer clears
// isAutoLevel (it would otherwise go on knitting the reset item by itself); a hold or unpick routine
// that a pause ends puts the needles back (stops their wiggle, hides the unpick tool), since a
// release while paused raises nothing.
#include <optional>
#include <utility>
#include <vector>

#include "core/IntGrid.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class Animator;
class MeshRenderer;
class Pattern;
class SceneObject;

class NodeMatrix : public ComponentBase<NodeMatrix> {
  public:
    /// A result at or above this passes the item; below it the item is knitted again.
    static constexpr float kPassMark = 0.6f;
    /// Seconds of step time the auto power-up knits by itself.
    static constexpr float kAutoBudget = 3.0f;
    /// Seconds between the last stitch and the pass or restart.
    static constexpr float kEndOfItemDelay = 2.0f;
    /// Length of the haptic pulse of one stitch, milliseconds.
    static constexpr int kPulseMilliseconds = 15;

    using Cell = std::pair<int, int>;

    // Scene settings ----------------------------------------------------------------------------
    /// The needles: shown while knitting, hidden while unpicking and at the end of a customer.
    Ref<SceneObject> stick;
    /// The unpick tool shown on the grid while unpicking.
    SceneObject* removeTool = nullptr;
    /// Yarn strands from the balls to the needles, by colour index (0..3).
    std::vector<Ref<MeshRenderer>> ropeList;
    /// The needles' animator: bool "IsOn" (needles moving) and its playback speed.
    Animator* stickAnimator = nullptr;
    /// Shown while the auto power-up runs.
    SceneObject* speedParticles = nullptr;
    /// Shown while the gold rush runs.
    SceneObject* goldRushParticles = nullptr;
    /// Step interval in bonus levels and during the auto power-up, seconds.
    float feverSpeed = 0.06f;
    /// Step interval otherwise.
    float normalSpeed = 0.15f;
    /// Step interval of unpicking.
    float undoSpeed = 0.3f;

    // State -----------------------------------------------------------------------------------------
    /// The step interval in force now (normalSpeed or feverSpeed).
    float timeToSpawn = 0.15f;
    /// (rows, columns) of the current item.
    Vector2 gridSize{0.0f};
    int maxX = 0;
    int maxY = 0;
    /// The target grid of the current item: the item board's own array, not a copy.
    const IntGrid* refferencePattern = nullptr;
    /// The placed grid: 0 nothing knitted, else the colour number knitted there.
    IntGrid gridOfBallIndex;
    /// The cursor: the cell last found by the forward or backward search.
    int currentX = 0;
    int currentY = 0;
    /// Colour index the hold routine places; 0 none.
    int currentColorIndex = 0;
    /// Stitches placed on the current item (placed minus unpicked).
    int currentNode = 0;
    RoutineHandle spawnCoroutine;
    RoutineHandle removeCoroutine;

    // Lifecycle -------------------------------------------------------------------------------------
    void OnEnable() override;
    /// The step interval, every frame while an item is being knitted.
    void Update() override;

    // Walk order ------------------------------------------------------------------------------------
    /// The next cell to knit from the start of the cursor's row on (serpentine), moving the cursor
    /// there; none when every stitch is placed.
    std::optional<Cell> GetNextAvailableNode();
    /// The last placed stitch, walking the serpentine backwards from the cursor's row, moving the
    /// cursor there; none when nothing is placed.
    std::optional<Cell> GetPreviousNode();
    /// A new placed grid of maxX rows by maxY columns, all 0.
    void ResetGrid();

    // Bus handlers ------------------------------------------------------------------------------------
    void HandleInputState(bool hold);
    void HandleRemoveState(bool hold);
    void HandleNewColor(int color);
    void RestartLevel();
    void HandleEndLevel();
    void UpdateStickPosition();
    void UpdateNeedlesModel();
    void HandleCoinBonus();
    void HandleCoinBonusEnd();

    // Routines ---------------------------------------------------------------------------------------
    /// Hold knitting: one stitch per timeToSpawn in the chosen colour.
    Routine SpawnNode();
    /// The auto power-up: target colours at the fever interval for kAutoBudget of step time.
    Routine SpawnNodeCorrect();
    /// Unpicking: one stitch per undoSpeed, backwards.
    Routine RemoveNode();
    /// End of item: scoring now, pass or restart kEndOfItemDelay later.
    Routine EndLevelCoroutine();

  private:
    Pattern* Board() const;
    /// World position of the cursor cell's stitch (the zero vector where there is none).
    Vector3 CursorPosition() const;
    void MoveStickToCursor();
    void SetIsOn(bool on);
    void SetStickSpeed(float speed);
    void SetSpeedEffect(bool shown);
    void SetGoldRushEffect(bool shown);
    static void SetShown(SceneObject* object, bool shown);
    /// What a release of the unpick button does: needles back on the cursor cell, tool away.
    void PutNeedlesBack();
    /// Knits colorIndex at (x, y): the board's look, the placed grid, OnKnitPlaced (whether it
    /// matches the target) and the count.
    void PlaceStitch(int x, int y, int colorIndex);
    /// The stitch's screen position for a coin (OnBonusKnitPlaced).
    void RaiseBonusKnitPlaced(int x, int y);
    static void Pulse();
};
