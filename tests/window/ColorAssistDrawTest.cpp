// Colour assist as drawn: with the setting on, the balls and stitches of the item being knitted
// show their symbols in the ink picked for their yarn, the two balls' symbols are different shapes,
// and the symbols cost one draw call per shape, not one per stitch.
#include <vector>

#include "board/BallBehaviour.h"
#include "board/ColorSymbol.h"
#include "board/NodeGO.h"
#include "content/ColorSymbols.h"
#include "engine/ui/UICanvas.h"
#include "ui/SettingsManager.h"
#include "window/ScreenFixture.h"

namespace {

class ColorAssistDrawTest : public screentest::ScreenFixture {
  protected:
    void SetAssist(bool on) {
        auto* settings = scene->FindObjectOfType<SettingsManager>(true);
        if (settings->isColorAssistOn != on) settings->ChangeColorAssistOptions();
        ASSERT_EQ(game->colorAssist, on);
    }
    /// The picture's pixel of a world point.
    static std::pair<int, int> PixelOf(const Vector3& world) {
        const Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return {static_cast<int>(s.x * 0.5f), screentest::kHeight - static_cast<int>(s.y * 0.5f)};
    }
    /// Which pixels of the square of `half` pixels about a world point show `ink`.
    static std::vector<bool> InkMask(const PixelImage& image, const Vector3& world, int half, Color ink) {
        const auto [cx, cy] = PixelOf(world);
        std::vector<bool> mask;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x)
                mask.push_back(screentest::Distance(At(image, x, y), ink) < 0.12f);
        return mask;
    }
    static int Count(const std::vector<bool>& mask) {
        int n = 0;
        for (bool b : mask) n += b;
        return n;
    }
    Color YarnOf(int colorNumber) const { return game->currentPattern->GetColor(colorNumber); }
    /// The stitch objects of the current item whose target is colour number k.
    std::vector<SceneObject*> StitchesOf(int k) const {
        std::vector<SceneObject*> out;
        const Pattern* board = game->currentPattern;
        const IntGrid& target = *board->patternMatrix;
        const auto& grid = board->objectMatrix[static_cast<size_t>(game->currentClientItem)];
        for (size_t x = 0; x < target.size(); ++x)
            for (size_t y = 0; y < target[x].size(); ++y)
                if (target[x][y] == k && grid[x][y]) out.push_back(grid[x][y]);
        return out;
    }
};

TEST_F(ColorAssistDrawTest, SymbolsShowOnBallsAndStitchesAsDistinctShapes) {
    StartLevel(1);  // two colours
    ASSERT_EQ(ColorCount(), 2);
    const Pattern* board = game->currentPattern;
    const PixelImage off = Draw("off");
    SetAssist(true);
    const PixelImage on = Draw("on");

    // The balls: a symbol in its ink on top of each, none with the setting off.
    std::vector<std::vector<bool>> ballMasks;
    for (int k = 0; k < 2; ++k) {
        const BallBehaviour* ball = board->balls[static_cast<size_t>(k)];
        const Vector3 centre = ball->symbol->transform()->position();
        const Color ink = ColorSymbols::Ink(YarnOf(k + 1));
        const std::vector<bool> mask = InkMask(on, centre, 26, ink);
        EXPECT_GT(Count(mask), 120) << "ball " << k << " shows its symbol";
        EXPECT_LT(Count(InkMask(off, centre, 26, ink)), Count(mask) / 4)
            << "ball " << k << " without the setting";
        ballMasks.push_back(mask);
    }
    int differ = 0, either = 0;
    for (size_t i = 0; i < ballMasks[0].size(); ++i) {
        differ += ballMasks[0][i] != ballMasks[1][i];
        either += ballMasks[0][i] || ballMasks[1][i];
    }
    EXPECT_GT(differ, either / 4) << "the two balls' symbols are different shapes";

    // The stitches: each stitch's centre shows its colour's ink with the setting on.
    for (int k = 1; k <= 2; ++k) {
        const Color ink = ColorSymbols::Ink(YarnOf(k));
        int inked = 0, inkedOff = 0, total = 0;
        for (SceneObject* stitch : StitchesOf(k)) {
            const Vector3 centre = stitch->GetComponent<NodeGO>()->symbol->transform()->position();
            ++total;
            inked += Count(InkMask(on, centre, 1, ink)) >= 5;
            inkedOff += Count(InkMask(off, centre, 1, ink)) >= 5;
        }
        ASSERT_GT(total, 0);
        EXPECT_GE(inked, total * 9 / 10) << "colour " << k;
        EXPECT_LE(inkedOff, total / 10) << "colour " << k << " without the setting";
    }
}

TEST_F(ColorAssistDrawTest, SymbolsCostOneDrawCallPerShapeNotPerStitch) {
    StartLevel(1);
    // The interface is left out, so that the counts are the board's.
    std::vector<UICanvas*> canvases;
    scene->root()->GetComponentsInChildren<UICanvas>(canvases);
    for (UICanvas* canvas : canvases) canvas->sceneObject()->SetActive(false);
    Draw();
    const RenderStats off = renderer->stats();
    SetAssist(true);
    Draw("board");
    const RenderStats on = renderer->stats();
    const int stitches = static_cast<int>(StitchesOf(1).size() + StitchesOf(2).size());
    ASSERT_GT(stitches, 20);
    EXPECT_GE(on.instances - off.instances, stitches) << "every stitch of the item carries a symbol";
    EXPECT_LE(on.drawCalls - off.drawCalls, 2) << "two colours: two shapes, one instanced call each";
}

}  // namespace
