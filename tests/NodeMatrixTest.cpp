// The stitch engine in the game scene: the serpentine walk and its reverse, timing of hold knitting,
// wrong colours, the auto power-up, unpicking, pause, bonus, challenge and gold-rush coins, and the
// end of an item.
#include "board/NodeMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KnitFixture.h"
#include "board/Pattern.h"
#include "content/PatternManager.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "meta/ShopManager.h"
#include "support/BusRecorder.h"

namespace {

using namespace knit_test;
using Cells = std::vector<std::pair<int, int>>;

// Zero means no cell here and any other number is a colour, so the default gives a full grid in
// colour 1. With value 0 the same helper builds the placed grid expected once everything has been
// unpicked.
IntGrid Filled(int rows, int columns, int value = 1) {
    return IntGrid(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(columns), value));
}

// Coins as raised, next to where the main camera saw the cursor's stitch at that moment.
struct ScreenPoints {
    const Pattern* board = nullptr;
    const NodeMatrix* engine = nullptr;
    std::vector<Vector3> points;
    std::vector<Vector3> seen;
    // Runs inside the coin event, so the cursor and the camera are read at the moment of the
    // payment, not after the walk has moved on. Both vectors grow by one per call, which lets a
    // test compare them index by index.
    void Hit(Vector3 p) {
        points.push_back(p);
        seen.push_back(
            Camera::main()->WorldToScreenPoint(board->GetKnitPositionAt(engine->currentX, engine->currentY)));
    }
};

// Positions read back through the parents may differ in the last bit.
void ExpectSamePlace(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The using declarations make these fixture methods public because one test keeps a table of
// lambdas that call them through a NodeMatrixTest reference. A test body belongs to a derived
// class, and C++ refuses it protected members reached through a base reference.
class NodeMatrixTest : public KnitFixture {
  public:
    using KnitFixture::PressUndo;
    using KnitFixture::ReleaseUndo;
    using KnitFixture::Restart;
    using KnitFixture::Run;

  protected:
    // Looks only at cell (0, 0) of each pattern, so each pattern needs at least one row and one
    // column. Returns -1 when every pattern has a stitch in that corner.
    static int FirstWithEmptyCorner(const std::vector<IntGrid>& patterns) {
        for (size_t i = 0; i < patterns.size(); ++i)
            if (patterns[i][0][0] == 0) return static_cast<int>(i);
        return -1;
    }
    static int FirstBonusWithEmptyCorner() {
        return FirstWithEmptyCorner(PatternManager::bonusLevelsPatternList);
    }
    static int FirstChallengeWithEmptyCorner() {
        return FirstWithEmptyCorner(PatternManager::challengeLevelsPatternList);
    }

    // The animator flag for moving needles: set while a hold knits, cleared by a release, a pause
    // or the end of the item.
    bool IsOn() const { return engine->stickAnimator->GetBool("IsOn"); }
    Vector3 StickPosition() const { return engine->stick->transform()->position(); }

    // Unpicks while watching the count; returns the cells in the order they were unpicked.
    Cells UnpickAll() {
        Cells removed;
        // Read before the press, because the press itself already unpicks the first stitch.
        int before = engine->currentNode;
        PressUndo();
        // At most 30 seconds of frames at 60 a second, so an unpick that stalls ends in a failed
        // comparison instead of a hang.
        for (int i = 0; i < 60 * 30 && engine->currentNode > 0; ++i) {
            // After an unpick the cursor stands on the cell just emptied, so a drop in the count
            // is enough to identify it. The check comes before the step in order to catch the
            // stitch removed by the press.
            if (engine->currentNode < before) removed.emplace_back(engine->currentX, engine->currentY);
            before = engine->currentNode;
            Step(1);
        }
        // When the count reaches 0 the loop condition fails before the body runs again, so the
        // last cell has to be recorded here. The undo button is still held on return; the caller
        // releases it.
        if (engine->currentNode < before) removed.emplace_back(engine->currentX, engine->currentY);
        return removed;
    }
};

// Walk order ---------------------------------------------------------------------------------------------

TEST_F(NodeMatrixTest, KnitsInASerpentineAndUnpicksInReverse) {
    // Cells are (row, column) pairs. Even rows run from column 0 upwards and odd rows come back,
    // so (0, 2) is followed by (1, 2) and not by (1, 0).
    KnitOwnItem(Filled(3, 3));
    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 9; }));
    Release("Ball0");
    const Cells order = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(PlacedCells(), order);
}

TEST_F(NodeMatrixTest, UnpickingWalksBackAndLeavesTheNeedlesOnTheFirstStitch) {
    KnitOwnItem(Filled(3, 3));
    Press("Ball0");
    // Seven stitches fill rows 0 and 1 and the first cell of row 2, so the reverse walk crosses
    // two row ends.
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 7; }));
    Release("Ball0");

    EXPECT_TRUE(engine->stick->activeSelf());
    const Cells removed = UnpickAll();
    const Cells reverse = {{2, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_EQ(removed, reverse);
    EXPECT_EQ(engine->gridOfBallIndex, Filled(3, 3, 0));
    // While the button is held the unpick tool stands on the grid instead of the needles, and keeps
    // waiting on the first stitch.
    Run(1.0f);
    EXPECT_FALSE(engine->stick->activeSelf());
    EXPECT_TRUE(engine->removeTool->activeSelf());
    EXPECT_EQ(engine->currentNode, 0);

    ReleaseUndo();
    EXPECT_TRUE(engine->stick->activeSelf());
    EXPECT_FALSE(engine->removeTool->activeSelf());
    ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(0, 0));

    // Knitting resumes at the earliest free cell.
    placed.clear();
    Press("Ball0");
    EXPECT_EQ(PlacedCells(), (Cells{{0, 0}}));
}

TEST_F(NodeMatrixTest, CellsWithoutAStitchAreSkippedAndNeverCounted) {
    struct Case {
        IntGrid grid;
        Cells order;
    };
    // The direction follows the row number, even when earlier rows are empty. In the second grid
    // row 0 has no stitch, yet row 1 still runs backwards and gives (1, 2) before (1, 1). In the
    // first grid the walk takes columns 0 and 2 of row 0, then 2 and 1 of row 1, then 0 and 1 of
    // row 2.
    const std::vector<Case> cases = {
        {{{1, 0, 1}, {0, 1, 1}, {1, 1, 0}}, {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 0}, {2, 1}}},
        {{{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}, {{1, 2}, {1, 1}}},
        {{{0, 0}, {0, 0}, {0, 1}}, {{2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.grid));
        // The fixture is rebuilt by hand for each case, so the placed stitches and the engine
        // state start fresh. The recorder is created after that, inside the loop, and counts the
        // events of one case only.
        TearDown();
        SetUp();
        BusRecorder events{{"OnLevelActionEnd"}};
        KnitOwnItem(c.grid);
        // The needles wait on the first stitch cell.
        ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(c.order[0].first, c.order[0].second));
        Press("Ball0");
        // Far longer than needed: six stitches take the press and five steps of 0.15 s, or 0.75 s.
        // The rest of the hold shows that nothing is added after the last stitch.
        Run(3.0f);
        Release("Ball0");
        EXPECT_EQ(PlacedCells(), c.order);
        EXPECT_EQ(engine->currentNode, static_cast<int>(c.order.size()));
        const std::vector<IntGrid> ends = events.Payloads<IntGrid>("OnLevelActionEnd");
        ASSERT_EQ(ends.size(), 1u) << "the item ends on its last stitch";
        // The event carries the grid of placed colours. All stitches are colour 1 and were knitted
        // in colour 1, so it equals the target, with the gaps still 0.
        EXPECT_EQ(ends[0], c.grid);
    }
}

// Hold knitting
// ----------------------------------------------------------------------------------------------

TEST_F(NodeMatrixTest, AHoldKnitsOnTheFrameOfThePressAndThenEveryStepUntilTheRelease) {
    KnitOwnItem(Filled(4, 5));
    Press("Ball0");
    ASSERT_EQ(placed.size(), 1u) << "the first stitch comes with the press";
    EXPECT_TRUE(IsOn());
    Run(1.0f);
    Release("Ball0");
    EXPECT_FALSE(IsOn());
    // The spacing check below begins with stitch 2 against stitch 1. The gap after the press
    // stitch is left out, since that stitch comes with the press and not from a timed step.
    const size_t knitted = placed.size();
    // 0.15 s apart: 9 frames at 60 a second.
    for (size_t i = 2; i < knitted; ++i) EXPECT_NEAR(placed[i].time - placed[i - 1].time, 0.15f, 1e-4f);
    EXPECT_EQ(knitted, 1u + 6u);  // 1 s of frames holds six more steps of 0.15 s
    Run(1.0f);
    EXPECT_EQ(placed.size(), knitted) << "nothing after the release";
    // Seven stitches fill the five cells of row 0 and then (1, 4) and (1, 3) on the way back,
    // which makes (1, 2) the next free cell.
    EXPECT_EQ(engine->currentNode, static_cast<int>(knitted));
    // The needles stand on the next free cell.
    ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(1, 2));
}

TEST_F(NodeMatrixTest, AWrongColourIsPlacedLikeARightOneAndScored) {
    KnitOwnItem(Filled(3, 3, 1));
    // Four stitches of colour 2, then the rest in colour 1.
    Press("Ball1");
    // RunUntil stops on the frame of the fourth stitch, so the release comes before a fifth can be
    // knitted in the wrong colour.
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 4; }));
    Release("Ball1");
    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 9; }));
    Release("Ball0");
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].correct, i >= 4) << i;
    // Ball numbers start at 0 and colours at 1, so Ball1 knits colour 2. Its four stitches are (0,
    // 0), (0, 1), (0, 2) and (1, 2); the last lies at the right end of row 1 because that row is
    // walked backwards.
    const IntGrid expected = {{2, 2, 2}, {1, 1, 2}, {1, 1, 1}};
    EXPECT_EQ(engine->gridOfBallIndex, expected);
    // The score is the share of stitches whose colour matches the target: five of nine.
    EXPECT_FLOAT_EQ(game->currentLevelResult, 5.0f / 9.0f);
    // The stitch shows the colour that was knitted.
    EXPECT_EQ(board->objectMatrix[0][0][0]->GetComponent<MeshRenderer>()->color(), board->GetColor(2));
}

TEST_F(NodeMatrixTest, PulsesOncePerStitchWhenVibrationIsOn) {
    KnitOwnItem(Filled(2, 3));
    game->canVibrate = true;
    Press("Ball0");
    Run(0.4f);
    Release("Ball0");
    // One pulse with the press, then one for each of the steps at 0.15 s and 0.30 s; the next
    // would come at 0.45 s, after the release.
    EXPECT_EQ(haptics->pulses, 3);
    EXPECT_EQ(haptics->lastLength, NodeMatrix::kPulseMilliseconds);
    PressUndo();
    Run(0.35f);
    ReleaseUndo();
    // Unpicking pulses as well: one stitch goes with the press and one more within the 0.35 s,
    // which takes the total from 3 to 5.
    EXPECT_EQ(haptics->pulses, 5) << "two stitches unpicked";
    game->canVibrate = false;
    Press("Ball0");
    Release("Ball0");
    // The last press does knit a stitch, but with vibration off the total stays at 5.
    EXPECT_EQ(haptics->pulses, 5);
}

TEST_F(NodeMatrixTest, ChoosingAColourShowsItsStrandOnly) {
    KnitOwnItem(Filled(3, 3));
    // The strands are indexed by colour, not by ball, so strand 0 belongs to no ball and choosing
    // Ball1 lights strand 2.
    ASSERT_EQ(engine->ropeList.size(), 4u);
    for (MeshRenderer* rope : engine->ropeList) EXPECT_FALSE(rope->enabled());
    EXPECT_EQ(engine->ropeList[1]->color(), board->GetColor(1));
    EXPECT_EQ(engine->ropeList[2]->color(), board->GetColor(2));
    Press("Ball1");
    Release("Ball1");
    EXPECT_EQ(game->currentSelectedColor, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(engine->ropeList[static_cast<size_t>(i)]->enabled(), i == 2) << i;
}

TEST_F(NodeMatrixTest, ARestartUnderTheFingerKnitsNothingUntilAColourIsChosen) {
    KnitOwnItem(Filled(3, 3));
    Press("Ball0");
    Run(0.2f);
    const size_t before = placed.size();
    Restart();  // clears the placed grid and the colour while the finger stays down
    EXPECT_EQ(engine->currentNode, 0);
    // Colour 0 means that none is chosen. The held finger alone must not knit after a restart,
    // because the placed grid uses 0 for an empty cell.
    EXPECT_EQ(engine->currentColorIndex, 0);
    Run(1.0f);
    EXPECT_EQ(placed.size(), before);
    Release("Ball0");
    Press("Ball0");
    // The new press chooses the colour again and knits at once, on the first cell of the cleared
    // grid.
    EXPECT_EQ(placed.size(), before + 1);
    EXPECT_EQ(placed.back().x, 0);
    EXPECT_EQ(placed.back().y, 0);
}

TEST_F(NodeMatrixTest, ASecondPressWhileKnittingKeepsOneStepRate) {
    KnitOwnItem(Filled(4, 5));
    Press("Ball0");
    Run(0.3f);
    Press("Ball1");  // a second finger: the colour changes, the pace does not
    Run(0.6f);
    Release("Ball1");
    const size_t knitted = placed.size();
    // Starts at stitch 1, so the gap after the first press counts too. If the second press started
    // a stepping routine of its own, or knitted at once, some gap would fall below 0.15 s.
    for (size_t i = 1; i < knitted; ++i) EXPECT_GE(placed[i].time - placed[i - 1].time, 0.15f - 1e-4f);
    // Stitches at 0, 0.15 and 0.30 s are in colour 1, so the fourth one, in column 3, is the first
    // to take the second finger's colour.
    EXPECT_EQ(engine->gridOfBallIndex[0][3], 2);
    Run(1.0f);
    // Ball0 was never released in this test; lifting the second finger alone ends the hold.
    EXPECT_EQ(placed.size(), knitted) << "a release stops the hold";
}

// Auto power-up
// ----------------------------------------------------------------------------------------------

TEST_F(NodeMatrixTest, ReachingTheMarkHandsOverToAutomaticKnittingOfFiftyOneStitches) {
    BusRecorder events{{"OnAutoBonusStart", "OnAutoBonusStop"}};
    // Rows of 10 in colour 1 with a colour-2 stripe in row 3; the mark on (2, 0), the 21st stitch.
    IntGrid grid = Filled(10, 10, 1);
    // Row 3 lies wholly inside the automatic stretch. Knitting on in the chosen colour 1 would get
    // it wrong, so it shows that the routine takes its colours from the target.
    grid[3].assign(10, 2);
    KnitOwnItem(grid, Vector2(2.0f, 0.0f));
    // Stop events can already have been raised while the item was set up, so the test compares
    // differences and not totals.
    const int stopsBefore = events.Count("OnAutoBonusStop");

    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return events.Count("OnAutoBonusStart") == 1; }, 10.0f));
    EXPECT_EQ(placed.size(), 21u) << "20 by hand, the mark knitted by the auto routine's first step";
    EXPECT_TRUE(game->isAutoLevel);
    EXPECT_EQ(placed[20].x, 2);
    EXPECT_EQ(placed[20].y, 0);
    const float autoStart = placed[20].time;

    Release("Ball0");  // the release changes nothing now
    Press("Ball0");
    Release("Ball0");
    ASSERT_TRUE(RunUntil([&] { return !game->isAutoLevel; }, 10.0f));
    EXPECT_EQ(events.Count("OnAutoBonusStop") - stopsBefore, 1);
    // The mark counts as the first of the 51. Stitches 21 to 70 fill rows 2 to 6 and the 71st
    // opens row 7, so the grid of 100 is not finished and the item goes on.
    ASSERT_EQ(placed.size(), 20u + 51u);
    for (size_t i = 20; i < placed.size(); ++i) {
        EXPECT_TRUE(placed[i].correct) << "target colours";
        if (i > 20) {
            // A step of 0.06 s is 3.6 frames at 60 a second, so a stitch falls on every fourth
            // frame, about 0.067 s apart. The upper bound therefore allows one frame more than the
            // nominal step.
            EXPECT_GE(placed[i].time - placed[i - 1].time, 0.06f - 1e-4f);
        }
        if (i > 20) {
            EXPECT_LT(placed[i].time - placed[i - 1].time, 0.06f + kFrame);
        }
    }
    EXPECT_EQ(engine->gridOfBallIndex[3], std::vector<int>(10, 2)) << "the stripe in its own colour";
    EXPECT_GT(placed.back().time - autoStart, 3.0f) << "51 steps of 4 frames";
    EXPECT_FLOAT_EQ(engine->timeToSpawn, engine->normalSpeed);
    EXPECT_FALSE(IsOn());
    Run(1.0f);
    EXPECT_EQ(placed.size(), 71u) << "knitting goes on only with a new press";
    Press("Ball0");
    EXPECT_EQ(placed.size(), 72u);
}

TEST_F(NodeMatrixTest, TheAutomaticKnittingRunsAtTheFeverStepWithItsEffect) {
    // Row 1 is walked backwards, so its column 9 comes right after row 0: the mark is the 11th
    // stitch.
    KnitOwnItem(Filled(10, 10), Vector2(1.0f, 9.0f));
    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return game->isAutoLevel; }, 5.0f));
    // The flag can be seen before the engine has applied the speed and the effect, so one more
    // frame is run, here and after the stop.
    Step(1);
    EXPECT_FLOAT_EQ(engine->timeToSpawn, engine->feverSpeed);
    EXPECT_TRUE(engine->speedParticles->activeSelf());
    EXPECT_FLOAT_EQ(engine->stickAnimator->speed, 2.0f);
    ASSERT_TRUE(RunUntil([&] { return !game->isAutoLevel; }, 10.0f));
    Step(1);
    EXPECT_FALSE(engine->speedParticles->activeSelf());
    EXPECT_FLOAT_EQ(engine->stickAnimator->speed, 1.0f);
}

TEST_F(NodeMatrixTest, TheItemEndsDuringTheAutomaticKnitting) {
    BusRecorder events{{"OnLevelActionEnd", "OnAutoBonusStop"}};
    KnitOwnItem(Filled(5, 6), Vector2(1.0f, 5.0f));  // 30 stitches, the mark is the 7th
    const int stopsBefore = events.Count("OnAutoBonusStop");
    Press("Ball1");  // the wrong colour by hand
    ASSERT_TRUE(RunUntil([&] { return events.Count("OnLevelActionEnd") > 0; }, 10.0f));
    EXPECT_EQ(placed.size(), 30u);
    EXPECT_FALSE(game->isAutoLevel);
    EXPECT_FALSE(game->isPlaying);
    // At least one, since both the end of the automatic stretch and the end of the item may raise
    // it.
    EXPECT_GE(events.Count("OnAutoBonusStop") - stopsBefore, 1);
    // Six wrong stitches by hand, then 24 automatic ones in the target colour. The item runs out
    // before the budget of 51 does.
    EXPECT_FLOAT_EQ(game->currentLevelResult, 24.0f / 30.0f);
    // Ball1 is still down and 27 automatic steps were never used; neither may add a stitch to the
    // finished item.
    Run(3.0f);
    EXPECT_EQ(placed.size(), 30u);
}

TEST_F(NodeMatrixTest, ARestartDuringTheAutomaticKnittingEndsIt) {
    KnitOwnItem(Filled(10, 10), Vector2(0.0f, 2.0f));
    Press("Ball0");
    // The mark is the third stitch, so six placed means two by hand and four automatic, with most
    // of the budget left when the restart comes.
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 6; }, 5.0f));
    ASSERT_TRUE(game->isAutoLevel);
    Release("Ball0");
    Restart();
    const size_t before = placed.size();
    // The whole budget lasts 51 steps of 4 frames, or 3.4 s, so any routine that survived the
    // restart would show itself in this time.
    Run(4.0f);
    EXPECT_EQ(placed.size(), before) << "no stitch knits itself onto the restarted item";
    EXPECT_EQ(engine->currentNode, 0);
    EXPECT_FALSE(game->isAutoLevel);
    // The end of a customer clears it the same way.
    game->autoPowerupPosition = Vector2(0.0f, 2.0f);  // the board marked a new stitch on restart
    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return game->isAutoLevel; }, 5.0f));
    BusSystem::CallClientCanSkip();
    // Ball0 is still held, so the unchanged count shows that neither the automatic routine nor the
    // hold goes on.
    const int knitted = engine->currentNode;
    Run(1.0f);
    EXPECT_EQ(engine->currentNode, knitted);
}

TEST_F(NodeMatrixTest, TheAutomaticKnittingWaitsWhilePausedWithItsBudget) {
    KnitOwnItem(Filled(10, 10), Vector2(0.0f, 2.0f));
    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 6; }, 5.0f));
    ASSERT_TRUE(game->isAutoLevel);
    Release("Ball0");
    game->isPaused = true;  // the shop or the settings opened
    const size_t before = placed.size();
    // Much longer than the 3.4 s that the full budget needs. A budget that ran down during the
    // pause would be used up by now, and the total at the end would fall short of 53.
    Run(10.0f);
    EXPECT_EQ(placed.size(), before) << "nothing knits itself under the shop";
    EXPECT_TRUE(game->isAutoLevel);
    EXPECT_TRUE(game->isPlaying) << "the item did not end under the shop";

    game->isPaused = false;
    ASSERT_TRUE(RunUntil([&] { return !game->isAutoLevel; }, 5.0f));
    // Two hand stitches, then the whole budget of 51 automatic ones.
    EXPECT_EQ(placed.size(), 2u + 51u);
}

TEST_F(NodeMatrixTest, TheNeedlesStandOnTheFirstStitchWhenCellZeroHasNone) {
    // Row 0 holds no stitch and row 1 starts at its far end: the walk begins at (1, 3).
    const IntGrid grid = {{0, 0, 0, 0}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each receives
        // the running test as its argument.
        void (*act)(NodeMatrixTest&);
    };
    const Case cases[] = {
        {"a new item", [](NodeMatrixTest&) {}},
        {"a restart", [](NodeMatrixTest& t) { t.Restart(); }},
        {"the unpick tool with nothing knitted",
         [](NodeMatrixTest& t) {
             t.PressUndo();
             t.Run(0.5f);
             t.ReleaseUndo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KnitOwnItem(grid);
        c.act(*this);
        ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(1, 3));
        // Guards the comparison above: it would mean nothing if the needles and the expected
        // position both sat at the origin.
        EXPECT_NE(StickPosition(), Vector3(0.0f));
    }
    // Bonus and challenge items do not zoom, so nothing moves the needles after the reset.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "bonus" : "challenge");
        TearDown();
        SetUp();
        if (i == 0)
            StartBonus(FirstBonusWithEmptyCorner());
        else
            StartChallenge(FirstChallengeWithEmptyCorner());
        ShowTools();
        const auto first = Serpentine(board->GetMatrixPattern()).front();
        // The case is worthless on a pattern whose walk begins in the corner, so the choice of
        // pattern is checked first.
        ASSERT_NE(first, std::make_pair(0, 0));
        ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(first.first, first.second));
        PressUndo();
        Run(0.5f);
        // With nothing to unpick, the tool has to find the first stitch by itself and not fall
        // back to cell (0, 0).
        ExpectSamePlace(engine->removeTool->transform()->position(),
                        board->GetKnitPositionAt(first.first, first.second));
        ReleaseUndo();
        ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(first.first, first.second));
    }
}

TEST_F(NodeMatrixTest, TheBoardsMarkOnARealItemIsReachedInWalkOrder) {
    StartLevel(1);  // item 3: 101 stitches, two colours; the board marks one at random
    const Vector2 mark = game->autoPowerupPosition;
    // A negative x stands for no mark, in which case the search below would have nothing to find.
    ASSERT_GE(mark.x, 0.0f);
    const Cells order = Serpentine(board->GetMatrixPattern());
    // The search has no end condition of its own: it relies on the mark being a cell that holds a
    // stitch, since the walk lists only those.
    size_t index = 0;
    while (order[index] != std::make_pair(static_cast<int>(mark.x), static_cast<int>(mark.y))) ++index;
    BusRecorder events{{"OnAutoBonusStart"}};
    Press("Ball0");
    ASSERT_TRUE(RunUntil([&] { return events.Count("OnAutoBonusStart") == 1; }, 30.0f));
    // The index starts at 0, so it equals the number of stitches knitted by hand before the mark;
    // the mark itself adds one.
    EXPECT_EQ(placed.size(), index + 1);
    EXPECT_EQ(placed.back().x, static_cast<int>(mark.x));
    EXPECT_EQ(placed.back().y, static_cast<int>(mark.y));
    Release("Ball0");
}

// Pause
// -------------------------------------------------------------------------------------------------------

TEST_F(NodeMatrixTest, APauseStopsKnittingAndUnpickingAtTheNextStep) {
    KnitOwnItem(Filled(4, 5));
    Press("Ball0");
    Run(0.5f);
    game->isPaused = true;
    // Taken right after the pause flag is set, without a frame in between, so even one stitch at
    // the next step would be noticed.
    const size_t knitted = placed.size();
    Run(1.0f);
    EXPECT_EQ(placed.size(), knitted);
    EXPECT_FALSE(IsOn());
    game->isPaused = false;
    Run(1.0f);
    EXPECT_EQ(placed.size(), knitted) << "the hold ended; only a new press knits";
    Release("Ball0");

    PressUndo();
    const int afterFirst = engine->currentNode;
    // The press unpicks one stitch at once; the pause that follows must stop the routine before
    // its second.
    EXPECT_EQ(afterFirst, static_cast<int>(knitted) - 1);
    game->isPaused = true;
    Run(1.0f);
    EXPECT_EQ(engine->currentNode, afterFirst);
    // The routine ended while paused: the needles are back although the release raised nothing.
    ReleaseUndo();
    EXPECT_TRUE(engine->stick->activeSelf());
    EXPECT_FALSE(engine->removeTool->activeSelf());

    // Presses while paused do nothing at all.
    Press("Ball0");
    PressUndo();
    Run(1.0f);
    EXPECT_EQ(engine->currentNode, afterFirst);
    EXPECT_EQ(placed.size(), knitted);
    // An input event that arrives while paused stops the needles' movement.
    BusSystem::CallChangeInputState(true);
    EXPECT_FALSE(IsOn());
}

// Coins: bonus, challenge and gold rush
// ------------------------------------------------------------------------

class NodeMatrixCoinsTest : public NodeMatrixTest {
  protected:
    void SetUp() override {
        NodeMatrixTest::SetUp();
        // The coin listener uses the main camera without a null check, so one is added when the
        // scene brings none.
        if (!Camera::main()) {
            SceneObject* cameraObject = scene->CreateObject("TestCamera");
            cameraObject->transform()->SetPosition(Vector3(-0.9f, 3.0f, 0.0f));
            cameraObject->transform()->SetLocalEulerAngles(Vector3(-55.0f, 0.0f, 0.0f));
            cameraObject->AddComponent<Camera>();
        }
        // The listener keeps plain pointers, so they are set after the base SetUp, which provides
        // the board and the engine they refer to.
        coins.board = board;
        coins.engine = engine;
        BusSystem::OnBonusKnitPlaced.Subscribe(&coins, &ScreenPoints::Hit);
    }
    ScreenPoints coins;
};

TEST_F(NodeMatrixCoinsTest, EveryBonusStitchPaysACoinFromItsScreenPositionAtTheFeverStep) {
    StartBonus(1);
    EXPECT_EQ(game->currentSelectedColor, 1) << "one colour: ball 0 is chosen at once";
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    // Half a second is 30 frames: the press and seven steps of 4 frames give eight stitches. The
    // normal step of 9 frames would give only four, so six tells the two rates apart.
    ASSERT_GE(placed.size(), 6u);
    ASSERT_EQ(coins.points.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(coins.points[i].x, coins.seen[i].x, 1e-3f);
        EXPECT_NEAR(coins.points[i].y, coins.seen[i].y, 1e-3f);
        EXPECT_NEAR(coins.points[i].z, coins.seen[i].z, 1e-4f);
        if (i > 1) {
            EXPECT_NEAR(placed[i].time - placed[i - 1].time, 4 * kFrame, 1e-4f) << "0.06 s: 4 frames";
        }
    }
    EXPECT_FLOAT_EQ(engine->timeToSpawn, engine->feverSpeed);
    EXPECT_FLOAT_EQ(engine->stickAnimator->speed, 2.0f);
}

TEST_F(NodeMatrixCoinsTest, AChallengeStitchNeverPaysEvenInAGoldRush) {
    StartChallenge(3);
    // Both flags are set after the item has started, so they are in force for every stitch of the
    // hold.
    game->isBonusLevel = true;  // a bonus level pending does not make a challenge pay
    game->isGoldRush = true;
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    // The press and three steps of 0.15 s, which is the normal rate for half a second. It also
    // makes sure that the empty coin list is not due to an empty board.
    EXPECT_GE(placed.size(), 4u);
    EXPECT_TRUE(coins.points.empty());
    EXPECT_FLOAT_EQ(engine->timeToSpawn, engine->normalSpeed);
}

TEST_F(NodeMatrixCoinsTest, AGoldRushMakesNormalStitchesPayAndShowsItsEffect) {
    // Row 3 is walked backwards, so column 0 is its last cell and the mark is the 40th stitch.
    // That leaves room to compare hand stitches before and during the gold rush.
    KnitOwnItem(Filled(10, 10), Vector2(3.0f, 0.0f));
    Press("Ball0");
    Run(0.5f);
    EXPECT_TRUE(coins.points.empty());
    // Nothing in this test starts a gold rush by play, so the flag is set by hand and the event
    // raised after it, as at the end of the rush.
    game->isGoldRush = true;
    BusSystem::CallCoinBonusStart();
    EXPECT_TRUE(engine->goldRushParticles->activeSelf());
    const size_t before = placed.size();
    Run(0.5f);
    EXPECT_EQ(coins.points.size(), placed.size() - before);
    // Automatic stitches pay as well during a gold rush.
    ASSERT_TRUE(RunUntil([&] { return game->isAutoLevel; }, 10.0f));
    const size_t atAuto = placed.size();
    // Counted from here on, so the earlier stitches, which paid nothing before the gold rush, do
    // not disturb the comparison.
    const size_t coinsAtAuto = coins.points.size();
    Run(0.5f);
    EXPECT_EQ(coins.points.size() - coinsAtAuto, placed.size() - atAuto);
    EXPECT_FLOAT_EQ(engine->timeToSpawn, engine->feverSpeed) << "the gold rush leaves the step alone";
    game->isGoldRush = false;
    BusSystem::CallCoinBonusStop();
    EXPECT_FALSE(engine->goldRushParticles->activeSelf());
    Release("Ball0");
}

// End of item ---------------------------------------------------------------------------------------------

class NodeMatrixEndTest : public NodeMatrixTest {
  protected:
    // Scores the item as `result` whatever was knitted (runs after the board's own scoring).
    void ForceResult(float r) {
        // Call this once SetUp has run and before the last stitch. The override must come behind
        // the board's scoring, because the last value written is the one that decides the outcome.
        result = r;
        BusSystem::OnLevelActionEnd.Subscribe(this, &NodeMatrixEndTest::Override);
    }
    // Ignores the placed grid and simply replaces the score.
    void Override(const IntGrid&) { game->currentLevelResult = result; }
    float result = 0.0f;
};

TEST_F(NodeMatrixEndTest, TheResultDecidesPassOrRestartTwoSecondsAfterTheLastStitch) {
    struct Case {
        const char* kind;
        float result;
        bool passes;
        const char* name;
    };
    // A normal or challenge item passes from 0.6 upwards, with the limit included, and 0.59
    // restarts it. A bonus item passes even with a score of 0.
    const std::vector<Case> cases = {
        {"normal", 0.6f, true, "Item_16"},        {"normal", 0.59f, false, "Item_16"},
        {"bonus", 1.0f, true, "Bonus_4"},         {"bonus", 0.0f, false, "Bonus_4"},
        {"challenge", 0.6f, true, "Challenge_3"}, {"challenge", 0.59f, false, "Challenge_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.result));
        TearDown();
        SetUp();
        ForceResult(c.result);
        const std::string kind = c.kind;
        if (kind == "normal") StartLevel(4);  // item 16: 74 stitches, one colour
        if (kind == "bonus") StartBonus(4);
        if (kind == "challenge") StartChallenge(3);
        game->autoPowerupPosition = Vector2(-1.0f);  // knit every stitch by hand
        BusRecorder events{{"OnLevelEndInspectOver", "OnRestartRequestUI"}};
        // Starting an item records a progression too; clearing the list leaves only what the end
        // of the item adds.
        analytics->progressions.clear();

        Press("Ball0");
        const int total = board->GetTotalNodes();
        ASSERT_TRUE(RunUntil([&] { return !game->isPlaying; }, 60.0f));
        EXPECT_EQ(static_cast<int>(placed.size()), total);
        // The game marks no chosen colour with -1, while the engine's own colour index uses 0 for
        // the same state.
        EXPECT_EQ(game->currentSelectedColor, -1);
        EXPECT_FALSE(IsOn());
        const float end = Time::time;
        Release("Ball0");  // lifting the finger after the end raises nothing
        // Stops two frames short of the delay, so rounding in the summed frame times cannot bring
        // the event into this stretch.
        Run(2.0f - 2 * kFrame);
        EXPECT_TRUE(events.names.empty()) << "not before 2 s";
        ASSERT_TRUE(RunUntil([&] { return !events.names.empty(); }, 0.1f));
        EXPECT_NEAR(Time::time - end, 2.0f, 2 * kFrame);
        EXPECT_EQ(events.Count("OnLevelEndInspectOver"), c.passes ? 1 : 0);
        EXPECT_EQ(events.Count("OnRestartRequestUI"), c.passes ? 0 : 1);
        const RecordingAnalytics::Progress expected{
            c.passes ? ProgressionStatus::Complete : ProgressionStatus::Fail, c.name};
        ASSERT_FALSE(analytics->progressions.empty());
        EXPECT_EQ(analytics->progressions.back(), expected);
    }
}

TEST_F(NodeMatrixEndTest, TheEndOfACustomerHidesTheNeedlesAndStrandsAndClearsTheBoosters) {
    StartLevel(0);
    ASSERT_TRUE(engine->stick->activeSelf());
    ASSERT_TRUE(engine->ropeList[1]->enabled());
    game->isGoldRush = true;
    // Any streak above 0 would do; it only has to differ from the value it is reset to.
    game->correctNodesStreak = 12;
    BusSystem::CallCoinBonusStart();
    BusSystem::CallClientCanSkip();
    EXPECT_FALSE(engine->stick->activeSelf());
    for (MeshRenderer* rope : engine->ropeList) EXPECT_FALSE(rope->enabled());
    EXPECT_FALSE(engine->goldRushParticles->activeSelf());
    EXPECT_FALSE(game->isGoldRush);
    EXPECT_EQ(game->correctNodesStreak, 0);
    // The next item brings them back.
    StartLevel(1);
    EXPECT_TRUE(engine->stick->activeSelf());
}

TEST_F(NodeMatrixEndTest, ANewItemResetsTheNeedlesOntoItsFirstStitch) {
    StartLevel(1);
    EXPECT_EQ(engine->maxX, static_cast<int>(board->gridSize.x));
    EXPECT_EQ(engine->maxY, static_cast<int>(board->gridSize.y));
    // Compares addresses and not contents: the engine has to read the very grid that the board
    // holds, and an equal copy would not pass.
    EXPECT_EQ(engine->refferencePattern, &board->GetMatrixPattern()) << "the board's own grid";
    const auto first = Serpentine(board->GetMatrixPattern()).front();
    ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(first.first, first.second));
    EXPECT_EQ(engine->currentX, first.first) << "the cursor stays on the first stitch";
    EXPECT_EQ(engine->currentY, first.second);
    // After the zoom the board asks the needles onto the next free stitch again.
    Run(3.0f);
    ExpectSamePlace(StickPosition(), board->GetKnitPositionAt(first.first, first.second));
}

TEST_F(NodeMatrixEndTest, RetryInTheSecondBeforeTheNextItemRestartsNothing) {
    StartLevel(1);
    Run(3.0f);
    BusRecorder events{{"OnLevelRestart", "OnInterstitialClose"}};
    // Item 0 has passed: the game manager has moved on and the end panel's continue was tapped.
    game->isPlaying = false;
    game->currentClientItem = 1;
    BusSystem::CallNextItem();
    // Two frames into the wait of one second, so the finished item is still on the board when
    // retry is tapped.
    Step(2);
    Button* retry = Find("restartButton")->GetComponent<Button>();
    // The button must accept the tap; otherwise the zero counts below would prove nothing about
    // how a retry is handled.
    ASSERT_TRUE(retry->IsInteractive());
    analytics->progressions.clear();
    retry->Click();
    Press("Ball0");
    Run(0.5f);
    Release("Ball0");
    EXPECT_EQ(events.Count("OnLevelRestart"), 0);
    EXPECT_EQ(events.Count("OnInterstitialClose"), 0) << "no interstitial is asked for";
    EXPECT_FALSE(game->isPlaying);
    EXPECT_TRUE(placed.empty()) << "no stitch is knitted onto the finished item";
    EXPECT_TRUE(analytics->progressions.empty()) << "the finished item does not start again";

    // Once the next item is on the board, the same tap restarts it.
    Run(0.6f);
    // Two frames, 0.5 s and 0.6 s add up to about 1.13 s, just past the wait, so item 1 has
    // replaced item 0.
    ASSERT_EQ(board->thisT, board->oldPatterns[1]);
    analytics->progressions.clear();
    retry->Click();
    EXPECT_EQ(events.Count("OnLevelRestart"), 1);
    EXPECT_TRUE(game->isPlaying);
    ASSERT_FALSE(analytics->progressions.empty());
    // The first index is the customer started above and the second is the item moved on to, so the
    // restart has to report the new item.
    EXPECT_EQ(analytics->progressions.back().name,
              "Item_" + std::to_string(PatternManager::clientWishList[1][1]));
}

TEST_F(NodeMatrixEndTest, NeedleSkinsReachBothNeedles) {
    StartLevel(0);
    ShopManager* shop = ShopManager::Instance();
    ASSERT_GE(shop->needleSkinsMesh.size(), 2u);
    // The selection is written straight into the shop, so the event that follows is what tells the
    // engine to fetch the mesh and the material at this index.
    shop->selectedNeedle = 1;
    BusSystem::CallNeedlesMaterialUpdated();
    std::vector<MeshRenderer*> renderers;
    engine->stick->GetComponentsInChildren<MeshRenderer>(renderers, true);
    // Fixes the number of renderers first, so that the loop cannot pass by visiting one needle or
    // none.
    ASSERT_EQ(renderers.size(), 2u);
    for (MeshRenderer* r : renderers) {
        EXPECT_EQ(r->mesh, shop->needleSkinsMesh[1]);
        EXPECT_EQ(r->sharedMaterial, shop->needleSkinsMaterials[1]);
    }
}

}  // namespace
