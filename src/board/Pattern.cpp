/*
 * Builds the table of items for one customer and shows the progress of the item being knitted. A
 * customer event makes one holder per wished item (a single one in bonus and challenge levels),
 * fills it with pooled stitches and then starts an item. Starting an item switches the pattern and
 * holder in use, paints the target, may mark an auto power-up cell and sets up the balls.
 * NodeMatrix then recolours stitches step by step and hands its grid back for scoring. Colours,
 * symbols, stitches and counts sit in parallel lists by item slot, so they must be filled
 * together. Board and holders are tweened between an overview and a close view.
 */
#include "board/Pattern.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "board/BallBehaviour.h"
#include "board/ColorSymbol.h"
#include "board/ItemBacking.h"
#include "board/NodeGO.h"
#include "content/ColorSymbols.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "core/ExtensionMethods.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "flow/GameManager.h"
#include "meta/ShopManager.h"
#include "ports/AnalyticsPort.h"
#include "ui/MoneyFly.h"

namespace {

constexpr float kZoomSeconds = 0.5f;
constexpr float kFirstZoomDelay = 2.0f;
constexpr float kItemSwitchDelay = 1.0f;
// As long as kZoomSeconds: the needles are set at a stitch's world position, which keeps changing
// while the board zooms. A longer zoom needs a longer wait here, or the needles end up beside
// their stitch.
constexpr float kStickUpdateDelay = 0.5f;
// Just over kZoomSeconds, so the holder tweens begun in HandleClientInspect have had their half
// second before LayOutHolder kills them and sets the final places.
constexpr float kInspectSkipDelay = 0.51f;
// A wait of t seconds ends on the first frame at least t - this after it began (as WaitSeconds).
constexpr double kWaitSlack = 1e-6;
constexpr float kSingleItemFit = 14.0f;
// Fallback for a colour number or slot outside the colour lists, so that bad content shows on the
// board instead of being read out of bounds.
const Color kMissingColor(0.0f, 1.0f, 1.0f, 1.0f);
// Cells count from 0, so this matches no cell: the comparison in NodeMatrix::SpawnNode fails for
// every stitch, and StitchAt returns null for it.
const Vector2 kNoAutoPowerup(-1.0f, -1.0f);

// Ball places (board's ball row, local positions) by the number of colours of the item.
const Vector3 kOneBall(0.0f, 0.0f, -1.753f);
const Vector3 kTwoBalls[2] = {{-0.917f, 0.0f, -1.628f}, {1.012f, 0.0f, -1.753f}};
const Vector3 kThreeBalls[3] = {{-1.566f, 0.0f, -1.555f}, {0.0f, 0.0f, -1.753f}, {1.43f, 0.0f, -1.71f}};

GameManager& Game() {
    return *GameManager::Instance();
}

bool InChallenge() {
    return Game().isChallengeLevel;
}

// A bonus level that is not a challenge: a pending bonus level does not change a challenge level.
bool InBonus() {
    const GameManager& game = Game();
    return game.isBonusLevel && !game.isChallengeLevel;
}

// For customer levels only. Neither index is checked, so currentLevel and currentClientItem must
// already name an existing wish.
int CurrentItemIndex() {
    const GameManager& game = Game();
    return PatternManager::clientWishList[static_cast<size_t>(game.currentLevel)]
                                         [static_cast<size_t>(game.currentClientItem)];
}

int Rows(const IntGrid& pattern) {
    return static_cast<int>(pattern.size());
}
// The first row gives the width of the whole grid. Loops over gridSize index each row up to this
// width, so no row may be shorter than the first.
int Columns(const IntGrid& pattern) {
    return pattern.empty() ? 0 : static_cast<int>(pattern[0].size());
}

MeshRenderer* RendererOf(SceneObject* stitch) {
    return stitch ? stitch->GetComponent<MeshRenderer>() : nullptr;
}

void SetLook(SceneObject* stitch, const MaterialPtr& material, const Color& color) {
    if (MeshRenderer* renderer = RendererOf(stitch)) {
        renderer->SetSharedMaterial(material);
        renderer->SetColor(color);
    }
}

void PlayState(SceneObject* stitch, std::string_view state) {
    if (!stitch) return;
    if (Animator* animator = stitch->GetComponent<Animator>()) animator->Play(state);
}

// Lets GetMatrixPattern return a reference even before a pattern is chosen. NodeMatrix keeps the
// address of what it gets, so this has to be a lasting object and not a temporary.
const IntGrid kNoPattern;

}  // namespace

// Lifecycle -------------------------------------------------------------------------------------

void Pattern::OnEnable() {
    // Taken again on each enable, so the board must stand at its rest place at that moment.
    // HandleNewClient returns to this position, and Fit keeps its height.
    initialPosition = transform()->localPosition();
    // PlaceNeighbours clears and refills this list on each move or refit; with the room reserved,
    // up to kMostItems holders need no new allocation.
    holderPlaces.reserve(kMostItems);
    subs.Add(BusSystem::OnLevelActionEnd, this, &Pattern::CheckResult);
    subs.Add(BusSystem::OnLevelStart, this, &Pattern::HandleNewClient);
    subs.Add(BusSystem::OnBonusLevelStart, this, &Pattern::HandleNewClient);
    subs.Add(BusSystem::OnLevelRestart, this, &Pattern::HandleGameRestart);
    subs.Add(BusSystem::OnNextItem, this, &Pattern::HandleNewItem);
    subs.Add(BusSystem::OnClientInspectionStart, this, &Pattern::HandleClientInspect);
    subs.Add(BusSystem::OnPatternMaterialUpdated, this, &Pattern::UpdateNodeMaterial);
}

// Helpers ---------------------------------------------------------------------------------------

int Pattern::LookSlot() const {
    // A challenge level has its one item in slot 0, whatever currentClientItem says. The single
    // item of a bonus level is in slot 0 too but is looked up through currentClientItem, which
    // therefore has to be 0 there.
    return InChallenge() ? 0 : Game().currentClientItem;
}

// Null has two meanings: the indices lie outside the lists, or the pattern has a 0 in that cell
// and no stitch was made. Callers may pass negative indices, as happens with a cleared power-up
// position.
SceneObject* Pattern::StitchAt(int slot, int x, int y) const {
    if (slot < 0 || slot >= static_cast<int>(objectMatrix.size())) return nullptr;
    const auto& grid = objectMatrix[static_cast<size_t>(slot)];
    if (x < 0 || x >= static_cast<int>(grid.size())) return nullptr;
    const auto& row = grid[static_cast<size_t>(x)];
    if (y < 0 || y >= static_cast<int>(row.size())) return nullptr;
    return row[static_cast<size_t>(y)];
}

// Call it after the renderer has its new material and colour, as the callers here do after
// changing a single stitch. A change to all stitches at once uses Repaint instead.
void Pattern::LookChanged(int slot, int x, int y) {
    if (ItemBacking* chart = targetBoard.Get()) chart->Follow(slot, x, y);
}

// The colour comes from patternMatrix but the palette from the slot, so the two must belong to the
// same item. The fallback colour is made translucent as well.
Color Pattern::TranslucentTarget(int slot, int x, int y) const {
    Color c = kMissingColor;
    const bool inPattern = patternMatrix && x >= 0 && x < Rows(*patternMatrix) && y >= 0 &&
                           y < static_cast<int>((*patternMatrix)[static_cast<size_t>(x)].size());
    if (inPattern && slot >= 0 && slot < static_cast<int>(colorArray.size())) {
        const auto& colors = colorArray[static_cast<size_t>(slot)];
        const int value = (*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)];
        if (value >= 0 && value < static_cast<int>(colors.size())) c = colors[static_cast<size_t>(value)];
    }
    c.a = alphaValue;
    return c;
}

void Pattern::ComputeSpacing() {
    SceneObject* stitchTemplate = Game().nodeGO;
    MeshRenderer* renderer = stitchTemplate ? stitchTemplate->GetComponent<MeshRenderer>() : nullptr;
    if (!renderer) {
        LogError("The stitch template has no renderer; stitches are spaced by their gaps alone");
        objDistance = offsetVector[0];
        return;
    }
    const Vector3 size = renderer->bounds().size;
    // The x spacing separates rows and comes from the template's y size; the y spacing separates
    // columns and comes from its z size. SpawnAll lays rows along local x and columns along local
    // z with these values.
    objDistance = Vector2(size.y + offsetVector[0].x, size.z + offsetVector[0].y);
}

// Keeps a pointer, not a copy, so the grid must stay in place while it is in use. Pattern and
// gridSize are set together here because the loops trust gridSize when they index the pattern.
void Pattern::UsePattern(const IntGrid& pattern) {
    patternMatrix = &pattern;
    gridSize = Vector2(static_cast<float>(Rows(pattern)), static_cast<float>(Columns(pattern)));
}

// Expects the slot's own pattern to have been chosen with UsePattern: colours and marks are read
// from patternMatrix at the stitch's cell, and the read for the mark has no bounds check.
void Pattern::ShowTargetLook(int slot, const MaterialPtr& material) {
    if (slot < 0 || slot >= static_cast<int>(objectMatrix.size())) return;
    const auto& grid = objectMatrix[static_cast<size_t>(slot)];
    for (int x = 0; x < static_cast<int>(grid.size()); ++x) {
        const auto& row = grid[static_cast<size_t>(x)];
        for (int y = 0; y < static_cast<int>(row.size()); ++y)
            if (SceneObject* stitch = row[static_cast<size_t>(y)]) {
                SetLook(stitch, material, TranslucentTarget(slot, x, y));
                LookChanged(slot, x, y);
                MarkStitch(stitch, slot, (*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)]);
            }
    }
}

// Goes from colour number to symbol number to mesh. With the slot's symbols {-1, 2, 0}, colour 1
// gives mesh 2 and colour 2 gives mesh 0. Colour 0 and anything out of range give null, which
// means no mark.
MeshPtr Pattern::SymbolMesh(int slot, int colorNumber) const {
    if (slot < 0 || slot >= static_cast<int>(symbolArray.size())) return nullptr;
    const auto& symbols = symbolArray[static_cast<size_t>(slot)];
    if (colorNumber <= 0 || colorNumber >= static_cast<int>(symbols.size())) return nullptr;
    const int symbol = symbols[static_cast<size_t>(colorNumber)];
    if (symbol < 0 || symbol >= static_cast<int>(symbolMeshes.size())) return nullptr;
    return symbolMeshes[static_cast<size_t>(symbol)];
}

Color Pattern::SymbolInk(int slot, int colorNumber) const {
    if (slot < 0 || slot >= static_cast<int>(colorArray.size())) return Color(1.0f);
    const auto& colors = colorArray[static_cast<size_t>(slot)];
    if (colorNumber < 0 || colorNumber >= static_cast<int>(colors.size())) return Color(1.0f);
    return ColorSymbols::Ink(colors[static_cast<size_t>(colorNumber)]);
}

// The caller decides which colour is marked: SetKnit passes the colour just placed, even a wrong
// one, while ResetKnit and ShowTargetLook pass the target.
void Pattern::MarkStitch(SceneObject* stitch, int slot, int colorNumber) const {
    NodeGO* node = stitch ? stitch->GetComponent<NodeGO>() : nullptr;
    if (node && node->symbol) node->symbol->Set(SymbolMesh(slot, colorNumber), SymbolInk(slot, colorNumber));
}

int Pattern::GetSymbol(int colorNumber) const {
    const int slot = LookSlot();
    if (slot < 0 || slot >= static_cast<int>(symbolArray.size())) return -1;
    const auto& symbols = symbolArray[static_cast<size_t>(slot)];
    if (colorNumber <= 0 || colorNumber >= static_cast<int>(symbols.size())) return -1;
    return symbols[static_cast<size_t>(colorNumber)];
}

// Covers the stitches of every slot, not just the current one, so items waiting for their turn
// follow the setting too.
void Pattern::RefreshSymbols() {
    const bool on = Game().colorAssist;
    for (const auto& grid : objectMatrix)
        for (const auto& row : grid)
            for (SceneObject* stitch : row) {
                NodeGO* node = stitch ? stitch->GetComponent<NodeGO>() : nullptr;
                if (node && node->symbol) node->symbol->Apply(on);
            }
    for (BallBehaviour* ball : balls)
        if (ball && ball->symbol) ball->symbol->Apply(on);
}

// Per-item operations -----------------------------------------------------------------------------

void Pattern::SpawnAll(int index) {
    // Before the call, thisT and the pattern must be set and a 0 pushed to totalNodes for this
    // slot, since the loop below counts into it. The other lists are appended to, so calls have to
    // come in slot order, starting at 0 on cleared lists.
    assert(patternMatrix && thisT && "SpawnAll needs the item's pattern and holder");
    ComputeSpacing();
    GameManager& game = Game();

    // Entry 0 is the base colour, so a pattern's colour number indexes this list directly. With
    // the palette {4, 7} the list holds colours 0, 4 and 7 of colorList, and a cell of value 2
    // gets colour 7.
    std::vector<Color> colors{PatternManager::colorList[0]};
    std::vector<int> palettes;  // of colour numbers 1..n; the bonus colour is no palette entry
    if (game.isChallengeLevel) {
        palettes = PatternManager::challengePatternColors[static_cast<size_t>(game.challengeLevelSelected)];
        for (int palette : palettes)
            colors.push_back(PatternManager::colorList[static_cast<size_t>(palette)]);
    } else if (game.isBonusLevel) {
        colors.push_back(PatternManager::bonusLevelColor);
        palettes.push_back(0);
    } else {
        const int item = PatternManager::clientWishList[static_cast<size_t>(game.currentLevel)]
                                                       [static_cast<size_t>(index)];
        palettes = PatternManager::patternColors[static_cast<size_t>(item)];
        for (int palette : palettes)
            colors.push_back(PatternManager::colorList[static_cast<size_t>(palette)]);
    }
    colorArray.push_back(std::move(colors));
    // Kept beside colorArray entry for entry, whoever filled that list.
    symbolArray.resize(colorArray.size() - 1);
    // The leading -1 stands for colour number 0, which has no symbol, and keeps symbol and colour
    // entries at the same index.
    std::vector<int> symbols{-1};
    for (int symbol : ColorSymbols::Assign(palettes)) symbols.push_back(symbol);
    symbolArray.push_back(std::move(symbols));
    const std::vector<Color>& itemColors = colorArray.back();

    const int rows = static_cast<int>(gridSize.x);
    const int columns = static_cast<int>(gridSize.y);
    // All cells start as null, and those with a 0 in the pattern stay so. The other methods rely
    // on this to tell a hole from a stitch.
    std::vector<std::vector<SceneObject*>> grid(static_cast<size_t>(rows),
                                                std::vector<SceneObject*>(static_cast<size_t>(columns)));
    // Items of a customer start grey and get their target look from HandleGameStart when their
    // turn comes. It does not do this for bonus and challenge items, so those have to show the
    // target from the start.
    const bool showTarget = game.isBonusLevel || game.isChallengeLevel;
    ObjectPool<NodeGO>* pool = game.nodeGOPrefabObjectPool.get();
    if (!pool) LogError("There is no stitch pool; the item is built without stitches");

    // Without a pool the loop is skipped but the empty grid is still appended below, so the slot
    // lists keep equal lengths.
    for (int x = 0; x < rows && pool; ++x) {
        for (int y = 0; y < columns; ++y) {
            const int value = (*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (value == 0) continue;
            NodeGO* node = pool->Instantiate(thisT);
            Color color = grayColor;
            if (showTarget) {
                color = value < static_cast<int>(itemColors.size()) ? itemColors[static_cast<size_t>(value)]
                                                                    : kMissingColor;
                color.a = alphaValue;
            }
            // The position is local to the holder. With spacings 0.5 and 0.4 the stitch of row 3,
            // column 2 lies at (1.5, 0, 0.8).
            node->Init(Vector3(x * objDistance.x, 0.0f, y * objDistance.y), color, x, y, index,
                       normalMaterial);
            grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = node->sceneObject();
            MarkStitch(node->sceneObject(), index, showTarget ? value : 0);
            // Counts the stitches really made. NodeMatrix ends the item when its own count of
            // placed stitches equals this number.
            ++totalNodes[static_cast<size_t>(index)];
        }
    }
    objectMatrix.push_back(std::move(grid));
}

// The index is a colour number, with 0 the base colour. NodeMatrix::RestartLevel asks for one
// colour per yarn strand, possibly more than the item has, and those get the fallback.
Color Pattern::GetColor(int index) const {
    const int slot = Game().currentClientItem;
    if (slot < 0 || slot >= static_cast<int>(colorArray.size())) return kMissingColor;
    const auto& colors = colorArray[static_cast<size_t>(slot)];
    if (index < 0 || index >= static_cast<int>(colors.size())) return kMissingColor;
    return colors[static_cast<size_t>(index)];
}

// Changes only the look. The placed grid and the stitch count belong to NodeMatrix, whose
// PlaceStitch updates them along with this call. The colour keeps its own alpha, which sets a
// knitted stitch apart from the translucent target.
void Pattern::SetKnit(int x, int y, int colorIndex) {
    const int slot = LookSlot();
    SceneObject* stitch = StitchAt(slot, x, y);
    assert(stitch && "SetKnit needs a stitch in the cell");
    if (!stitch) return;
    const bool bonus = InBonus();
    Color color = kMissingColor;
    if (slot < static_cast<int>(colorArray.size())) {
        const auto& colors = colorArray[static_cast<size_t>(slot)];
        if (colorIndex >= 0 && colorIndex < static_cast<int>(colors.size()))
            color = colors[static_cast<size_t>(colorIndex)];
    }
    SetLook(stitch, bonus ? bonusMaterial : normalMaterial, color);
    LookChanged(slot, x, y);
    MarkStitch(stitch, slot, colorIndex);
    PlayState(stitch, bonus ? "CoinPop" : "StitchPopIn");
}

// Puts the target look and target mark back without an animation. NodeMatrix::RemoveNode clears
// the cell in its grid and lowers its count itself.
void Pattern::ResetKnit(int x, int y) {
    const int slot = LookSlot();
    SceneObject* stitch = StitchAt(slot, x, y);
    assert(stitch && "ResetKnit needs a stitch in the cell");
    if (!stitch) return;
    // A challenge level keeps its plain material even while a bonus level is pending.
    SetLook(stitch, InBonus() ? bonusMaterial : normalMaterial, TranslucentTarget(slot, x, y));
    LookChanged(slot, x, y);
    MarkStitch(stitch, slot, (*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)]);
}

void Pattern::SetNextKnitPop(int x, int y) {
    PlayState(StitchAt(Game().currentClientItem, x, y), "StitchPreview");
}

// A world position, valid only for the moment: while the board or its holder is moving, a later
// call for the same cell gives another result. That is why the needles are updated once more after
// a zoom.
Vector3 Pattern::GetKnitPositionAt(int x, int y) const {
    SceneObject* stitch = StitchAt(Game().currentClientItem, x, y);
    return stitch ? stitch->transform()->position() : Vector3(0.0f);
}

int Pattern::GetTotalNodes() const {
    const int slot = Game().currentClientItem;
    if (slot < 0 || slot >= static_cast<int>(totalNodes.size())) return 0;
    return totalNodes[static_cast<size_t>(slot)];
}

// Counts the cells of the pattern in use, not the stitches made, so it works without a stitch
// pool. SetAutoPowerup uses it to judge the size of the item.
int Pattern::GetTotalLevelTiles() const {
    if (!patternMatrix) return 0;
    int count = 0;
    for (int x = 0; x < static_cast<int>(gridSize.x); ++x)
        for (int y = 0; y < static_cast<int>(gridSize.y); ++y)
            if ((*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0) ++count;
    return count;
}

const IntGrid& Pattern::GetMatrixPattern() const {
    return patternMatrix ? *patternMatrix : kNoPattern;
}

void Pattern::CheckResult(const IntGrid& obj) {
    // A pending expiry looks up its stitch through currentClientItem, so it must not run on after
    // the game has moved to another item.
    StopAutoExpiry();
    if (!patternMatrix) return;
    int stitchCells = 0;
    int matches = 0;
    for (int x = 0; x < static_cast<int>(gridSize.x); ++x) {
        for (int y = 0; y < static_cast<int>(gridSize.y); ++y) {
            const int target = (*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (target == 0) continue;
            ++stitchCells;
            // The placed grid may be smaller than the pattern; target cells it lacks count as not
            // matched.
            const bool inGrid =
                x < static_cast<int>(obj.size()) && y < static_cast<int>(obj[static_cast<size_t>(x)].size());
            if (inGrid && obj[static_cast<size_t>(x)][static_cast<size_t>(y)] == target) ++matches;
        }
    }
    assert(stitchCells > 0 && "every item has at least one stitch");
    // The share of stitch cells with exactly the target colour. With 40 stitch cells and 30
    // matches the result is 0.75; holes in the pattern count on neither side.
    const float result =
        stitchCells > 0 ? static_cast<float>(matches) / static_cast<float>(stitchCells) : 0.0f;
    // Handlers run before the result is stored in the game manager, so they have to use the
    // argument; currentLevelResult still holds the earlier value at this point.
    BusSystem::CallLevelEndResult(result);
    GameManager& game = Game();
    game.currentLevelResult = result;
    // The customer's average counts one result per item: an attempt that fails is knitted again,
    // and only the attempt that passes is added.
    if (result >= kPassMark) game.currentClientPercentage += result;
}

// Swaps the mesh only; materials and colours stay, so knitted stitches keep their state. Without a
// shop or with a selection outside the skin list the stitches remain as they are.
void Pattern::UpdateNodeMaterial() {
    ShopManager* shop = ShopManager::Instance();
    if (!shop || shop->selectedPattern < 0 ||
        shop->selectedPattern >= static_cast<int>(shop->patternSkinsMesh.size()))
        return;
    const MeshPtr& skin = shop->patternSkinsMesh[static_cast<size_t>(shop->selectedPattern)];
    for (const auto& grid : objectMatrix)
        for (const auto& row : grid)
            for (SceneObject* stitch : row)
                if (MeshRenderer* renderer = RendererOf(stitch)) renderer->mesh = skin;
    if (ItemBacking* chart = targetBoard.Get()) chart->Repaint();
}

// Item sequence -----------------------------------------------------------------------------------

void Pattern::HandleNewClient(int clientIndex) {
    GameManager& game = Game();
    game.isGoldRush = false;
    ExtensionMethods::RemoveAllChildren(transform());
    transform()->SetLocalPosition(initialPosition);
    transform()->SetLocalScale(Vector3(1.0f));
    // These pointers name the holders just removed. The list must be empty before the new items
    // are made, also because LaidOut takes any slot within its size for an item of a customer.
    oldPatterns.clear();

    // The board takes its place once the items exist (a fit needs them), before the needles are put
    // on the first stitch.
    auto place = [this](const BoardPlacement& p) {
        transform()->SetLocalPosition(p.position);
        transform()->SetLocalScale(Vector3(p.scale));
    };
    if (game.isChallengeLevel) {
        CreateAllPatterns(true);
        aimedSlot = 0;
        place(ZoomPlacement(0));
        HandleGameStart(game.challengeLevelSelected);
    } else if (game.isBonusLevel) {
        CreateAllPatterns(false);
        aimedSlot = 0;
        place(ZoomPlacement(0));
        HandleGameStart(game.currentBonusLevel);
    } else {
        CreateAllPatterns(false);
        // Here -1 means that the board shows the overview and no item is zoomed. Refit reads this
        // to choose which placement to compute again.
        aimedSlot = -1;
        place(RestPlacement());
        // HandleGameStart takes ball colours from this item but the pattern from currentLevel and
        // currentClientItem. Both must name the same item, so the game has to stand on this
        // customer's first item by now.
        HandleGameStart(PatternManager::clientWishList[static_cast<size_t>(clientIndex)][0]);
        StartRoutine(HandleZoomInit());
    }
}

Pattern::HolderPlacement Pattern::LaidOut(int slot) const {
    HolderPlacement placement;
    if (slot < static_cast<int>(oldPatterns.size())) {
        // The content's end position is used and not the holder's transform, which may be shrunk
        // beside another item or in the middle of a tween. Measuring it then would make each new
        // fit depend on the last one.
        const int item = PatternManager::clientWishList[static_cast<size_t>(Game().currentLevel)]
                                                       [static_cast<size_t>(slot)];
        placement.position = PatternManager::endItemPosition[static_cast<size_t>(item)];
        placement.rotation = QuaternionFromEuler(PatternManager::endItemRotation[static_cast<size_t>(item)]);
        placement.scale = PatternManager::endItemScale[static_cast<size_t>(item)];
    } else if (thisT) {
        // Single items have no entry in oldPatterns and no table place, so their holder is read
        // directly. FitSingleItem scales it evenly, so the x scale stands for all three axes.
        placement.position = thisT->localPosition();
        placement.rotation = thisT->localRotation();
        placement.scale = thisT->localScale().x;
    }
    return placement;
}

// Extends lo and hi and does not reset them, so several slots can be joined into one area. Callers
// start with lo above hi; an item without stitches leaves them that way, which Fit recognises as
// empty.
void Pattern::GrowArea(int slot, Vector2& lo, Vector2& hi) const {
    if (slot < 0 || slot >= static_cast<int>(objectMatrix.size())) return;
    if (slot >= static_cast<int>(oldPatterns.size()) && !thisT) return;
    // Where the item is laid out, whether or not it is beside another item just now.
    const HolderPlacement holder = LaidOut(slot);
    const auto& grid = objectMatrix[static_cast<size_t>(slot)];
    for (const auto& row : grid)
        for (SceneObject* stitch : row) {
            if (!stitch) continue;
            // The stitch's place on the board, with half a spacing round it for the stitch itself.
            const Vector3 local = stitch->transform()->localPosition();
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of the corner number picks the x side and bit 1 the z side, so 0 to 3
                // visit all four corners. The half spacing is added before the holder's scale and
                // rotation, so it is scaled and turned with the item.
                const Vector3 edge(local.x + ((corner & 1) ? 0.5f : -0.5f) * objDistance.x, 0.0f,
                                   local.z + ((corner & 2) ? 0.5f : -0.5f) * objDistance.y);
                const Vector3 p = holder.position + holder.rotation * (holder.scale * edge);
                lo = glm::min(lo, Vector2(p.x, p.z));
                hi = glm::max(hi, Vector2(p.x, p.z));
            }
        }
}

Pattern::BoardPlacement Pattern::Fit(Vector2 lo, Vector2 hi, const TableWindow& window,
                                     float maxScale) const {
    BoardPlacement placement;
    placement.position = initialPosition;
    // The bounds are still inverted, so there was no stitch to fit: the board stays at its initial
    // position with the default scale.
    if (hi.x < lo.x || hi.y < lo.y) return placement;
    // The area's corners turned as the board is turned, in its parent's x and z.
    const Quaternion turn = transform()->localRotation();
    Vector2 tlo(1e9f), thi(-1e9f);
    for (int corner = 0; corner < 4; ++corner) {
        const Vector3 p = turn * Vector3((corner & 1) ? hi.x : lo.x, 0.0f, (corner & 2) ? hi.y : lo.y);
        tlo = glm::min(tlo, Vector2(p.x, p.z));
        thi = glm::max(thi, Vector2(p.x, p.z));
    }
    const Vector2 size = glm::max(thi - tlo, Vector2(1e-4f));
    const Vector2 room = window.max - window.min;
    // The tighter direction decides, and maxScale caps it. An area of 8 by 4 in a window of 4 by 3
    // gives 0.5 and 0.75, so with a cap of 1 the scale is 0.5. The minimum size set above keeps
    // the division away from zero.
    placement.scale = std::min({maxScale, room.x / size.x, room.y / size.y});
    // A turned point lands at position + scale * point, so this position brings the area's centre
    // onto the window's centre. With a window centre of (1, 0), an area centre of (4, 2) and scale
    // 0.5 it is (-1, -1).
    const Vector2 centre = (window.min + window.max) * 0.5f - placement.scale * (tlo + thi) * 0.5f;
    placement.position = Vector3(centre.x, initialPosition.y, centre.y);
    return placement;
}

Pattern::BoardPlacement Pattern::RestPlacement() const {
    if (overviewWindow.empty()) return BoardPlacement{1.0f, initialPosition};
    Vector2 lo(1e9f), hi(-1e9f);
    // All items are joined into one area, so the overview shows the whole order and not only the
    // current item.
    for (int slot = 0; slot < static_cast<int>(oldPatterns.size()); ++slot) GrowArea(slot, lo, hi);
    return Fit(lo, hi, overviewWindow, maxOverviewScale);
}

Pattern::BoardPlacement Pattern::ZoomPlacement(int slot) const {
    const GameManager& game = Game();
    const bool single = game.isChallengeLevel || game.isBonusLevel;
    // Without a knitting window the placement comes from the content's table for the item. Single
    // items have no such entry and are already sized by FitSingleItem, so they stay at the initial
    // place.
    if (knitWindow.empty()) {
        if (single) return BoardPlacement{1.0f, initialPosition};
        const int item =
            PatternManager::clientWishList[static_cast<size_t>(game.currentLevel)][static_cast<size_t>(slot)];
        return BoardPlacement{PatternManager::gameZoomPatternScale[static_cast<size_t>(item)],
                              PatternManager::gameZoomPatternPosition[static_cast<size_t>(item)]};
    }
    Vector2 lo(1e9f), hi(-1e9f);
    GrowArea(single ? 0 : slot, lo, hi);
    return Fit(lo, hi, knitWindow, maxKnitScale);
}

void Pattern::CreateAllPatterns(bool isDaily) {
    GameManager& game = Game();
    // The four lists share the slot as their index and are cleared together; one left over would
    // shift its entries against the others.
    totalNodes.clear();
    colorArray.clear();
    symbolArray.clear();
    objectMatrix.clear();

    if (isDaily || game.isBonusLevel) {
        // A challenge wins over a pending bonus level: with both flags set, isDaily makes this
        // false and the grid comes from the challenge list.
        const bool bonusSource = game.isBonusLevel && !isDaily;
        const int sourceIndex = bonusSource ? game.currentBonusLevel : game.challengeLevelSelected;
        const IntGrid& source =
            bonusSource ? PatternManager::bonusLevelsPatternList[static_cast<size_t>(sourceIndex)]
                        : PatternManager::challengeLevelsPatternList[static_cast<size_t>(sourceIndex)];
        SceneObject* holder = scene()->CreateObject("Pattern_" + std::to_string(sourceIndex), transform());
        thisT = holder->transform();
        UsePattern(source);
        // Has to stand between UsePattern and SpawnAll: it needs gridSize for the fit, and it
        // pushes the count that SpawnAll adds to.
        FitSingleItem(thisT);
        SpawnAll(0);
    } else {
        const std::vector<int>& wishes =
            PatternManager::clientWishList[static_cast<size_t>(game.currentLevel)];
        for (int slot = 0; slot < static_cast<int>(wishes.size()); ++slot) {
            const int item = wishes[static_cast<size_t>(slot)];
            SceneObject* holder = scene()->CreateObject("Pattern_" + std::to_string(item), transform());
            thisT = holder->transform();
            UsePattern(PatternManager::patternList[static_cast<size_t>(item)]);
            totalNodes.push_back(0);
            SpawnAll(slot);
            oldPatterns.push_back(thisT);
            // Comes after the push because it finds the holder through oldPatterns at this slot.
            LayOutHolder(slot);
        }
        const int current = game.currentClientItem;
        // The loop leaves pattern and holder on the last wish, so both are set back to the item to
        // be knitted first.
        UsePattern(PatternManager::patternList[static_cast<size_t>(wishes[static_cast<size_t>(current)])]);
        thisT = oldPatterns[static_cast<size_t>(current)];
    }
    game.isPlaying = true;
    BusSystem::CallTableSettled();
}

void Pattern::FitSingleItem(Transform* holder) {
    // The spacing depends on the stitch template only, so it is the same before the first spawn.
    ComputeSpacing();
    const float rows = gridSize.x;
    const float columns = gridSize.y;
    // The longer side decides the scale: a grid of 28 by 20 gets 14 / 28 = 0.5.
    holder->SetLocalScale(Vector3(1.0f) * (kSingleItemFit / std::max(rows, columns)));
    // An item with more rows than columns is shifted along z by half the difference. With 20 rows,
    // 12 columns, a row spacing of 0.5 and scale 14 / 20 = 0.7 the shift is 8 * 0.5 * 0.5 * 0.7 =
    // 1.4.
    if (rows > columns)
        holder->SetLocalPosition(Vector3(0.0f, 0.0f, 1.0f) *
                                 ((rows - columns) * objDistance.x * 0.5f * holder->localScale().x));
    else
        holder->SetLocalPosition(Vector3(0.0f));
    holder->SetLocalEulerAngles(Vector3(0.0f));
    totalNodes.push_back(0);
}

void Pattern::LayOutHolder(int slot) {
    const int item =
        PatternManager::clientWishList[static_cast<size_t>(Game().currentLevel)][static_cast<size_t>(slot)];
    Transform* holder = oldPatterns[static_cast<size_t>(slot)];
    // The tweens are killed first, since one still running would overwrite the place set below.
    // Tween handles exist for the first kMostItems slots only.
    if (static_cast<size_t>(slot) < kMostItems) {
        holderMoves[static_cast<size_t>(slot)].Kill();
        holderScales[static_cast<size_t>(slot)].Kill();
    }
    holder->SetLocalScale(Vector3(1.0f) * PatternManager::endItemScale[static_cast<size_t>(item)]);
    holder->SetLocalPosition(PatternManager::endItemPosition[static_cast<size_t>(item)]);
    holder->SetLocalEulerAngles(PatternManager::endItemRotation[static_cast<size_t>(item)]);
}

// The meaning of level depends on the mode: the challenge number, the bonus level number or the
// item's index in the pattern list. SetupBalls receives the same value and tells the modes apart
// in the same way.
void Pattern::HandleGameStart(int level) {
    GameManager& game = Game();
    const bool challenge = game.isChallengeLevel;
    const bool bonus = !challenge && game.isBonusLevel;

    const auto& bagLevels = PatternManager::coinFlyLevelList;
    if (std::find(bagLevels.begin(), bagLevels.end(), level) != bagLevels.end()) ShowMoneyBag();

    if (challenge) {
        // NodeMatrix's ProgressionName takes these offsets off again: challenge 3 is stored as
        // 10003 and reported as Challenge_3. Change both places together.
        game.currentAnalyticsLevel = level + 10000;
    } else if (bonus) {
        game.currentAnalyticsLevel = level + 1000;
    } else {
        game.currentAnalyticsLevel = level;
        Analytics().Progression(ProgressionStatus::Start, "Item_" + std::to_string(level));
    }

    if (!challenge && !bonus) {
        // Pattern and holder are switched first, because the painting and the choice of the
        // power-up cell below both read the pattern in use.
        UsePattern(PatternManager::patternList[static_cast<size_t>(CurrentItemIndex())]);
        thisT = oldPatterns[static_cast<size_t>(game.currentClientItem)];
        game.isPlaying = true;
        ShowTargetLook(game.currentClientItem, normalMaterial);
        // Must follow ShowTargetLook, which would paint over the mark. It also saves the stitch's
        // present colour for later, and that has to be the target colour and not the grey from
        // SpawnAll.
        SetAutoPowerup();
    } else {
        game.autoPowerupPosition = kNoAutoPowerup;
    }

    // Comes last because it raises OnLevelPatternInit, on which NodeMatrix reads size, colours and
    // pattern from this board and clears its grid. By then everything must describe the new item.
    SetupBalls(level);
}

void Pattern::ShowMoneyBag() {
    if (!coinFly) return;
    coinFly->sceneObject()->SetActive(true);
    coinFly->ResetFly();
}

void Pattern::SetupBalls(int level) {
    GameManager& game = Game();
    const bool challenge = game.isChallengeLevel;
    const bool bonus = !challenge && game.isBonusLevel;
    int colorCount = 1;
    if (challenge)
        colorCount =
            static_cast<int>(PatternManager::challengePatternColors[static_cast<size_t>(level)].size());
    else if (!bonus)
        colorCount = static_cast<int>(PatternManager::patternColors[static_cast<size_t>(level)].size());
    const int slot = challenge || bonus ? 0 : game.currentClientItem;
    const std::vector<Color>& colors = colorArray[static_cast<size_t>(slot)];
    // Ball k stands for colour number k + 1, as number 0 is the base colour. With two colours,
    // balls 0 and 1 get colours 1 and 2 and ball 2 is hidden.
    for (int k = 0; k < static_cast<int>(balls.size()) && k < 3; ++k) {
        BallBehaviour* ball = balls[static_cast<size_t>(k)];
        if (!ball) continue;
        const bool shown = k + 1 <= colorCount;
        ball->sceneObject()->SetActive(shown);
        if (shown)
            ball->HandleMaterialColor(k + 1 < static_cast<int>(colors.size()) ? colors[k + 1]
                                                                              : kMissingColor);
        if (ball->symbol)
            ball->symbol->Set(shown ? SymbolMesh(slot, k + 1) : nullptr, SymbolInk(slot, k + 1));
    }
    auto place = [this](int k, const Vector3& position) {
        BallBehaviour* ball = k < static_cast<int>(balls.size()) ? balls[static_cast<size_t>(k)] : nullptr;
        if (!ball) return;
        ball->transform()->SetLocalPosition(position);
        // The symbol is placed on its own with its offset; moving the ball alone would leave the
        // mark at the old place.
        if (ball->symbol) ball->symbol->transform()->SetLocalPosition(position + ball->symbolOffset);
    };
    if (colorCount == 1) {
        place(0, kOneBall);
    } else if (colorCount == 2) {
        for (int k = 0; k < 2; ++k) place(k, kTwoBalls[k]);
    } else if (colorCount == 3) {
        for (int k = 0; k < 3; ++k) place(k, kThreeBalls[k]);
    }
    BusSystem::CallLevelPatternInit();
    // With a single colour there is nothing to choose, so the ball is selected for the player.
    // This has to follow the raise above, which makes NodeMatrix reset its colour to 0 and would
    // wipe an earlier choice.
    if (colorCount == 1 && !balls.empty() && balls[0]) balls[0]->ForceSelectThis();
}

Routine Pattern::HandleZoomInit() {
    co_await WaitSeconds(kFirstZoomDelay);
    ZoomInItem();
    co_await WaitSeconds(kStickUpdateDelay);
    BusSystem::CallUpdateStickPosition();
}

void Pattern::ZoomInItem() {
    const int slot = Game().currentClientItem;
    MoveBoard(ZoomPlacement(slot), slot);
}

void Pattern::ZoomOutItem() {
    MoveBoard(RestPlacement(), -1);
}

void Pattern::MoveBoard(const BoardPlacement& target, int slot) {
    // Remembered before the tweens start, so a Refit during the move aims at the same view.
    aimedSlot = slot;
    TweenManager& tweens = scene()->tweens();
    boardScale = tweens.Scale(transform(), target.scale, kZoomSeconds).SetEase(Ease::InBack);
    boardMove = tweens.LocalMove(transform(), target.position, kZoomSeconds).SetEase(Ease::InBack);
    // The holders use the same duration and easing as the board, so neighbours make way while the
    // board zooms.
    MoveHolders(slot, target, false);
}

void Pattern::PlaceNeighbours(int slot, const BoardPlacement& zoom,
                              std::vector<HolderPlacement>& placements) const {
    const int count = static_cast<int>(oldPatterns.size());
    placements.clear();
    // Each move starts from the laid-out places, so shrinking never builds up from one zoom to the
    // next. With slot -1 nothing else is done, and the result sends every holder back to its own
    // place.
    for (int k = 0; k < count; ++k) placements.push_back(LaidOut(k));
    if (slot < 0 || slot >= count || neighbourWindow.empty()) return;
    // Board space to its parent's (x, z) as the zoom places the board, and back.
    const Quaternion turn = transform()->localRotation();
    auto toParent = [&](const Vector3& p) {
        const Vector3 q = zoom.position + turn * (zoom.scale * p);
        return Vector2(q.x, q.z);
    };
    auto toBoard = [&](Vector2 p, float height) {
        // Undoes toParent in reverse order: position, then scale, then turn. The height was
        // dropped on the way there, so the caller's own height is put back.
        Vector3 q = glm::inverse(turn) * ((Vector3(p.x, zoom.position.y, p.y) - zoom.position) / zoom.scale);
        q.y = height;
        return q;
    };
    struct Box {
        Vector2 lo{1e9f}, hi{-1e9f};
        void Grow(const Box& b) {
            lo = glm::min(lo, b.lo);
            hi = glm::max(hi, b.hi);
        }
        bool Inside(const TableWindow& w) const {
            return lo.x >= w.min.x && lo.y >= w.min.y && hi.x <= w.max.x && hi.y <= w.max.y;
        }
    };
    auto area = [&](int k) {
        Vector2 lo(1e9f), hi(-1e9f);
        GrowArea(k, lo, hi);
        Box box;
        for (int corner = 0; corner < 4; ++corner) {
            const Vector2 p = toParent(Vector3((corner & 1) ? hi.x : lo.x, 0.0f, (corner & 2) ? hi.y : lo.y));
            box.lo = glm::min(box.lo, p);
            box.hi = glm::max(box.hi, p);
        }
        return box;
    };
    // The other items by the side of the knitted one they lie on (below, above, left, right on
    // the screen: -z, +z, -x, +x of the parent), each side's items together.
    const Box current = area(slot);
    std::array<Box, 4> sides;
    std::array<int, kMostItems> sideOf{};
    for (int k = 0; k < count; ++k) {
        if (k == slot) continue;
        const Box b = area(k);
        // Each value is the free distance on one side, negative where the boxes overlap in that
        // direction; the largest names the side. With the current item at 0..2 on both axes and
        // another at x 0.5..1.5, y -3..-1, the gaps are 1, -5, -1.5 and -1.5, so it lies below.
        // Equal gaps go to the first.
        const float gaps[4] = {current.lo.y - b.hi.y, b.lo.y - current.hi.y, current.lo.x - b.hi.x,
                               b.lo.x - current.hi.x};
        const int side = static_cast<int>(std::max_element(gaps, gaps + 4) - gaps);
        sideOf[static_cast<size_t>(k)] = side;
        sides[static_cast<size_t>(side)].Grow(b);
    }
    const float gap = 0.04f;
    for (int side = 0; side < 4; ++side) {
        const Box& group = sides[static_cast<size_t>(side)];
        // Inverted bounds mean that no item lies on this side. A group already inside the window
        // keeps its laid-out places.
        if (group.hi.x < group.lo.x || group.Inside(neighbourWindow)) continue;
        // The room on that side: the window beyond the knitted item.
        TableWindow room = neighbourWindow;
        if (side == 0) room.max.y = std::min(room.max.y, current.lo.y - gap);
        if (side == 1) room.min.y = std::max(room.min.y, current.hi.y + gap);
        if (side == 2) room.max.x = std::min(room.max.x, current.lo.x - gap);
        if (side == 3) room.min.x = std::max(room.min.x, current.hi.x + gap);
        const Vector2 size = glm::max(group.hi - group.lo, Vector2(1e-4f));
        const Vector2 roomSize = glm::max(room.max - room.min, Vector2(1e-4f));
        // Groups are only made smaller, never larger. A group of 3 by 1 in a room of 1.5 by 2
        // shrinks to 0.5. The lower limit keeps the items from vanishing when hardly any room is
        // left.
        const float shrink = std::clamp(std::min(roomSize.x / size.x, roomSize.y / size.y), 0.05f, 1.0f);
        const Vector2 centre = (group.lo + group.hi) * 0.5f;
        const Vector2 half = size * shrink * 0.5f;
        Vector2 moved;
        for (int axis = 0; axis < 2; ++axis)
            moved[axis] =
                room.min[axis] + half[axis] <= room.max[axis] - half[axis]
                    ? std::clamp(centre[axis], room.min[axis] + half[axis], room.max[axis] - half[axis])
                    : (room.min[axis] + room.max[axis]) * 0.5f;
        for (int k = 0; k < count; ++k) {
            if (k == slot || sideOf[static_cast<size_t>(k)] != side) continue;
            HolderPlacement& place = placements[static_cast<size_t>(k)];
            // Distances from the group's centre shrink with the items, so their arrangement is
            // kept: an item 2 units from the centre ends 1 unit from it at shrink 0.5.
            const Vector2 at = moved + (toParent(place.position) - centre) * shrink;
            place.position = toBoard(at, place.position.y);
            place.scale *= shrink;
        }
    }
}

void Pattern::MoveHolders(int slot, const BoardPlacement& zoom, bool refit) {
    // Single-item levels have no entries here. With more than kMostItems there would be holders
    // without a tween handle, so all of them stay where they are.
    if (oldPatterns.empty() || oldPatterns.size() > kMostItems) return;
    PlaceNeighbours(slot, zoom, holderPlaces);
    TweenManager& tweens = scene()->tweens();
    for (size_t k = 0; k < oldPatterns.size(); ++k) {
        Transform* holder = oldPatterns[k];
        const HolderPlacement& place = holderPlaces[k];
        if (!holder) continue;
        // A running move only gets new end values and keeps its timing; with none running the
        // holder is set at once, so a refit starts no animation of its own.
        if (refit && holderMoves[k] && holderScales[k]) {
            holderMoves[k].ChangeEnd(place.position);
            holderScales[k].ChangeEnd(Vector3(place.scale));
        } else if (refit) {
            holder->SetLocalPosition(place.position);
            holder->SetLocalScale(Vector3(place.scale));
        } else {
            holderMoves[k].Kill();
            holderScales[k].Kill();
            // A holder already in place gets no tween. Rotation needs no check, since
            // PlaceNeighbours changes only position and scale.
            if (holder->localPosition() == place.position && holder->localScale() == Vector3(place.scale))
                continue;
            holderScales[k] = tweens.Scale(holder, place.scale, kZoomSeconds).SetEase(Ease::InBack);
            holderMoves[k] = tweens.LocalMove(holder, place.position, kZoomSeconds).SetEase(Ease::InBack);
        }
    }
}

void Pattern::Refit() {
    const int slot = aimedSlot;
    // A slot of -1 passes this test on purpose, as it stands for the overview. With no items built
    // there is nothing to fit.
    if (objectMatrix.empty() || slot >= static_cast<int>(objectMatrix.size())) return;
    const BoardPlacement target = slot < 0 ? RestPlacement() : ZoomPlacement(slot);
    if (boardMove && boardScale) {
        boardMove.ChangeEnd(target.position);
        boardScale.ChangeEnd(Vector3(target.scale));
    } else {
        transform()->SetLocalPosition(target.position);
        transform()->SetLocalScale(Vector3(target.scale));
    }
    MoveHolders(slot, target, true);
}

void Pattern::HandleNewItem() {
    StartRoutine(MovePrevItem(true));
    Game().isGoldRush = false;
}

Routine Pattern::MovePrevItem(bool newItem) {
    co_await WaitSeconds(kItemSwitchDelay);
    if (!newItem) {
        ZoomOutItem();
        co_return;
    }
    // The item index is read after the wait, when the game manager already points to the new item.
    // The item is started before the zoom, so the balls and the target look are right while the
    // board moves.
    HandleGameStart(CurrentItemIndex());
    ZoomInItem();
    co_await WaitSeconds(kStickUpdateDelay);
    BusSystem::CallUpdateStickPosition();
}

void Pattern::HandleClientInspect() {
    for (BallBehaviour* ball : balls)
        if (ball) ball->sceneObject()->SetActive(false);
    // The items beside the last one go back to their laid-out places before the layout is shown.
    if (aimedSlot >= 0) MoveHolders(-1, BoardPlacement{}, false);
    // Both routines run side by side: after 0.51 s skipping is allowed and the holders are set to
    // their final places, and after 1 s the board zooms out to show them all.
    StartRoutine(MovePrevItem(false));
    StartRoutine(ClientInspectCor());
}

Routine Pattern::ClientInspectCor() {
    co_await WaitSeconds(kInspectSkipDelay);
    BusSystem::CallClientCanSkip();
    for (int slot = 0; slot < static_cast<int>(oldPatterns.size()); ++slot) LayOutHolder(slot);
}

// True when the holder in use is the one of currentClientItem. Between the game manager's step to
// the next item and HandleGameStart they differ. Single-item levels have no list to compare with
// and always count as current.
bool Pattern::ItemIsCurrent() const {
    const GameManager& game = Game();
    if (game.isChallengeLevel || game.isBonusLevel || oldPatterns.empty()) return true;
    const int slot = game.currentClientItem;
    return slot >= 0 && slot < static_cast<int>(oldPatterns.size()) &&
           oldPatterns[static_cast<size_t>(slot)] == thisT;
}

void Pattern::HandleGameRestart() {
    // The game manager moves on to the next item a second before the board does: until then the
    // current pattern is the finished item's, and there is nothing to restart.
    if (!ItemIsCurrent()) return;
    // The old expiry is stopped before the repaint, so it cannot fire later and remove the new
    // mark chosen below ahead of its time.
    StopAutoExpiry();
    GameManager& game = Game();
    const int slot = LookSlot();
    ShowTargetLook(slot, InBonus() ? bonusMaterial : normalMaterial);
    if (game.isChallengeLevel || game.isBonusLevel) {
        game.autoPowerupPosition = kNoAutoPowerup;
    } else {
        SetAutoPowerup();
        Analytics().Progression(ProgressionStatus::Start,
                                "Item_" + std::to_string(game.currentAnalyticsLevel));
    }
}

// Auto power-up ------------------------------------------------------------------------------------

void Pattern::SetAutoPowerup() {
    GameManager& game = Game();
    game.autoPowerupPosition = kNoAutoPowerup;
    // An item with exactly minNodesForAuto stitches gets no mark; it takes at least one more.
    if (GetTotalLevelTiles() <= minNodesForAuto) return;

    const int rows = static_cast<int>(gridSize.x);
    const int columns = static_cast<int>(gridSize.y);
    // The middle third of the rows. With 10 rows the limits are about 3.33 and 6.67, which
    // truncate to rows 3 to 6, both in the check below and in the draw.
    const float low = gridSize.x / 3.0f;
    const float high = 2.0f * gridSize.x / 3.0f;
    // The content keeps a stitch in the middle third of every item that gets a mark; without one
    // the draw below would never end.
    bool bandHasStitch = false;
    for (int x = static_cast<int>(low); x <= static_cast<int>(high) && x < rows; ++x)
        for (int y = 0; y < columns; ++y)
            if ((*patternMatrix)[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0) bandHasStitch = true;
    assert(bandHasStitch && "an item with a mark needs a stitch in its middle rows");
    if (!bandHasStitch) {
        LogError("Item has no stitch in its middle rows; it gets no auto power-up");
        return;
    }

    int row = 0;
    int column = 0;
    // Draws cells until one holds a stitch. The check above is what lets this loop end.
    do {
        row = static_cast<int>(Random::Range(low, high));
        column = Random::Range(0, columns);
    } while ((*patternMatrix)[static_cast<size_t>(row)][static_cast<size_t>(column)] == 0);

    game.autoPowerupPosition = Vector2(static_cast<float>(row), static_cast<float>(column));
    SceneObject* stitch = StitchAt(game.currentClientItem, row, column);
    if (MeshRenderer* renderer = RendererOf(stitch)) {
        // Kept so that HandleAutoExpire can give the stitch its target look back; it must be read
        // before the colour is cleared below.
        normalColor = renderer->color();
        // The mark shows the auto material with its own colour.
        renderer->SetSharedMaterial(autoMaterial);
        renderer->ClearColor();
    }
    LookChanged(game.currentClientItem, row, column);
    // Ends an expiry still counting for an earlier mark, so only one runs at a time. The new
    // position is already stored by now, and the new routine reads it when its time is up.
    StopAutoCoroutine();
    autoCoroutine = StartRoutine(HandleAutoExpire());
}

// The handle outlives its routine, so once a mark has been set this raises OnAutoBonusStop even if
// the expiry is long over. NodeMatrix calls it before raising the start of the bonus, so the stop
// does not cancel the new run.
void Pattern::StopAutoCoroutine() {
    if (!autoCoroutine) return;
    BusSystem::CallAutoBonusStop();
    StopAutoExpiry();
}

void Pattern::StopAutoExpiry() {
    // The handle is kept: it still names the last expiry routine once that one is over.
    if (autoCoroutine) scene()->routines().Stop(autoCoroutine);
}

Routine Pattern::HandleAutoExpire() {
    // Game time with the settings or the shop open (or the window away) does not count: nobody can
    // reach the mark then. Unpaused, this ends on the frame a wait of the same length would.
    double due = Time::timeAsDouble + timeBeforeAutoExpire - kWaitSlack;
    while (Time::timeAsDouble < due) {
        co_await NextFrame();
        // Each paused frame moves the deadline by its own length. With a limit of 10 s begun at
        // time 100 and 4 s of pause, the mark expires at about 114.
        if (Game().isPaused) due += Time::deltaTime;
    }
    GameManager& game = Game();
    const Vector2 mark = game.autoPowerupPosition;
    SetLook(StitchAt(game.currentClientItem, static_cast<int>(mark.x), static_cast<int>(mark.y)),
            normalMaterial, normalColor);
    LookChanged(game.currentClientItem, static_cast<int>(mark.x), static_cast<int>(mark.y));
    // Cleared only after the repaint, which needs the position. From here on NodeMatrix knits this
    // cell like any other.
    game.autoPowerupPosition = kNoAutoPowerup;
}
