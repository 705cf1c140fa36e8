// Colour assist on the board: every ball and every target and knitted stitch of the item being
// knitted carries its colour's symbol, the same on a ball and its stitches; a wrong stitch shows
// the wrong colour's symbol; items waiting their turn show none; the setting shows and hides them
// all at once; the request icons show the item's symbols.
#include <gtest/gtest.h>

#include <set>

#include "KnitFixture.h"
#include "board/BallBehaviour.h"
#include "board/ColorSymbol.h"
#include "board/NodeGO.h"
#include "content/ColorSymbols.h"
#include "content/PatternManager.h"
#include "engine/ui/Button.h"
#include "meta/ChallengeButton.h"
#include "meta/ChallengeManager.h"
#include "ui/ItemRequest.h"
#include "ui/SymbolStrip.h"
#include "ui/UIManager.h"

namespace {

using knit_test::KnitFixture;

class ColorAssistTest : public KnitFixture {
  protected:
    void Toggle() {
        Find("settingsPanel")->SetActive(true);
        EXPECT_TRUE(Find("colorAssistToggle")->GetComponent<Button>()->Click());
        Find("settingsPanel")->SetActive(false);
    }
    static bool Shown(const ColorSymbol* symbol) {
        return symbol && symbol->sceneObject()->activeInHierarchy();
    }
    ColorSymbol* StitchSymbol(int slot, int x, int y) const {
        SceneObject* stitch =
            board->objectMatrix[static_cast<size_t>(slot)][static_cast<size_t>(x)][static_cast<size_t>(y)];
        return stitch ? stitch->GetComponent<NodeGO>()->symbol : nullptr;
    }
    /// The mesh of colour number k's symbol on the current item.
    MeshPtr ShapeOf(int k) const { return board->symbolMeshes[static_cast<size_t>(board->GetSymbol(k))]; }
    BallBehaviour* Ball(int k) const { return board->balls[static_cast<size_t>(k)]; }
    /// The level started from the menu and the board zoomed onto its first item.
    void OpenLevel(int level) {
        game->isFirstTime = false;
        game->currentLevel = level;
        ASSERT_TRUE(RunUntil([&] { return Find("startButton")->activeInHierarchy(); }, 30.0f));
        ui = scene->FindObjectOfType<UIManager>();
        ui->StartLevel();
        Run(3.0f);
        ASSERT_TRUE(game->isPlaying);
    }
    UIManager* ui = nullptr;
};

TEST_F(ColorAssistTest, BallsAndStitchesCarryTheSymbolOfTheirColour) {
    Toggle();
    ASSERT_TRUE(game->colorAssist);
    OpenLevel(1);  // its first item has two colours
    const IntGrid& target = *board->patternMatrix;
    ASSERT_EQ(board->symbolMeshes.size(), static_cast<size_t>(ColorSymbols::kCount));
    EXPECT_NE(board->GetSymbol(1), board->GetSymbol(2));
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(Shown(Ball(k)->symbol)) << "ball " << k;
        EXPECT_EQ(Ball(k)->symbol->shape(), ShapeOf(k + 1));
    }
    EXPECT_FALSE(Shown(Ball(2)->symbol)) << "the third ball is not used";

    // Not knitted yet: each stitch shows the symbol of the colour it wants.
    for (size_t x = 0; x < target.size(); ++x)
        for (size_t y = 0; y < target[x].size(); ++y) {
            if (target[x][y] == 0) continue;
            ASSERT_TRUE(Shown(StitchSymbol(0, int(x), int(y)))) << x << "," << y;
            EXPECT_EQ(StitchSymbol(0, int(x), int(y))->shape(), ShapeOf(target[x][y])) << x << "," << y;
        }

    // Knitted with the ball the first stitch does not want: it shows that ball's symbol.
    const auto first = Serpentine(target).front();
    const int wanted = target[static_cast<size_t>(first.first)][static_cast<size_t>(first.second)];
    const int wrong = wanted == 1 ? 2 : 1;
    Press(wrong == 1 ? "Ball0" : "Ball1");
    ASSERT_TRUE(RunUntil([&] { return !placed.empty(); }, 5.0f));
    Release(wrong == 1 ? "Ball0" : "Ball1");
    EXPECT_EQ(StitchSymbol(0, first.first, first.second)->shape(), ShapeOf(wrong));
    // Unpicked: back to the symbol of the wanted colour.
    PressUndo();
    ASSERT_TRUE(RunUntil([&] { return engine->currentNode == 0; }, 5.0f));
    ReleaseUndo();
    EXPECT_EQ(StitchSymbol(0, first.first, first.second)->shape(), ShapeOf(wanted));

    // Off hides every symbol; on again brings them back as they were.
    Toggle();
    EXPECT_FALSE(Shown(Ball(0)->symbol));
    EXPECT_FALSE(Shown(StitchSymbol(0, first.first, first.second)));
    Toggle();
    EXPECT_TRUE(Shown(Ball(0)->symbol));
    EXPECT_EQ(StitchSymbol(0, first.first, first.second)->shape(), ShapeOf(wanted));
}

TEST_F(ColorAssistTest, OnlyTheItemBeingKnittedShowsSymbolsAndTheRequestIconsShowTheirs) {
    Toggle();
    OpenLevel(0);
    ASSERT_GT(board->objectMatrix.size(), 1u) << "level 0 has several items";
    for (size_t slot = 0; slot < board->objectMatrix.size(); ++slot) {
        int shown = 0, stitches = 0;
        for (const auto& row : board->objectMatrix[slot])
            for (SceneObject* stitch : row)
                if (stitch) {
                    ++stitches;
                    shown += Shown(stitch->GetComponent<NodeGO>()->symbol);
                }
        EXPECT_EQ(shown, slot == 0 ? stitches : 0) << "slot " << slot;
    }
    // The request icons: one badge per yarn of the item, with the symbols the board uses.
    ASSERT_FALSE(ui->reqList.empty());
    for (size_t slot = 0; slot < ui->reqList.size(); ++slot) {
        const SymbolStrip* strip = ui->reqList[slot]->symbolStrip;
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->sceneObject()->activeInHierarchy()) << slot;
        std::vector<int> expected;
        for (int k = 1; k < static_cast<int>(board->symbolArray[slot].size()); ++k)
            expected.push_back(board->symbolArray[slot][static_cast<size_t>(k)]);
        EXPECT_EQ(strip->symbols(), expected) << slot;
    }
    Toggle();
    for (ItemRequest* request : ui->reqList)
        EXPECT_FALSE(request->symbolStrip->sceneObject()->activeInHierarchy());
}

TEST_F(ColorAssistTest, UnlockedChallengeButtonsShowTheirLevelsSymbols) {
    auto* challenges = scene->FindObjectOfType<ChallengeManager>(true);
    ASSERT_NE(challenges, nullptr);
    game->challengeLevels.assign(PatternManager::challengePatternColors.size(), -1);
    game->challengeLevels[0] = 0;
    game->challengeLevels[3] = 57;
    Toggle();
    challenges->OpenChallenges(false);
    for (int level : {0, 3, 5}) {
        ChallengeButton* button = challenges->ButtonOf(level);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->symbolStrip, nullptr);
        const bool unlocked = level != 5;
        EXPECT_EQ(button->symbolStrip->sceneObject()->activeInHierarchy(), unlocked) << level;
        if (unlocked)
            EXPECT_EQ(
                button->symbolStrip->symbols(),
                ColorSymbols::Assign(PatternManager::challengePatternColors[static_cast<size_t>(level)]))
                << level;
    }
    Toggle();
    EXPECT_FALSE(challenges->ButtonOf(0)->symbolStrip->sceneObject()->activeInHierarchy());
}

}  // namespace
