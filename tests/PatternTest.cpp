// The knit board in the game's own scene parts (managers, stage, board), driven through the bus as
// the HUD and the stitch engine drive it: building the items of a level, scoring, the item
// sequence with its zooms and timings, restarts, bonus and challenge fits and the auto power-up.
#include "board/NodeMatrix.h"
#include "board/Pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TempPrefs.h"
#include "board/BallBehaviour.h"
#include "board/NodeGO.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/MeshRenderer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "flow/GameManager.h"
#include "meta/ShopManager.h"
#include "ports/OutputEvents.h"
#include "scene/BoardScene.h"
#include "scene/GameScene.h"
#include "scene/SceneParts.h"
#include "scene/StageScene.h"
#include "support/BusRecorder.h"
#include "ui/MoneyFly.h"

namespace {

using knit_test::BusRecorder;

// The length of one simulated frame in seconds. Step passes it to the scene and Run assumes 60 of
// them to the second, so the two must change together.
constexpr float kFrame = 1.0f / 60.0f;
const Color kCyan(0.0f, 1.0f, 1.0f, 1.0f);

// The colour comes in by value, so the palette entry handed over keeps its own alpha. The tests
// use this to build the expected look of a stitch not yet knitted.
Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// Gives each test a fresh board scene, a cleared bus and a known random seed. Tests move time with
// Step or Run, begin levels with the Start helpers, and read the result from the board's own
// fields, from recorded bus events or from captured output.
class PatternTest : public ::testing::Test {
  protected:
    // The bus, the clock and the random generator are shared by the whole program, so they are
    // reset before Build. Clearing the bus after Build would drop whatever the new scene had
    // subscribed, and seeding later would leave the draws made while building unrepeatable.
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
        Random::InitState(1);
        Build();
    }
    // The scene is destroyed while the bus is still in use, and the bus is emptied afterwards, so
    // nothing the scene does while it goes away can leave a trace for the next test.
    void TearDown() override {
        scene.reset();
        BusSystem::ClearAll();
    }

    // The parts of the game scene the board lives in, built and woken as the game builds them.
    void Build() {
        scene = std::make_unique<Scene>();
        BuildBoardScene(*scene);
        manager = GameManager::Instance();
        pattern = manager->currentPattern;
        ASSERT_NE(pattern, nullptr);
        board = pattern->sceneObject();
        // One frame has already run when a test body starts, so tests that check a delay measure
        // it from a time they read themselves, not from zero.
        Step(1);
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) scene->Step(kFrame);
    }
    // Converts seconds to the nearest whole number of frames: 1.95 s is 117 frames and 0.05 s is
    // 3. Without the added half, a product that lands just under a whole number would be cut down
    // and lose a frame.
    void Run(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // What the game manager does when a customer is finished: every stitch back to the pool.
    void FinishCustomer() { manager->nodeGOPrefabObjectPool->DisposeAll(); }

    // The manager's fields are set before the event goes out, because the handlers run inside the
    // call and read them. The bonus and challenge flags are left as they are, so a test that comes
    // from such a level must clear them first.
    void StartLevel(int level) {
        manager->currentLevel = level;
        manager->currentClientItem = 0;
        BusSystem::CallLevelStart(level);
    }
    // Leaves isBonusLevel set after the call. A test that goes on to another kind of level has to
    // reset the flag itself.
    void StartBonus(int bonusIndex) {
        manager->isBonusLevel = true;
        manager->currentBonusLevel = bonusIndex;
        BusSystem::CallBonusLevelStart(bonusIndex);
    }
    // Raises the same event as a normal level, with the challenge's index as its argument. What
    // sets it apart is the flag, which must therefore be true before the call and stays true until
    // the test clears it.
    void StartChallenge(int challengeIndex) {
        manager->isChallengeLevel = true;
        manager->challengeLevelSelected = challengeIndex;
        BusSystem::CallLevelStart(challengeIndex);
    }

    /// The board as the content's own zoom and rest values place it (a scene that sets no fit
    /// windows); the game scene fits items into its windows instead (tested below).
    void UseContentPlacements() {
        pattern->knitWindow = {};
        pattern->overviewWindow = {};
        pattern->neighbourWindow = {};
    }
    /// Every stitch of `slot` lies inside `window` of the board's parent space.
    void ExpectInside(int slot, const Pattern::TableWindow& window, const std::string& what) {
        // Positions are taken in the space of the board's parent, so the board's own zoom and
        // shift count towards the result. The window is flat: its y range is compared with z. The
        // edges count as inside, and it is the stitch's origin that is tested, not its outline.
        const Transform* frame = board->transform()->parent();
        ForEachStitch(slot, [&](int x, int y, SceneObject* stitch) {
            const Vector3 p = frame->InverseTransformPoint(stitch->transform()->position());
            EXPECT_TRUE(p.x >= window.min.x && p.x <= window.max.x && p.z >= window.min.y &&
                        p.z <= window.max.y)
                << what << ": stitch (" << x << ", " << y << ") at " << p.x << ", " << p.z;
        });
    }

    // Takes the slot, then the row x, then the column y, with no range check. The result is null
    // for a cell that holds no stitch, so callers pass cells they know to be filled.
    SceneObject* Stitch(int slot, int x, int y) const {
        return pattern
            ->objectMatrix[static_cast<size_t>(slot)][static_cast<size_t>(x)][static_cast<size_t>(y)];
    }
    static MeshRenderer* RendererOf(SceneObject* stitch) { return stitch->GetComponent<MeshRenderer>(); }

    // Every stitch of slot `slot`, with its cell.
    template <class F>
    void ForEachStitch(int slot, F visit) const {
        // Empty cells are null in the object matrix and are skipped, so the number of visits
        // equals the number of stitches and the visitor may use the object without a check.
        const auto& grid = pattern->objectMatrix[static_cast<size_t>(slot)];
        for (size_t x = 0; x < grid.size(); ++x)
            for (size_t y = 0; y < grid[x].size(); ++y)
                if (grid[x][y]) visit(static_cast<int>(x), static_cast<int>(y), grid[x][y]);
    }

    // The player's grid for the current item: the target with `wrong` applied per cell.
    template <class F>
    IntGrid Knitted(F colourAt) const {
        // The target is a reference to the content's own grid, so the changes go into a copy. The
        // callback runs once per cell, empty ones included, row by row from the top. Callers that
        // count stitches rely on that order and must pass over zeros themselves.
        const IntGrid& target = pattern->GetMatrixPattern();
        IntGrid grid = target;
        for (size_t x = 0; x < grid.size(); ++x)
            for (size_t y = 0; y < grid[x].size(); ++y)
                grid[x][y] = colourAt(static_cast<int>(x), static_cast<int>(y), target[x][y]);
        return grid;
    }

    // A cell holds a stitch when its number is not zero, whatever the colour, so each such cell
    // adds one.
    static int Stitches(const IntGrid& p) {
        int n = 0;
        for (const auto& row : p)
            for (int v : row) n += v != 0;
        return n;
    }

    // Collects the names of the item start events in the order they were written. The search at
    // position 0 is a prefix test, and the empty defaults let lines without a status or name drop
    // out instead of raising an error.
    std::vector<std::string> ItemStarts() const {
        std::vector<std::string> names;
        for (const auto& line : output.With("analytics"))
            if (line.value("status", "") == "Start" && line.value("name", "").rfind("Item_", 0) == 0)
                names.push_back(line.value("name", ""));
        return names;
    }

    // Declared ahead of the scene, these two are constructed before it and destroyed after it, so
    // preferences and output capture are in place for as long as the scene lives.
    TempPrefs prefs;
    OutputCapture output;
    std::unique_ptr<Scene> scene;
    // Plain pointers that own nothing. Build fills them in, and they must not be used once
    // TearDown has reset the scene.
    GameManager* manager = nullptr;
    Pattern* pattern = nullptr;
    SceneObject* board = nullptr;
};

// Building the items -------------------------------------------------------------------------------

TEST_F(PatternTest, SceneWiresTheBoardTheStitchTemplateAndMaterials) {
    EXPECT_EQ(board->name, "Board");
    EXPECT_EQ(manager->nodeGO, scene->Find("nodeGO"));
    EXPECT_FALSE(manager->nodeGO->activeSelf()) << "the template is never shown";
    EXPECT_NE(manager->nodeGO->GetComponent<NodeGO>(), nullptr);
    ASSERT_NE(pattern->normalMaterial, nullptr);
    ASSERT_NE(pattern->bonusMaterial, nullptr);
    ASSERT_NE(pattern->autoMaterial, nullptr);
    EXPECT_EQ(pattern->initialPosition, BoardLayout::kBoardRest) << "recorded when enabled";

    // The template's world box gives the stitch spacing of the content: 0.10 between rows, 0.08
    // between columns.
    const Vector3 size = manager->nodeGO->GetComponent<MeshRenderer>()->bounds().size;
    EXPECT_NEAR(size.y, 0.06f, 0.003f);
    EXPECT_NEAR(size.z, 0.13f, 0.003f);

    // States are found by name, so a renamed one would fail here first. Later tests see them
    // played: StitchPopIn by SetKnit on an ordinary item, CoinPop by SetKnit on a bonus item, and
    // StitchPreview by SetNextKnitPop.
    Animator* animator = manager->nodeGO->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    for (const char* state : {"StitchPopIn", "CoinPop", "StitchPreview"})
        EXPECT_NE(animator->controller->FindState(state), nullptr) << state;
}

// Calls CreateAllPatterns directly instead of raising a level start. The items are built but none
// is made current, which is why even the first one is still grey here.
TEST_F(PatternTest, Item0IsBuiltGreyWithItsColourListAndSpacing) {
    manager->currentLevel = 0;
    pattern->CreateAllPatterns(false);

    // These lists have one entry per slot. A colour list starts with the entry for number 0, the
    // empty cell, so a number in the grid can index it directly: 1 gives palette colour 7.
    ASSERT_EQ(pattern->totalNodes.size(), 3u);
    EXPECT_EQ(pattern->totalNodes[0], 42);
    ASSERT_EQ(pattern->colorArray.size(), 3u);
    const std::vector<Color> expected{PatternManager::colorList[0], PatternManager::colorList[7]};
    EXPECT_EQ(pattern->colorArray[0], expected);
    EXPECT_NEAR(pattern->objDistance.x, 0.10f, 0.003f);
    EXPECT_NEAR(pattern->objDistance.y, 0.08f, 0.003f);

    Transform* holder = pattern->oldPatterns[0];
    EXPECT_EQ(holder->sceneObject()->name, "Pattern_0");
    int stitches = 0;
    ForEachStitch(0, [&](int x, int y, SceneObject* stitch) {
        ++stitches;
        EXPECT_EQ(stitch->transform()->parent(), holder);
        EXPECT_TRUE(stitch->activeInHierarchy());
        const NodeGO* node = stitch->GetComponent<NodeGO>();
        EXPECT_EQ(node->x, x);
        EXPECT_EQ(node->y, y);
        EXPECT_EQ(node->index, 0);
        // Rows run along the holder's local x and columns along its local z. With the spacing
        // above, the stitch at row 3, column 2 sits near (0.30, 0, 0.16).
        EXPECT_EQ(stitch->transform()->localPosition(),
                  Vector3(x * pattern->objDistance.x, 0.0f, y * pattern->objDistance.y));
        EXPECT_EQ(RendererOf(stitch)->color(), pattern->grayColor);
        EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
        EXPECT_EQ(RendererOf(stitch)->drawnMaterial(), pattern->normalMaterial.get()) << "no copy";
    });
    EXPECT_EQ(stitches, 42);
    EXPECT_EQ(pattern->objectMatrix[0][0][0], nullptr) << "row 0 starts with four empty cells";
    // The holder has as many children as there are stitches, so an empty cell creates no object at
    // all.
    EXPECT_EQ(holder->childCount(), 42);

    // GetColor reads the current slot (0): colour 1 is palette 7, anything beyond is cyan.
    EXPECT_EQ(pattern->GetColor(1), PatternManager::colorList[7]);
    // The list for this item has two entries, so 2 is the first number past its end. It and the
    // negative number both fall back to cyan instead of reading outside the list.
    EXPECT_EQ(pattern->GetColor(2), kCyan);
    EXPECT_EQ(pattern->GetColor(-1), kCyan);
    EXPECT_EQ(pattern->GetTotalNodes(), 42);
    EXPECT_EQ(pattern->GetTotalLevelTiles(), 42);
}

TEST_F(PatternTest, LevelStartMakesItem0CurrentAndLeavesTheOthersGrey) {
    // The recorder has to exist before the level starts, since both events are raised during that
    // call.
    BusRecorder events{{"OnTableSettled", "OnLevelPatternInit"}};
    manager->isGoldRush = true;
    StartLevel(0);

    EXPECT_EQ(events.Count("OnTableSettled"), 1);
    EXPECT_EQ(events.Count("OnLevelPatternInit"), 1);
    EXPECT_FALSE(manager->isGoldRush);
    EXPECT_TRUE(manager->isPlaying);
    // For an ordinary item this number is the item's index. The later tests show the other ranges:
    // bonus 3 reports 1003 and challenge 3 reports 10003, so the kinds do not overlap there.
    EXPECT_EQ(manager->currentAnalyticsLevel, 0);
    EXPECT_EQ(ItemStarts(), std::vector<std::string>{"Item_0"});

    // Three holders, named by item index, at their laid-out places.
    ASSERT_EQ(board->transform()->childCount(), 3);
    for (int slot = 0; slot < 3; ++slot) {
        Transform* holder = board->transform()->GetChild(slot);
        EXPECT_EQ(holder->sceneObject()->name, "Pattern_" + std::to_string(slot));
        EXPECT_EQ(pattern->oldPatterns[static_cast<size_t>(slot)], holder);
        EXPECT_EQ(holder->localPosition(), PatternManager::endItemPosition[static_cast<size_t>(slot)]);
        EXPECT_EQ(holder->localScale(), Vector3(0.7f));
    }
    EXPECT_EQ(pattern->thisT, pattern->oldPatterns[0]);
    EXPECT_EQ(&pattern->GetMatrixPattern(), &PatternManager::patternList[0])
        << "the content's grid, not a copy";
    // Rows first, then columns: 4 by 14 gives 56 cells, of which 42 hold a stitch.
    EXPECT_EQ(pattern->GetMatrixData(), Vector2(4.0f, 14.0f));
    EXPECT_EQ(pattern->totalNodes, (std::vector<int>{42, Stitches(PatternManager::patternList[1]),
                                                     Stitches(PatternManager::patternList[2])}));

    // The current item shows its translucent target colours; the waiting ones stay grey.
    const Color yellow = WithAlpha(PatternManager::colorList[7], pattern->alphaValue);
    // One random stitch carries the auto power-up mark and wears another material, so it has to be
    // left out of the colour check.
    const Vector2 mark = manager->autoPowerupPosition;
    ForEachStitch(0, [&](int x, int y, SceneObject* stitch) {
        if (x == static_cast<int>(mark.x) && y == static_cast<int>(mark.y)) return;
        EXPECT_EQ(RendererOf(stitch)->color(), yellow);
        EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
    });
    for (int slot = 1; slot < 3; ++slot)
        ForEachStitch(slot, [&](int, int, SceneObject* stitch) {
            EXPECT_EQ(RendererOf(stitch)->color(), pattern->grayColor);
        });
}

TEST_F(PatternTest, KnitUnpickAndPreviewChangeOnlyTheLookOfOneStitch) {
    StartLevel(0);
    Run(3.0f);  // past the first zoom
    // Vector2(-1.0f) is the value for no mark. Setting it makes sure that none of the cells
    // touched below is treated as the marked one.
    manager->autoPowerupPosition = Vector2(-1.0f);
    SceneObject* stitch = Stitch(0, 3, 0);
    Animator* animator = stitch->GetComponent<Animator>();

    pattern->SetKnit(3, 0, 1);
    EXPECT_EQ(RendererOf(stitch)->color(), PatternManager::colorList[7]) << "full alpha";
    EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
    EXPECT_EQ(animator->lastPlayed(), "StitchPopIn");
    EXPECT_EQ(pattern->GetKnitPositionAt(3, 0), stitch->transform()->position());
    // Zero is the answer both for an empty cell and for a cell outside the grid. A stitch in place
    // gives its world position, as the line before shows.
    EXPECT_EQ(pattern->GetKnitPositionAt(0, 0), Vector3(0.0f)) << "no stitch in that cell";
    EXPECT_EQ(pattern->GetKnitPositionAt(99, 99), Vector3(0.0f));

    // A wrong colour number beyond the list shows cyan rather than reading past it.
    pattern->SetKnit(3, 1, 3);
    EXPECT_EQ(RendererOf(Stitch(0, 3, 1))->color(), kCyan);

    // Unpicking restores the translucent target colour, never the grey waiting colour.
    pattern->ResetKnit(3, 0);
    // Half alpha is the board's alphaValue, the same look the current item has before it is
    // knitted.
    EXPECT_EQ(RendererOf(stitch)->color(), WithAlpha(PatternManager::colorList[7], 0.5f));
    EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
    // The single play counted is the pop from SetKnit, so a play started by ResetKnit would raise
    // this to two.
    EXPECT_EQ(animator->playCount(), 1) << "unpicking plays nothing";

    pattern->SetNextKnitPop(3, 2);
    EXPECT_EQ(Stitch(0, 3, 2)->GetComponent<Animator>()->lastPlayed(), "StitchPreview");
    pattern->SetNextKnitPop(0, 0);  // an empty cell: nothing happens
    pattern->SetNextKnitPop(-1, 40);

    // The pop settles back to the stitch's own scale.
    Run(0.5f);
    // This is the stitch's own local scale. The 0.7 of the level's layout sits on the holder and
    // does not show here.
    EXPECT_EQ(stitch->transform()->localScale(), Vector3(1.0f));
}

// Scoring --------------------------------------------------------------------------------------------

TEST_F(PatternTest, ScoresTheFractionOfMatchingStitchesInSinglePrecision) {
    BusRecorder events{{"OnLevelEndResult"}};
    StartLevel(0);
    const IntGrid& item0 = pattern->GetMatrixPattern();

    struct Case {
        const char* what;
        IntGrid grid;
        float expected;
    };
    // Counts stitches for the half-right case. It starts at zero and is used by one Knitted call
    // while the list below is built. The test for zero comes first in that lambda, so empty cells
    // do not advance it: stitches 1 to 21 keep their colour, 22 to 42 get colour 2, and 21/42 is
    // 0.5.
    int seen = 0;
    const std::vector<Case> cases = {
        {"the pattern itself", item0, 1.0f},
        {"nothing right", Knitted([](int, int, int) { return 0; }), 0.0f},
        {"all in the wrong colour", Knitted([](int, int, int t) { return t == 0 ? 0 : 2; }), 0.0f},
        // The first 21 stitches in walk order right, the other 21 wrong: exactly one half.
        {"half right", Knitted([&](int, int, int t) { return t != 0 && ++seen <= 21 ? t : (t ? 2 : 0); }),
         0.5f},
        // Colours on cells without a stitch are never looked at.
        {"extra colour on empty cells", Knitted([](int, int, int t) { return t == 0 ? 3 : t; }), 1.0f},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that exactly one result must come from the attempt that
        // follows.
        events.Clear();
        BusSystem::CallLevelActionEnd(c.grid);
        const std::vector<float> results = events.Payloads<float>("OnLevelEndResult");
        ASSERT_EQ(results.size(), 1u) << c.what;
        // Compared for exact equality, since the score is expected to be the plain
        // single-precision quotient. The same value must arrive by event and be kept on the
        // manager.
        EXPECT_EQ(results[0], c.expected) << c.what;
        EXPECT_EQ(manager->currentLevelResult, c.expected) << c.what;
    }

    // Item 1: the two middle rows knitted all in colour 1, which misses their colour-2 stitches.
    manager->currentClientItem = 1;
    // Makes the item current at once, without the one-second wait that follows CallNextItem. The
    // argument is the item's index, while the slot comes from currentClientItem, so that has to be
    // set first.
    pattern->HandleGameStart(1);
    // The grid has to be fetched again, because the earlier reference still points to item 0.
    const IntGrid& item1 = pattern->GetMatrixPattern();
    int stitches = 0, missed = 0;
    for (size_t x = 0; x < item1.size(); ++x)
        for (int v : item1[x]) {
            stitches += v != 0;
            // Knitting these rows in colour 1 spoils just their colour-2 stitches. Their colour-1
            // stitches stay right, and the other rows are copied from the target.
            missed += (x == 1 || x == 2) && v == 2;
        }
    events.Clear();
    BusSystem::CallLevelActionEnd(Knitted([](int x, int, int t) { return (x == 1 || x == 2) && t ? 1 : t; }));
    const std::vector<float> results = events.Payloads<float>("OnLevelEndResult");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], static_cast<float>(stitches - missed) / static_cast<float>(stitches));
    // Guards the case itself: if the two rows held no colour-2 stitch, nothing would be missed and
    // the exact comparison above would prove little.
    EXPECT_LT(results[0], 1.0f);
}

TEST_F(PatternTest, OnlyPassingAttemptsCountTowardsTheCustomersAverage) {
    // Item 18 has exactly 100 stitches, so 60 and 59 right give 0.6 and 0.59.
    const int item = 18;
    ASSERT_EQ(Stitches(PatternManager::patternList[item]), 100);
    // Finds the first level whose wish list contains the item, so the test does not depend on
    // where the content places it. The search has no other end, so the item must be wished for
    // somewhere.
    int level = 0;
    while (std::find(PatternManager::clientWishList[static_cast<size_t>(level)].begin(),
                     PatternManager::clientWishList[static_cast<size_t>(level)].end(),
                     item) == PatternManager::clientWishList[static_cast<size_t>(level)].end())
        ++level;
    const auto& wishes = PatternManager::clientWishList[static_cast<size_t>(level)];
    StartLevel(level);
    // The slot is the item's place in that level's wish list, which is what the manager counts in.
    manager->currentClientItem =
        static_cast<int>(std::find(wishes.begin(), wishes.end(), item) - wishes.begin());
    pattern->HandleGameStart(item);
    ASSERT_EQ(Stitches(pattern->GetMatrixPattern()), 100);

    // Builds an attempt with the given number of correct stitches, counted in walk order. The
    // counter starts afresh on every call. A wrong stitch gets 2 where the target is 1 and
    // otherwise 1, so it always differs from the target and is never empty.
    auto rightFirst = [&](int right) {
        int n = 0;
        return Knitted([&n, right](int, int, int t) {
            if (t == 0) return 0;
            return ++n <= right ? t : (t == 1 ? 2 : 1);
        });
    };
    manager->currentClientPercentage = 0.0f;
    BusSystem::CallLevelActionEnd(rightFirst(59));
    EXPECT_EQ(manager->currentLevelResult, 0.59f);
    EXPECT_LT(manager->currentLevelResult, Pattern::kPassMark) << "the stitch engine asks for a restart";
    EXPECT_EQ(manager->currentClientPercentage, 0.0f) << "a failed attempt is knitted again";

    BusSystem::CallLevelActionEnd(rightFirst(60));
    EXPECT_EQ(manager->currentLevelResult, 0.6f);
    EXPECT_GE(manager->currentLevelResult, Pattern::kPassMark) << "exactly the mark passes";
    EXPECT_EQ(manager->currentClientPercentage, 0.6f);

    BusSystem::CallLevelActionEnd(rightFirst(100));
    // The field holds a running sum, not yet an average: 0.6 from the attempt that just passed
    // plus 1.0 from this one. The failed 0.59 has left nothing in it.
    EXPECT_EQ(manager->currentClientPercentage, 1.6f);
}

// The item sequence ------------------------------------------------------------------------------------

TEST_F(PatternTest, Level0ZoomsOntoItem0TwoSecondsAfterTheStart) {
    UseContentPlacements();
    BusRecorder events{{"OnUpdateStickPosition"}};
    // Read before the level starts, so the recorded time of the event can be compared with the
    // whole delay.
    const float start = Time::time;
    StartLevel(0);
    Transform* t = board->transform();
    EXPECT_EQ(t->localPosition(), BoardLayout::kBoardRest);
    EXPECT_EQ(t->localScale(), Vector3(1.0f));

    Run(1.95f);
    EXPECT_EQ(t->localScale(), Vector3(1.0f)) << "no zoom before two seconds";
    Run(0.1f);
    EXPECT_NE(t->localScale(), Vector3(1.0f)) << "the zoom is under way";
    EXPECT_EQ(events.Count("OnUpdateStickPosition"), 0);
    // Brings the total to 2.65 s. The wait takes two seconds and the zoom half a second, so the
    // board has arrived by now and its values can be compared exactly.
    Run(0.6f);
    EXPECT_EQ(t->localScale(), Vector3(1.4f));
    EXPECT_EQ(t->localPosition(), Vector3(-2.21f, 0.108f, 2.22f));
    ASSERT_EQ(events.Count("OnUpdateStickPosition"), 1);
    EXPECT_GE(events.Times("OnUpdateStickPosition")[0] - start, 2.5f - 1e-4f);
    // Two frames of slack cover the fact that waits can end only on a frame.
    EXPECT_LT(events.Times("OnUpdateStickPosition")[0] - start, 2.5f + 2 * kFrame);

    // The zoomed item sits in the game view's window (board turned a quarter turn).
    const Vector3 lastStitch =
        board->transform()->parent()->InverseTransformPoint(pattern->GetKnitPositionAt(3, 13));
    EXPECT_NEAR(lastStitch.x, -0.43f, 0.15f);
    EXPECT_NEAR(lastStitch.z, 1.55f, 0.15f);
}

TEST_F(PatternTest, NextItemSwitchesAfterASecondAndZoomsOntoIt) {
    UseContentPlacements();
    StartLevel(0);
    Run(3.0f);
    // Created after the first zoom, so the counts below belong to the second item alone.
    BusRecorder events{{"OnUpdateStickPosition", "OnLevelPatternInit"}};
    pattern->SetKnit(3, 0, 1);  // item 0 finished (one stitch stands for all)
    BusSystem::CallLevelActionEnd(PatternManager::patternList[0]);

    manager->currentClientItem = 1;  // the game manager advanced the item
    manager->isGoldRush = true;
    BusSystem::CallNextItem();
    EXPECT_FALSE(manager->isGoldRush);
    // Stops just short of the one-second wait, at 57 frames. The next run goes on to 63, so the
    // switch is pinned between the two without depending on its exact frame.
    Run(0.95f);
    EXPECT_EQ(events.Count("OnLevelPatternInit"), 0) << "the switch waits a second";
    EXPECT_EQ(pattern->thisT, pattern->oldPatterns[0]);
    Run(0.1f);
    EXPECT_EQ(events.Count("OnLevelPatternInit"), 1);
    EXPECT_EQ(pattern->thisT, pattern->oldPatterns[1]);
    EXPECT_EQ(&pattern->GetMatrixPattern(), &PatternManager::patternList[1]);
    EXPECT_EQ(manager->currentAnalyticsLevel, 1);
    EXPECT_EQ(ItemStarts(), (std::vector<std::string>{"Item_0", "Item_1"}));
    EXPECT_EQ(pattern->GetTotalNodes(), pattern->totalNodes[1]);
    ForEachStitch(1, [&](int x, int y, SceneObject* stitch) {
        // The new item has drawn its own mark, and that stitch does not show its target colour.
        if (Vector2(x, y) == manager->autoPowerupPosition) return;
        const int target = PatternManager::patternList[1][static_cast<size_t>(x)][static_cast<size_t>(y)];
        EXPECT_EQ(RendererOf(stitch)->color(),
                  WithAlpha(pattern->colorArray[1][static_cast<size_t>(target)], 0.5f));
    });
    EXPECT_EQ(RendererOf(Stitch(0, 3, 0))->color(), PatternManager::colorList[7]) << "item 0 stays knitted";
    EXPECT_EQ(pattern->oldPatterns[0]->localPosition(), PatternManager::endItemPosition[0])
        << "items stay put";

    // The total is now 1.65 s after the call: one second of waiting, half a second of zoom and a
    // small margin.
    Run(0.6f);
    EXPECT_EQ(board->transform()->localScale(), Vector3(PatternManager::gameZoomPatternScale[1]));
    EXPECT_EQ(board->transform()->localPosition(), PatternManager::gameZoomPatternPosition[1]);
    EXPECT_EQ(events.Count("OnUpdateStickPosition"), 1);
}

TEST_F(PatternTest, InspectionLetsTheCustomerSkipAfterHalfASecondAndZoomsOut) {
    UseContentPlacements();
    BusRecorder events{{"OnClientCanSkip"}};
    StartLevel(0);
    Run(3.0f);
    // Disturb the layout, as an animation might, to see it restored.
    pattern->oldPatterns[1]->SetLocalPosition(Vector3(5.0f));

    manager->currentClientItem = 0;
    BusSystem::CallClientInspectionStart();
    // After exactly 30 frames the event has not gone out yet. It follows within the next three.
    Run(0.5f);
    EXPECT_EQ(events.Count("OnClientCanSkip"), 0);
    Run(0.05f);
    EXPECT_EQ(events.Count("OnClientCanSkip"), 1);
    for (int slot = 0; slot < 3; ++slot) {
        // The holder moved away above is back in place, so starting the inspection lays the items
        // out again and does not rely on where they were.
        EXPECT_EQ(pattern->oldPatterns[static_cast<size_t>(slot)]->localPosition(),
                  PatternManager::endItemPosition[static_cast<size_t>(slot)]);
        EXPECT_EQ(pattern->oldPatterns[static_cast<size_t>(slot)]->localScale(),
                  Vector3(PatternManager::endItemScale[static_cast<size_t>(slot)]));
    }
    EXPECT_EQ(board->transform()->localScale(), Vector3(1.4f)) << "the zoom-out waits a second";
    // Now 1.65 s into the inspection, past the one-second wait and the half-second zoom back to
    // the resting place.
    Run(1.1f);
    EXPECT_EQ(board->transform()->localScale(), Vector3(1.0f));
    EXPECT_EQ(board->transform()->localPosition(), BoardLayout::kBoardRest);
    // Checked again at the end, since a repeated event would let the customer be skipped more than
    // once.
    EXPECT_EQ(events.Count("OnClientCanSkip"), 1);
}

TEST_F(PatternTest, RestartShowsTheTargetAgainAndDrawsANewMark) {
    StartLevel(0);
    Run(3.0f);
    ForEachStitch(0, [&](int x, int y, SceneObject*) { pattern->SetKnit(x, y, 1); });
    BusSystem::CallLevelRestart();

    // Read after the restart, because the restart draws a new mark and the earlier position may no
    // longer hold.
    const Vector2 mark = manager->autoPowerupPosition;
    ASSERT_NE(mark, Vector2(-1.0f)) << "42 stitches get a mark";
    ForEachStitch(0, [&](int x, int y, SceneObject* stitch) {
        if (Vector2(x, y) == mark) {
            EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->autoMaterial);
            return;
        }
        EXPECT_EQ(RendererOf(stitch)->color(), WithAlpha(PatternManager::colorList[7], 0.5f));
        EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
    });
    EXPECT_EQ(ItemStarts(), (std::vector<std::string>{"Item_0", "Item_0"})) << "the item starts again";
}

TEST_F(PatternTest, ARestartRaisedBeforeTheNextItemIsCurrentChangesNothing) {
    // Every item-to-item switch of every level; many next items are larger than the one before,
    // so reading the finished item's grid with the next slot's stitches would go out of bounds.
    const int levels = static_cast<int>(PatternManager::clientWishList.size());
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The stitches of the previous level go back to the pool before the next level takes its
        // own. The single step after the start lets the old holders go at the end of the frame.
        FinishCustomer();
        StartLevel(level);
        Step(1);
        const int items = static_cast<int>(PatternManager::clientWishList[static_cast<size_t>(level)].size());
        for (int slot = 1; slot < items; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            manager->currentClientItem = slot;
            BusSystem::CallNextItem();
            // Two frames fall well inside the one-second wait, so the finished item is still
            // current while the manager already counts the next slot.
            Step(2);
            // Taken just before the restart. If the restart were acted on, it would add an item
            // start and draw another mark, and one of the two checks would notice.
            const size_t starts = ItemStarts().size();
            const Vector2 mark = manager->autoPowerupPosition;
            BusSystem::CallLevelRestart();
            EXPECT_EQ(ItemStarts().size(), starts);
            EXPECT_EQ(manager->autoPowerupPosition, mark);
            // With the two frames already run this makes 62, enough to pass the wait. The switch
            // must still take place, so the early restart has not cancelled it.
            Run(1.0f);
            EXPECT_EQ(pattern->thisT, pattern->oldPatterns[static_cast<size_t>(slot)]);
        }
    }
}

TEST_F(PatternTest, ASkinChangeReachesEveryStitchOfEveryItem) {
    StartLevel(0);
    ShopManager* shop = ShopManager::Instance();
    // Two empty meshes are enough, because the test compares which object a stitch points to and
    // never looks at the shape.
    const MeshPtr plain = std::make_shared<Mesh>(), cable = std::make_shared<Mesh>();
    shop->patternSkinsMesh = {plain, cable};
    shop->selectedPattern = 1;
    BusSystem::CallPatternMaterialUpdated();
    int stitches = 0;
    for (int slot = 0; slot < 3; ++slot)
        ForEachStitch(slot, [&](int, int, SceneObject* stitch) {
            ++stitches;
            EXPECT_EQ(RendererOf(stitch)->mesh, cable);
        });
    // Shows that the walk covered each item in full, the waiting ones as well as the current one.
    EXPECT_EQ(stitches, pattern->totalNodes[0] + pattern->totalNodes[1] + pattern->totalNodes[2]);

    // A selection without a skin leaves the stitches as they are.
    shop->selectedPattern = 5;
    BusSystem::CallPatternMaterialUpdated();
    EXPECT_EQ(RendererOf(Stitch(0, 3, 0))->mesh, cable);
}

// Bonus and challenge levels ----------------------------------------------------------------------------

TEST_F(PatternTest, BonusLevelFitsOneGoldenItemAndDoesNotZoom) {
    UseContentPlacements();
    // A bonus item has no mark, so the level start must clear a stale position. Otherwise the cell
    // at row 2, column 3 would still pass for the marked one.
    manager->autoPowerupPosition = Vector2(2.0f, 3.0f);  // left over from a normal item
    StartBonus(3);
    const IntGrid& bonus = PatternManager::bonusLevelsPatternList[3];
    const float rows = static_cast<float>(bonus.size()), columns = static_cast<float>(bonus[0].size());

    ASSERT_EQ(board->transform()->childCount(), 1);
    Transform* holder = board->transform()->GetChild(0);
    EXPECT_EQ(holder->sceneObject()->name, "Pattern_3");
    // The longer side decides the scale. Here 19 columns outweigh 15 rows, giving 14/19, or about
    // 0.74.
    EXPECT_EQ(holder->localScale(), Vector3(14.0f / std::max(rows, columns)));
    EXPECT_EQ(holder->localPosition(), Vector3(0.0f)) << "15 rows by 19 columns: no shift";
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f));
    EXPECT_EQ(manager->currentAnalyticsLevel, 1003);
    EXPECT_TRUE(ItemStarts().empty()) << "no item event in a bonus level";
    EXPECT_EQ(pattern->colorArray[0],
              (std::vector<Color>{PatternManager::colorList[0], PatternManager::bonusLevelColor}));
    ForEachStitch(0, [&](int, int, SceneObject* stitch) {
        EXPECT_EQ(RendererOf(stitch)->color(), WithAlpha(PatternManager::bonusLevelColor, 0.5f));
    });

    // Looks for the first filled cell in row 0, which must hold at least one stitch for the search
    // to stop inside the grid.
    int x = 0, y = 0;
    while (bonus[static_cast<size_t>(x)][static_cast<size_t>(y)] == 0) ++y;
    pattern->SetKnit(x, y, 1);
    EXPECT_EQ(RendererOf(Stitch(0, x, y))->sharedMaterial, pattern->bonusMaterial);
    EXPECT_EQ(Stitch(0, x, y)->GetComponent<Animator>()->lastPlayed(), "CoinPop");
    pattern->ResetKnit(x, y);
    // Unpicking keeps the golden material, whereas on an ordinary item it brings back the normal
    // one.
    EXPECT_EQ(RendererOf(Stitch(0, x, y))->sharedMaterial, pattern->bonusMaterial);

    // Longer than the 2.5 s in which an ordinary first item would have been zoomed, so a zoom
    // started by mistake would show.
    Run(3.0f);
    EXPECT_EQ(board->transform()->localScale(), Vector3(1.0f));
    EXPECT_EQ(board->transform()->localPosition(), BoardLayout::kBoardRest);
}

TEST_F(PatternTest, TheGameSceneFitsTheItemsIntoItsWindows) {
    ASSERT_FALSE(pattern->knitWindow.empty()) << "the game scene sets where the knitted item goes";
    ASSERT_FALSE(pattern->overviewWindow.empty());
    ASSERT_FALSE(pattern->neighbourWindow.empty());
    struct Case {
        int level;
        int slot;
    };
    // A wide and a tall item, a level of six, and the last level.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{5, 2}, Case{38, 6}}) {
        const std::string what = "level " + std::to_string(c.level) + " slot " + std::to_string(c.slot);
        StartLevel(c.level);
        // Taken from the board after the start, since the number of items differs from level to
        // level.
        const int items = static_cast<int>(pattern->oldPatterns.size());
        for (int slot = 0; slot < items; ++slot)
            ExpectInside(slot, pattern->overviewWindow, what + ", at the start");
        Run(2.6f);  // the first zoom, onto slot 0
        ExpectInside(0, pattern->knitWindow, what + ", first zoom");
        manager->currentClientItem = c.slot;
        // Called directly, so there is no waiting time as after a level start or a next item, and
        // 0.6 s is enough for the half-second zoom.
        pattern->ZoomInItem();
        Run(0.6f);
        ExpectInside(c.slot, pattern->knitWindow, what + ", zoomed");
        // While one item is being knitted, the others are held to a window of their own, so they
        // cannot spread over the rest of the view.
        for (int slot = 0; slot < items; ++slot)
            if (slot != c.slot) ExpectInside(slot, pattern->neighbourWindow, what + ", beside it");
        pattern->ZoomOutItem();
        Run(0.6f);
        for (int slot = 0; slot < items; ++slot)
            ExpectInside(slot, pattern->overviewWindow, what + ", zoomed out");
        FinishCustomer();
    }
    // The single item of a bonus and of a challenge level is knitted where it rests.
    StartBonus(3);
    ExpectInside(0, pattern->knitWindow, "bonus 3");
    // StartChallenge sets its own flag but does not clear this one, and the two kinds must not be
    // active together here.
    manager->isBonusLevel = false;
    StartChallenge(PatternManager::LargestChallengeLevel());
    ExpectInside(0, pattern->knitWindow, "the largest challenge");
}

TEST_F(PatternTest, ChallengeFitIsTheSameAfterAnotherLevel) {
    // Challenge 3 is 18 rows by 11 columns: scale 14/18, shifted along z by half the extra rows.
    auto fitted = [&]() {
        StartChallenge(3);
        // Takes the last child because holders of an earlier level stay under the board until the
        // end of the frame. Right after a level start the new holder is therefore not always the
        // first.
        Transform* holder = board->transform()->GetChild(board->transform()->childCount() - 1);
        EXPECT_EQ(holder->sceneObject()->name, "Pattern_3");
        return std::make_pair(holder->localScale(), holder->localPosition());
    };
    const auto fresh = fitted();
    const float scale = 14.0f / 18.0f;
    EXPECT_EQ(fresh.first, Vector3(scale));
    // There are 18 - 11 = 7 more rows than columns. Half of that, times the row spacing of about
    // 0.10 and the scale of 0.778, gives a shift of roughly 0.27.
    EXPECT_NEAR(fresh.second.z, 7.0f * pattern->objDistance.x * 0.5f * scale, 1e-6f);
    EXPECT_EQ(fresh.second.x, 0.0f);
    EXPECT_EQ(manager->currentAnalyticsLevel, 10003);
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f));

    // Challenge stitches keep the plain material, even while a bonus level is pending.
    manager->isBonusLevel = true;
    const IntGrid& c3 = PatternManager::challengeLevelsPatternList[3];
    int y = 0;
    while (c3[5][static_cast<size_t>(y)] == 0) ++y;
    pattern->SetKnit(5, y, 2);
    EXPECT_EQ(RendererOf(Stitch(0, 5, y))->sharedMaterial, pattern->normalMaterial);
    EXPECT_EQ(Stitch(0, 5, y)->GetComponent<Animator>()->lastPlayed(), "StitchPopIn");
    pattern->ResetKnit(5, y);
    EXPECT_EQ(RendererOf(Stitch(0, 5, y))->sharedMaterial, pattern->normalMaterial);
    // A restart dresses the stitches again, so the choice of material has to hold there as well as
    // in SetKnit and ResetKnit.
    BusSystem::CallLevelRestart();
    EXPECT_EQ(RendererOf(Stitch(0, 5, y))->sharedMaterial, pattern->normalMaterial);
    manager->isBonusLevel = false;
    FinishCustomer();
    // Cleared so that the next StartLevel is taken as a normal level. The fitting helper sets it
    // again.
    manager->isChallengeLevel = false;

    // After a normal level the fit is the same.
    StartLevel(0);
    Run(3.0f);
    FinishCustomer();
    const auto again = fitted();
    // Exact equality is meant: the spacing and fit must be worked out afresh, with nothing carried
    // over from the level in between.
    EXPECT_EQ(again.first, fresh.first);
    EXPECT_EQ(again.second, fresh.second);
    Step(1);
    EXPECT_EQ(board->transform()->childCount(), 1) << "the level's holders went at the end of the frame";
}

// The auto power-up --------------------------------------------------------------------------------------

TEST_F(PatternTest, AnItemGetsAMarkOnlyWithMoreStitchesThanTheMinimum) {
    manager->currentLevel = 0;
    pattern->CreateAllPatterns(false);  // item 0: 42 stitches
    pattern->minNodesForAuto = 42;
    // Called directly so that the limit can be tried on both sides with one item: 42 stitches
    // against a minimum of 42 give no mark, against 41 they do.
    pattern->SetAutoPowerup();
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f)) << "exactly the minimum: no mark";
    pattern->minNodesForAuto = 41;
    pattern->SetAutoPowerup();
    const Vector2 mark = manager->autoPowerupPosition;
    ASSERT_NE(mark, Vector2(-1.0f));
    EXPECT_NE(PatternManager::patternList[0][static_cast<size_t>(mark.x)][static_cast<size_t>(mark.y)], 0);
    MeshRenderer* renderer = RendererOf(Stitch(0, static_cast<int>(mark.x), static_cast<int>(mark.y)));
    EXPECT_EQ(renderer->sharedMaterial, pattern->autoMaterial);
    // The stitch's own colour has to be removed, not just its material changed, or the old
    // translucent colour would cover the mark's.
    EXPECT_FALSE(renderer->hasColor()) << "the mark shows the material's own colour";
    EXPECT_EQ(renderer->color(), pattern->autoMaterial->color);
    EXPECT_EQ(renderer->drawnMaterial(), pattern->autoMaterial.get()) << "no copy of the material";

    // With the default minimum of 20, item 4 (16 stitches) gets none.
    StartLevel(1);
    manager->currentClientItem = 1;
    pattern->HandleGameStart(4);
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f));
}

TEST_F(PatternTest, TheMarkLiesInTheMiddleThirdOfTheRows) {
    StartLevel(1);  // item 3: 18 rows
    ASSERT_EQ(pattern->GetMatrixPattern().size(), 18u);
    std::set<int> rows;
    // Reseeding in each round gives many different draws that are still the same on every run, so
    // a failing seed can be repeated.
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        Random::InitState(seed);
        pattern->SetAutoPowerup();
        const Vector2 mark = manager->autoPowerupPosition;
        // Eighteen rows split into thirds give a band from 6 to 12. Row 12 is tolerated but not
        // required: the check after the loop asks for 6 and 11.
        ASSERT_GE(mark.x, 6.0f) << "seed " << seed;
        ASSERT_LE(mark.x, 12.0f) << "seed " << seed;
        rows.insert(static_cast<int>(mark.x));
        ASSERT_NE(PatternManager::patternList[3][static_cast<size_t>(mark.x)][static_cast<size_t>(mark.y)],
                  0);
    }
    EXPECT_TRUE(rows.count(6) && rows.count(11)) << "the whole band is drawn from";
}

TEST_F(PatternTest, AMarkExpiresAfterFifteenSecondsQuietly) {
    StartLevel(0);
    const Vector2 mark = manager->autoPowerupPosition;
    ASSERT_NE(mark, Vector2(-1.0f));
    SceneObject* stitch = Stitch(0, static_cast<int>(mark.x), static_cast<int>(mark.y));
    const Color translucent = WithAlpha(PatternManager::colorList[7], 0.5f);
    // The board remembers the marked stitch's ordinary colour here, which is what the stitch must
    // show again once the mark expires.
    EXPECT_EQ(pattern->normalColor, translucent);
    BusRecorder events{{"OnAutoBonusStop"}};

    // The 14.9 s and the further 0.15 s bracket the fifteen seconds: the mark must still stand at
    // the first point and be gone at the second.
    Run(14.9f);
    EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->autoMaterial);
    EXPECT_EQ(manager->autoPowerupPosition, mark);
    Run(0.15f);
    EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
    EXPECT_EQ(RendererOf(stitch)->color(), translucent);
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f));
    EXPECT_EQ(events.Count("OnAutoBonusStop"), 0) << "expiry raises nothing";
}

// Nobody can reach the mark with the settings or the shop open (or the window away): its fifteen
// seconds wait for them.
TEST_F(PatternTest, AMarksTimeStandsStillWhileTheGameIsPaused) {
    StartLevel(0);
    const Vector2 mark = manager->autoPowerupPosition;
    ASSERT_NE(mark, Vector2(-1.0f));
    SceneObject* stitch = Stitch(0, static_cast<int>(mark.x), static_cast<int>(mark.y));
    Run(5.0f);
    manager->isPaused = true;
    // Four times the life of a mark. The scene goes on stepping through the pause, so it is the
    // countdown that has to stand still.
    Run(60.0f);
    EXPECT_EQ(manager->autoPowerupPosition, mark);
    EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->autoMaterial);
    manager->isPaused = false;
    // Together with the 5 s before the pause this makes 14.9 s of play, and the last 0.15 s takes
    // it past fifteen. A countdown that started over after the pause would fail at the end.
    Run(9.9f);
    EXPECT_EQ(manager->autoPowerupPosition, mark);
    Run(0.15f);
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f));
    EXPECT_EQ(RendererOf(stitch)->sharedMaterial, pattern->normalMaterial);
}

TEST_F(PatternTest, AFinishedItemIsLeftAloneWhenItsMarkWouldHaveExpired) {
    StartLevel(0);
    const Vector2 mark = manager->autoPowerupPosition;
    ASSERT_NE(mark, Vector2(-1.0f));
    Run(5.0f);
    // Knits the marked cell along with the rest. If the expiry still ran, it would put the
    // translucent colour back on a finished stitch.
    ForEachStitch(0, [&](int x, int y, SceneObject*) { pattern->SetKnit(x, y, 1); });
    BusSystem::CallLevelActionEnd(PatternManager::patternList[0]);
    // Adds up to 20 s since the start, well past the fifteen at which the mark would have expired.
    Run(15.0f);
    SceneObject* stitch = Stitch(0, static_cast<int>(mark.x), static_cast<int>(mark.y));
    EXPECT_EQ(RendererOf(stitch)->color(), PatternManager::colorList[7]) << "still knitted";
    EXPECT_EQ(manager->autoPowerupPosition, mark) << "the position stays until the next mark";
}

TEST_F(PatternTest, EveryMarkButTheFirstHidesTheIndicator) {
    BusRecorder events{{"OnAutoBonusStop"}};
    manager->currentLevel = 1;  // items 3 (101 stitches) and 4 (16)
    // Builds the items without raising a level start, so no mark has been drawn yet and the next
    // call really is the first.
    pattern->CreateAllPatterns(false);

    pattern->SetAutoPowerup();
    EXPECT_EQ(events.Count("OnAutoBonusStop"), 0) << "the first mark in the board's life";
    pattern->SetAutoPowerup();
    EXPECT_EQ(events.Count("OnAutoBonusStop"), 1);
    // Twenty seconds take the countdown past its end. The next mark must raise the event all the
    // same, so the test for an earlier mark cannot depend on one still running.
    Run(20.0f);  // the mark expires; its routine is over but still named
    pattern->SetAutoPowerup();
    EXPECT_EQ(events.Count("OnAutoBonusStop"), 2);

    // A mark reached by the needles: they stop the countdown, which hides the indicator.
    pattern->StopAutoCoroutine();
    EXPECT_EQ(events.Count("OnAutoBonusStop"), 3);
    const Vector2 reached = manager->autoPowerupPosition;
    Run(20.0f);
    // The position is kept when the countdown is stopped, so the needles can still tell which cell
    // they reached.
    EXPECT_EQ(manager->autoPowerupPosition, reached) << "a stopped countdown never expires";

    // An item too small for a mark raises nothing. (The needles clear the indicator themselves when
    // they reset onto the item; this case is about the board's mark alone.)
    scene->FindObjectOfType<NodeMatrix>(true)->SetEnabled(false);
    manager->currentClientItem = 1;
    pattern->HandleGameStart(4);
    EXPECT_EQ(manager->autoPowerupPosition, Vector2(-1.0f));
    EXPECT_EQ(events.Count("OnAutoBonusStop"), 3);
}

TEST_F(PatternTest, TheMoneyBagShowsForListedStartIndicesOfEveryKind) {
    SceneObject* bag = scene->CreateObject("TestMoneyBag");
    pattern->coinFly = bag->AddComponent<MoneyFly>();
    struct Case {
        const char* what;
        int kind;  // 0 normal level, 1 bonus, 2 challenge
        int index;
        bool shown;
    };
    // Level 0 starts with item 0 (not listed); level 1 with item 3 (listed).
    const Case cases[] = {
        {"item 0", 0, 0, false},  {"item 3", 0, 1, true},      {"bonus 3", 1, 3, true},
        {"bonus 2", 1, 2, false}, {"challenge 5", 2, 5, true}, {"challenge 4", 2, 4, false},
    };
    for (const Case& c : cases) {
        // Hidden before each case, so a bag that shows afterwards was shown by this level and not
        // by an earlier one.
        bag->SetActive(false);
        if (c.kind == 0) StartLevel(c.index);
        if (c.kind == 1) StartBonus(c.index);
        if (c.kind == 2) StartChallenge(c.index);
        EXPECT_EQ(bag->activeSelf(), c.shown) << c.what;
        FinishCustomer();
        // The Start helpers set these flags but never clear them, so without this a normal case
        // after a bonus would be treated as a bonus.
        manager->isBonusLevel = manager->isChallengeLevel = false;
    }
    // Without a bag in the scene nothing is shown and nothing fails.
    pattern->coinFly = nullptr;
    StartLevel(1);
}

// Yarn balls ----------------------------------------------------------------------------------------

TEST_F(PatternTest, OneColourShowsOneSelectedBallInTheMiddle) {
    BusRecorder events{{"OnSelectColor"}};
    StartLevel(0);
    ASSERT_EQ(pattern->balls.size(), 3u);
    BallBehaviour* ball = pattern->balls[0];
    EXPECT_EQ(ball->sceneObject()->name, "Ball0");
    EXPECT_TRUE(ball->sceneObject()->activeSelf());
    EXPECT_FALSE(pattern->balls[1]->sceneObject()->activeSelf());
    EXPECT_FALSE(pattern->balls[2]->sceneObject()->activeSelf());
    EXPECT_EQ(ball->transform()->localPosition(), Vector3(0.0f, 0.0f, -1.753f));
    EXPECT_EQ(ball->sceneObject()->GetComponent<MeshRenderer>()->color(), PatternManager::colorList[7]);
    // The payload is the colour's number in the grid, not its palette index: 1 is sent for palette
    // colour 7.
    EXPECT_EQ(events.Payloads<int>("OnSelectColor"), std::vector<int>{1}) << "chosen at once, without a hold";
    // Balls count from 1 because 0 stands for an empty cell, so a ball's index can be used
    // directly as the number to knit with.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pattern->balls[static_cast<size_t>(k)]->myIndex, k + 1);
}

TEST_F(PatternTest, TwoColoursShowTwoBallsAndSelectNothing) {
    StartLevel(0);
    Run(3.0f);
    // Set up after level 0, whose single colour was selected on its own and would otherwise be
    // counted here.
    BusRecorder events{{"OnSelectColor"}};
    manager->currentClientItem = 1;  // item 1: palette 7 and 5
    BusSystem::CallNextItem();
    Run(1.1f);
    const auto& balls = pattern->balls;
    EXPECT_TRUE(balls[0]->sceneObject()->activeSelf());
    EXPECT_TRUE(balls[1]->sceneObject()->activeSelf());
    EXPECT_FALSE(balls[2]->sceneObject()->activeSelf());
    EXPECT_EQ(balls[0]->transform()->localPosition(), Vector3(-0.917f, 0.0f, -1.628f));
    EXPECT_EQ(balls[1]->transform()->localPosition(), Vector3(1.012f, 0.0f, -1.753f));
    EXPECT_EQ(balls[0]->sceneObject()->GetComponent<MeshRenderer>()->color(), PatternManager::colorList[7]);
    EXPECT_EQ(balls[1]->sceneObject()->GetComponent<MeshRenderer>()->color(), PatternManager::colorList[5]);
    // With more than one colour the choice is left to the player, so no selection is sent.
    EXPECT_TRUE(events.Payloads<int>("OnSelectColor").empty());

    // The customer's inspection hides every ball.
    manager->currentClientItem = 0;
    BusSystem::CallClientInspectionStart();
    for (BallBehaviour* ball : balls) EXPECT_FALSE(ball->sceneObject()->activeSelf());
}

TEST_F(PatternTest, ThreeColoursAndBonusBallPlaces) {
    // Challenge 0 has three colours.
    StartChallenge(0);
    const Vector3 places[3] = {{-1.566f, 0.0f, -1.555f}, {0.0f, 0.0f, -1.753f}, {1.43f, 0.0f, -1.71f}};
    for (int k = 0; k < 3; ++k) {
        BallBehaviour* ball = pattern->balls[static_cast<size_t>(k)];
        EXPECT_TRUE(ball->sceneObject()->activeSelf());
        EXPECT_EQ(ball->transform()->localPosition(), places[k]);
        // The challenge's palette list has no entry for the empty cell, so ball k takes entry k
        // although its colour number is k + 1.
        EXPECT_EQ(ball->sceneObject()->GetComponent<MeshRenderer>()->color(),
                  PatternManager::colorList[static_cast<size_t>(
                      PatternManager::challengePatternColors[0][static_cast<size_t>(k)])]);
    }
    FinishCustomer();
    manager->isChallengeLevel = false;

    BusRecorder events{{"OnSelectColor"}};
    StartBonus(0);
    EXPECT_TRUE(pattern->balls[0]->sceneObject()->activeSelf());
    EXPECT_FALSE(pattern->balls[1]->sceneObject()->activeSelf());
    EXPECT_FALSE(pattern->balls[2]->sceneObject()->activeSelf());
    EXPECT_EQ(pattern->balls[0]->transform()->localPosition(), Vector3(0.0f, 0.0f, -1.753f));
    EXPECT_EQ(pattern->balls[0]->sceneObject()->GetComponent<MeshRenderer>()->color(),
              PatternManager::bonusLevelColor);
    EXPECT_EQ(events.Payloads<int>("OnSelectColor"), std::vector<int>{1});
}

// What the player sees -------------------------------------------------------------------------------

TEST_F(PatternTest, TheGameViewShowsTheItemAsDrawnAboveTheBallRow) {
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(manager->cameraAnimator, camera->sceneObject()->GetComponent<Animator>());
    StartLevel(1);  // item 3: 18 rows of 8, two colours
    EXPECT_EQ(manager->cameraAnimator->triggerHistory().back(), "StartGame");
    Run(3.5f);  // zoomed, and the camera has blended into the game view
    EXPECT_EQ(manager->cameraAnimator->currentState(), "CameraGameIdle");

    // Turns screen pixels into fractions of a 1080 by 1920 screen. The y fraction grows upwards,
    // which is why a stitch lower in the pattern must have the smaller value.
    auto screen = [&](const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return Vector2(s.x / 1080.0f, s.y / 1920.0f);
    };
    // Row 0 is at the top, column 0 on the left, as the pattern is drawn: along every row the
    // stitches go to the right, down every column they go down.
    int rowPairs = 0, columnPairs = 0;
    ForEachStitch(0, [&](int x, int y, SceneObject* stitch) {
        const Vector2 s = screen(stitch->transform()->position());
        // The range is tested before the lookup, and an empty neighbour comes back null, so just
        // pairs with both stitches in place are compared.
        if (SceneObject* right = y + 1 < 8 ? Stitch(0, x, y + 1) : nullptr) {
            EXPECT_GT(screen(right->transform()->position()).x, s.x);
            ++rowPairs;
        }
        if (SceneObject* below = x + 1 < 18 ? Stitch(0, x + 1, y) : nullptr) {
            EXPECT_LT(screen(below->transform()->position()).y, s.y);
            ++columnPairs;
        }
    });
    // Makes sure the comparisons above really took place, as a walk that found no neighbours would
    // otherwise pass unnoticed.
    EXPECT_GT(rowPairs, 50);
    EXPECT_GT(columnPairs, 50);
    // Inside the screen's knitting window, between the ball row and the bars above.
    const float* window = BoardLayout::kKnitScreen;
    ForEachStitch(0, [&](int, int, SceneObject* stitch) {
        const Vector2 s = screen(stitch->transform()->position());
        EXPECT_GT(s.x, window[0] / 1080.0f);
        EXPECT_LT(s.x, (window[0] + window[2]) / 1080.0f);
        EXPECT_GT(s.y, window[1] / 1920.0f);
        EXPECT_LT(s.y, (window[1] + window[3]) / 1920.0f);
    });
    // The balls along the bottom, in order from left to right, clear of the item.
    float lastX = 0.0f;
    // Starting from zero, the first ball must lie right of the screen's left edge and the second
    // right of the first.
    for (int k = 0; k < 2; ++k) {
        const Vector2 s = screen(pattern->balls[static_cast<size_t>(k)]->transform()->position());
        EXPECT_GT(s.y, 0.1f);
        EXPECT_LT(s.y, 0.25f);
        EXPECT_GT(s.x, lastX);
        EXPECT_LT(s.x, 0.95f);
        lastX = s.x;
    }

    // A finger on a ball's picture hits that ball's collider and not its neighbour's.
    for (int k = 0; k < 2; ++k) {
        const Vector3 s =
            camera->WorldToScreenPoint(pattern->balls[static_cast<size_t>(k)]->transform()->position());
        Vector3 origin, direction;
        // The ray is built from the pixel position, not from the fractions that the helper above
        // returns.
        camera->ScreenPointToRay(Vector2(s.x, s.y), origin, direction);
        // Raycast answers a hit with a value of zero or more and a miss with a negative one.
        EXPECT_GE(pattern->balls[static_cast<size_t>(k)]->sceneObject()->GetComponent<BoxCollider>()->Raycast(
                      origin, direction),
                  0.0f);
        // With two balls, 1 - k is the other one: ball 0 is checked against 1, and 1 against 0.
        EXPECT_LT(
            pattern->balls[static_cast<size_t>(1 - k)]->sceneObject()->GetComponent<BoxCollider>()->Raycast(
                origin, direction),
            0.0f);
    }

    // Laid out for the customer, every item of the level is in view.
    manager->currentClientItem = 0;
    BusSystem::CallClientInspectionStart();
    // Two seconds cover the one-second wait and the half-second zoom-out, so the items are at rest
    // when they are measured.
    Run(2.0f);
    const float* overview = BoardLayout::kOverviewScreen;
    for (int slot = 0; slot < static_cast<int>(pattern->objectMatrix.size()); ++slot)
        ForEachStitch(slot, [&](int, int, SceneObject* stitch) {
            const Vector2 s = screen(stitch->transform()->position());
            EXPECT_GT(s.x, overview[0] / 1080.0f);
            EXPECT_LT(s.x, (overview[0] + overview[2]) / 1080.0f);
            EXPECT_GT(s.y, overview[1] / 1920.0f);
            EXPECT_LT(s.y, (overview[1] + overview[3]) / 1920.0f);
        });
}

}  // namespace
