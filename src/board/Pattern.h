#pragma once
// The knit board: every item of the level on the table, each a holder object ("Pattern_" + number)
// under the board with one pooled stitch object per stitch of its target pattern. It keeps the
// per-item colour lists, stitch grids and stitch counts, recolours single stitches for the stitch
// engine, scores a finished item, walks the level from item to item (zooming the board onto the
// item being knitted and laying every item out for the customer's inspection) and marks the auto
// power-up stitch.
//
// Other components reach it through GameManager's currentPattern. It is driven by bus events only:
//   OnLevelActionEnd -> CheckResult, OnLevelStart / OnBonusLevelStart -> HandleNewClient,
//   OnLevelRestart -> HandleGameRestart, OnNextItem -> HandleNewItem,
//   OnClientInspectionStart -> HandleClientInspect, OnPatternMaterialUpdated -> UpdateNodeMaterial.
//
// Stitch looks are a shared material plus the renderer's own colour (MeshRenderer::SetColor): a
// recoloured stitch never copies its material.
#include <array>
#include <vector>

#include "core/IntGrid.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

class BallBehaviour;
class ItemBacking;
class MoneyFly;
class SceneObject;
class Transform;

class Pattern : public ComponentBase<Pattern> {
  public:
    /// An item scoring at least this much is passed; below it the item is knitted again.
    static constexpr float kPassMark = 0.6f;

    // Items ---------------------------------------------------------------------------------------
    /// Per item slot: the item colour list (entry 0 = palette white, then colour numbers 1..n).
    std::vector<std::vector<Color>> colorArray;
    /// Target pattern of the current item: the content's own grid, never copied.
    const IntGrid* patternMatrix = nullptr;
    /// Per item slot: the stitch object of every cell (nullptr where the pattern holds 0).
    std::vector<std::vector<std::vector<SceneObject*>>> objectMatrix;
    /// (rows, columns) of patternMatrix.
    Vector2 gridSize{0.0f};
    /// Holder of the current item; spawned stitches become its children.
    Transform* thisT = nullptr;
    /// Stitch spacing: x between rows, y between columns.
    Vector2 objDistance{0.0f};
    /// Per item slot: number of stitches.
    std::vector<int> totalNodes;
    MaterialPtr bonusMaterial;
    MaterialPtr normalMaterial;
    MaterialPtr autoMaterial;
    /// Stitches of items that wait their turn.
    Color grayColor{0.5f, 0.5f, 0.5f, 1.0f};
    /// Alpha of a stitch that shows its target colour but is not knitted yet.
    float alphaValue = 0.5f;
    /// Gap added to the stitch size to get the spacing (only entry 0 is used).
    std::vector<Vector2> offsetVector{Vector2(0.04f, -0.05f)};

    // Colour assist -------------------------------------------------------------------------------
    /// Scene setting: one flat mesh per colour-assist symbol (ColorSymbols::Symbol order); empty,
    /// nothing carries a symbol.
    std::vector<MeshPtr> symbolMeshes;
    /// Per item slot: the symbol of each colour number (entry 0, white, has none: -1).
    std::vector<std::vector<int>> symbolArray;
    /// The symbol of colour number `colorNumber` of the current item (-1 for none).
    int GetSymbol(int colorNumber) const;
    /// Shows or hides every symbol on the board and the balls as colour assist says.
    void RefreshSymbols();

    // Item sequence -------------------------------------------------------------------------------
    /// The yarn balls; ball k shows colour number k + 1.
    std::vector<Ref<BallBehaviour>> balls;
    /// Holders of the current normal level, by item slot.
    std::vector<Transform*> oldPatterns;
    /// The board's local position when enabled; the zoom returns here.
    Vector3 initialPosition{0.0f};
    /// The flying money bag (may be absent).
    MoneyFly* coinFly = nullptr;
    /// The board under the item being knitted, which shows its unknitted stitches (may be absent).
    Ref<ItemBacking> targetBoard;

    /// A rectangle of the board's parent space, x and z (y is left as it is): where the scene wants
    /// items to appear. Empty (zero width or depth) when not set.
    struct TableWindow {
        Vector2 min{0.0f};
        Vector2 max{0.0f};
        bool empty() const { return max.x <= min.x || max.y <= min.y; }
    };
    /// Scene setting: where the item being knitted goes. When set, the zoom onto an item (and the
    /// board of a bonus or challenge item) fits the item into it instead of using the content's zoom
    /// values, which do not keep every item clear of the interface.
    TableWindow knitWindow;
    /// Scene setting: where the laid-out items of a customer go when the board is not zoomed (the
    /// level's start and the inspection). When set, the board's rest is fitted to the level's
    /// items instead of scale 1 at initialPosition.
    TableWindow overviewWindow;
    /// Scene setting: where the customer's other items may show while the board is zoomed onto one,
    /// clear of the balls, the hint and the interface. Where one would show outside it, the items
    /// on its side of the item being knitted are shrunk and moved in together, keeping their order.
    /// Empty: they stay where they were laid out.
    TableWindow neighbourWindow;
    /// The most a fit enlarges the board.
    float maxKnitScale = 2.0f;
    float maxOverviewScale = 1.0f;

    // Auto power-up -------------------------------------------------------------------------------
    /// An item gets a mark only if it has more stitches than this.
    int minNodesForAuto = 20;
    /// Lifetime of a mark, seconds of game time.
    float timeBeforeAutoExpire = 15.0f;
    /// The last expiry routine started; kept after it ends or is stopped.
    RoutineHandle autoCoroutine;
    /// Colour of the marked stitch before it was marked.
    Color normalColor{1.0f};

    // Lifecycle -----------------------------------------------------------------------------------
    void OnEnable() override;

    // Per-item operations (current item slot unless stated) -----------------------------------------
    /// Builds the stitches of item slot `index` from patternMatrix under thisT.
    void SpawnAll(int index);
    /// Entry `index` of the current item colour list; cyan beyond it.
    Color GetColor(int index) const;
    /// Shows the stitch at (x, y) knitted in colour number colorIndex, with its pop animation.
    void SetKnit(int x, int y, int colorIndex);
    /// Returns the stitch at (x, y) to its unknitted, translucent target look.
    void ResetKnit(int x, int y);
    /// Plays the preview animation of the stitch at (x, y), if there is one.
    void SetNextKnitPop(int x, int y);
    /// World position of the stitch at (x, y); the zero vector where there is none.
    Vector3 GetKnitPositionAt(int x, int y) const;
    int GetTotalNodes() const;
    /// Cells of patternMatrix that hold a stitch.
    int GetTotalLevelTiles() const;
    /// The current target grid (an empty grid before any item exists).
    const IntGrid& GetMatrixPattern() const;
    Vector2 GetMatrixData() const { return gridSize; }
    /// Scores the player's grid against the current pattern (handler of OnLevelActionEnd).
    void CheckResult(const IntGrid& obj);
    /// Gives every stitch the selected stitch skin (handler of OnPatternMaterialUpdated).
    void UpdateNodeMaterial();

    // Item sequence ---------------------------------------------------------------------------------
    void HandleNewClient(int clientIndex);
    void CreateAllPatterns(bool isDaily);
    void HandleGameStart(int level);
    Routine HandleZoomInit();
    void HandleNewItem();
    Routine MovePrevItem(bool newItem);
    void ZoomInItem();
    void ZoomOutItem();
    void HandleClientInspect();
    Routine ClientInspectCor();
    void HandleGameRestart();
    /// Puts the board again where it is going, the overview or the zoom onto an item, after the
    /// windows changed (a new screen shape): a zoom under way keeps its time and lands there.
    void Refit();
    /// True once the item of GameManager's currentClientItem is the one the board shows and knits;
    /// false during the second between an item's end panel and the next item.
    bool ItemIsCurrent() const;

    // Auto power-up ---------------------------------------------------------------------------------
    void SetAutoPowerup();
    void StopAutoCoroutine();
    Routine HandleAutoExpire();

    /// Slot whose colours and stitches the per-item looks use: 0 in a challenge level.
    int LookSlot() const;
    /// Target colour of cell (x, y) of patternMatrix in slot's colour list, with alpha alphaValue.
    Color TranslucentTarget(int slot, int x, int y) const;

  private:
    /// The stitch of slot `slot` at (x, y), or nullptr when the cell holds none.
    SceneObject* StitchAt(int slot, int x, int y) const;
    /// Tells the board under the item that stitch (x, y) of `slot` changed its look.
    void LookChanged(int slot, int x, int y);
    /// Sets spacing from the stitch template's world bounds.
    void ComputeSpacing();
    /// Points patternMatrix and gridSize at a pattern.
    void UsePattern(const IntGrid& pattern);
    /// Bonus and challenge items: one holder, scaled to fit the table.
    void FitSingleItem(Transform* holder);
    /// Gives holder i of oldPatterns its laid-out placement.
    void LayOutHolder(int slot);
    /// Every stitch of `slot` takes `material` and its translucent target colour.
    void ShowTargetLook(int slot, const MaterialPtr& material);
    /// The stitch shows the symbol of colour number `colorNumber` of `slot` (none for 0).
    void MarkStitch(SceneObject* stitch, int slot, int colorNumber) const;
    /// The mesh and ink of colour number `colorNumber` of `slot`; a null mesh for none.
    MeshPtr SymbolMesh(int slot, int colorNumber) const;
    Color SymbolInk(int slot, int colorNumber) const;
    /// Stops the expiry routine without announcing anything (scoring and restart).
    void StopAutoExpiry();
    void ShowMoneyBag();
    void SetupBalls(int level);

    struct BoardPlacement {
        float scale = 1.0f;
        Vector3 position{0.0f};
    };
    /// The board's (x, z) area, in its own space, of the stitches of `slot`, as its holder is placed.
    void GrowArea(int slot, Vector2& lo, Vector2& hi) const;
    /// The scale and position that fit an area of the board into a window of its parent.
    BoardPlacement Fit(Vector2 lo, Vector2 hi, const TableWindow& window, float maxScale) const;
    /// Where the board rests: the content's (scale 1 at initialPosition) or the overview fit.
    BoardPlacement RestPlacement() const;
    /// Where the zoom onto item slot `slot` goes (a bonus or challenge item is slot 0).
    BoardPlacement ZoomPlacement(int slot) const;
    /// Starts the board's move to `target`; `slot` is the item it zooms onto, or -1 for the rest.
    void MoveBoard(const BoardPlacement& target, int slot);

    /// A holder's laid-out place on the board: its position, turn and uniform scale.
    struct HolderPlacement {
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float scale = 1.0f;
    };
    HolderPlacement LaidOut(int slot) const;
    /// Where each holder goes while the board shows `zoom` onto `slot`, into `placements`.
    void PlaceNeighbours(int slot, const BoardPlacement& zoom,
                         std::vector<HolderPlacement>& placements) const;
    /// Sends every holder to its place for the board's aim (laid out, or beside the zoomed item);
    /// over a zoom's time, or, on a refit, onto the moves under way.
    void MoveHolders(int slot, const BoardPlacement& zoom, bool refit);
    static constexpr size_t kMostItems = 8;
    std::array<TweenHandle, kMostItems> holderMoves;
    std::array<TweenHandle, kMostItems> holderScales;
    std::vector<HolderPlacement> holderPlaces;

    /// Where the board was last sent: the item slot it zooms onto, or -1 for the rest; and the
    /// move and scale on their way there.
    int aimedSlot = -1;
    TweenHandle boardMove;
    TweenHandle boardScale;
};
