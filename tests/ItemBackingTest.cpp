// The board under the item being knitted shows the item's unknitted stitches painted on it: each
// such stitch's renderer is off while the board shows it, every other stitch is drawn as itself,
// and the painting follows the targets' colours without being made again for an unchanged one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KnitFixture.h"
#include "board/ItemBacking.h"
#include "content/PatternManager.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture.h"

namespace {

class ItemBackingTest : public knit_test::KnitFixture {
  protected:
    ItemBacking& Backing() { return *board->targetBoard.Get(); }
    static MeshRenderer* RendererOf(SceneObject* stitch) { return stitch->GetComponent<MeshRenderer>(); }

    // Every stitch of every item: off exactly when it is an unknitted (see-through) stitch of the
    // item the board paints.
    void ExpectOnlyPaintedTargetsUndrawn(const std::string& when) {
        const int painted = Backing().paintedSlot();
        int undrawn = 0;
        for (size_t slot = 0; slot < board->objectMatrix.size(); ++slot)
            for (const auto& row : board->objectMatrix[slot])
                for (SceneObject* stitch : row) {
                    if (!stitch) continue;
                    MeshRenderer* r = RendererOf(stitch);
                    const bool target = static_cast<int>(slot) == painted && r->color().a < 1.0f;
                    EXPECT_EQ(r->enabled(), !target) << when << ": slot " << slot;
                    undrawn += !r->enabled();
                }
        if (painted >= 0) EXPECT_GT(undrawn, 0) << when << ": the board shows some targets";
    }

    // The texels of cell (x, y) of the painted board (its stitch spacing round its centre).
    template <class F>
    void ForCellTexels(int x, int y, F f) {
        const Texture& chart = *Backing().chart();
        const int n = ItemBacking::kCellTexels;
        const int left = static_cast<int>(std::lround((x + Backing().margin) * n)) - n / 2;
        const int top = static_cast<int>(std::lround((y + Backing().margin) * n)) - n / 2;
        for (int v = top; v < top + n; ++v)
            for (int u = left; u < left + n; ++u)
                if (u >= 0 && v >= 0 && u < chart.width && v < chart.height) f(chart.GetPixel(u, v));
    }
    static float Distance(const Color& a, const Color& b) { return glm::length(Vector3(a) - Vector3(b)); }
    // Whether some texel of the cell is nearer `yarn` than the board is, and none is far off both.
    bool CellShows(int x, int y, const Color& yarn) {
        bool shows = false;
        const Color ground = Backing().boardColor;
        ForCellTexels(x, y, [&](const Color& c) {
            if (Distance(c, yarn) < Distance(ground, yarn) * 0.5f) shows = true;
        });
        return shows;
    }
    bool CellIsPlain(int x, int y) {
        bool plain = true;
        ForCellTexels(x, y, [&](const Color& c) {
            if (Distance(c, Backing().boardColor) > 0.02f) plain = false;
        });
        return plain;
    }
};

TEST_F(ItemBackingTest, UnknittedStitchesArePaintedOnTheBoardAndKnittedOnesDrawn) {
    StartLevel(0);
    Step(1);
    ASSERT_EQ(Backing().paintedSlot(), 0);
    ASSERT_NE(Backing().chart(), nullptr);
    ExpectOnlyPaintedTargetsUndrawn("the item's start");

    // Every target cell shows its yarn; with a stitch-wide margin an empty corner cell stays plain.
    const Color yellow = PatternManager::colorList[7];
    const IntGrid& target = board->GetMatrixPattern();
    int emptyCells = 0;
    for (size_t x = 0; x < target.size(); ++x)
        for (size_t y = 0; y < target[x].size(); ++y) {
            const int cx = static_cast<int>(x), cy = static_cast<int>(y);
            if (target[x][y] != 0) {
                EXPECT_TRUE(CellShows(cx, cy, yellow)) << "cell " << x << ", " << y;
            } else if ((x == 0 || x + 1 == target.size()) && (y == 0 || y + 1 == target[x].size())) {
                EXPECT_TRUE(CellIsPlain(cx, cy)) << "empty corner " << x << ", " << y;
                ++emptyCells;
            }
        }
    EXPECT_GT(emptyCells, 0) << "item 0 leaves a corner of its board empty";

    // Knitting draws the stitch, unpicking hands it back to the board, as often as it happens.
    SceneObject* stitch = board->objectMatrix[0][3][0];
    ASSERT_NE(stitch, nullptr);
    for (int round = 0; round < 2; ++round) {
        board->SetKnit(3, 0, 1);
        EXPECT_TRUE(RendererOf(stitch)->enabled());
        board->ResetKnit(3, 0);
        EXPECT_FALSE(RendererOf(stitch)->enabled());
    }
    board->SetKnit(3, 0, 1);
    ExpectOnlyPaintedTargetsUndrawn("one stitch knitted");

    // The customer's inspection puts the board away and draws every stitch as itself again.
    BusSystem::CallClientDone();
    EXPECT_EQ(Backing().paintedSlot(), -1);
    ExpectOnlyPaintedTargetsUndrawn("the customer done");
}

TEST_F(ItemBackingTest, OnlyAChangedTargetIsPaintedAgain) {
    StartLevel(0);
    Step(1);
    const uint32_t version = Backing().chart()->version;
    // An unpicked stitch shows the target it showed before: nothing to paint or upload again.
    board->SetKnit(3, 0, 1);
    board->ResetKnit(3, 0);
    EXPECT_EQ(Backing().chart()->version, version);

    const Color red = PatternManager::colorList[5];
    EXPECT_FALSE(CellShows(3, 0, red));
    board->colorArray[0][1] = red;
    board->ResetKnit(3, 0);
    EXPECT_NE(Backing().chart()->version, version);
    EXPECT_TRUE(CellShows(3, 0, red));
}

// Stitches go back to the pool between levels and come out for other items: one the board left
// undrawn must come back drawn, whatever kind of level follows.
TEST_F(ItemBackingTest, EveryLevelKindStartsWithOnlyItsOwnTargetsUndrawn) {
    enum Kind { kLevel, kChallenge, kBonus };
    struct Start {
        const char* what;
        Kind kind;
        int index;
    };
    const Start starts[] = {
        {"level 0", kLevel, 0}, {"level 5", kLevel, 5}, {"challenge 2", kChallenge, 2},
        {"bonus 1", kBonus, 1}, {"level 3", kLevel, 3},
    };
    for (const Start& step : starts) {
        game->isChallengeLevel = false;
        game->isBonusLevel = false;
        if (step.kind == kLevel) StartLevel(step.index);
        if (step.kind == kChallenge) StartChallenge(step.index);
        if (step.kind == kBonus) StartBonus(step.index);
        Run(1.0f);
        ASSERT_GE(Backing().paintedSlot(), 0) << step.what;
        ExpectOnlyPaintedTargetsUndrawn(step.what);
        Restart();
        Run(1.0f);
        ExpectOnlyPaintedTargetsUndrawn(std::string(step.what) + " restarted");
    }
}

}  // namespace
